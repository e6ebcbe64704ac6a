// The three kinds of shop item put on a character: materials swapped on a renderer, textures set in
// the renderer's own material instances (or the renderer hidden), object templates placed under a
// parent; and the holder that finds their assets.
#include "shop/CustomizationKinds.h"

#include <gtest/gtest.h>

#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/engine/Engine.h"
#include "runtime/render/Renderer.h"
#include "shop/AccessoryMesh.h"
#include "shop/ShopConfiguration.h"

using namespace KestTemplateNamespace;

namespace {

class CustomizationKindsTest : public ::testing::Test {
protected:
    CustomizationKindsTest() { rt.RegisterTypes(&RegisterShopTypes); }
    // The vector holds pointers, so a returned reference stays valid when later calls make the
    // vector grow. Storing the materials by value would break the tests that keep several at once.
    kest::Material& MakeMaterial(const char* shader = "Unlit") {
        materials.push_back(std::make_unique<kest::Material>(shader));
        return *materials.back();
    }
    // Each slot gets a material of its own, so a test can tell exactly which slot was replaced.
    kest::MeshRenderer& RendererWith(int slots) {
        auto& r = rt.CreateObject("Body").AddComponent<kest::MeshRenderer>();
        for (int i = 0; i < slots; ++i) r.sharedMaterials.emplace_back(&MakeMaterial());
        return r;
    }
    // Fills in the direct reference and leaves the path empty, the opposite of the holders below
    // that have only a path.
    static CustomizationObjectHolder Hold(kest::Object* object) {
        return {kest::Ref<kest::Object>(object), {}};
    }

    kest::Engine rt;
    std::vector<std::unique_ptr<kest::Material>> materials;
};

TEST_F(CustomizationKindsTest, MaterialItemSwapsSlots) {
    kest::Material& red = MakeMaterial();
    kest::Material& blue = MakeMaterial();
    CustomizationMaterial one;
    one.m_materials = {{Hold(&red), 0}};
    auto& single = RendererWith(1);
    EXPECT_TRUE(one.ApplyTo(single));
    EXPECT_EQ(single.SharedMaterial().Get(), &red);
    EXPECT_FALSE(one.ApplyTo(single));  // already worn: nothing changes
    EXPECT_EQ(one.Material(), &red);

    // Slot indices outside the renderer's three slots are clamped: 0 and 5 replace slots 0 and 2.
    CustomizationMaterial two;
    two.m_materials = {{Hold(&red), 0}, {Hold(&blue), 5}};
    auto& triple = RendererWith(3);
    // Remembered before the swap to prove that the slot between the two clamped ones keeps its
    // material.
    kest::Material* middle = triple.sharedMaterials[1].Get();
    EXPECT_TRUE(two.ApplyTo(triple));
    EXPECT_EQ(triple.sharedMaterials[0].Get(), &red);
    EXPECT_EQ(triple.sharedMaterials[1].Get(), middle);
    EXPECT_EQ(triple.sharedMaterials[2].Get(), &blue);
    EXPECT_FALSE(two.ApplyTo(triple));

    CustomizationMaterial missing;
    // The inner braces are a holder with no reference and a path that leads to no asset; the 0 is
    // the slot. The item then changes nothing, and the field it reports carries the index of the
    // failing entry.
    missing.m_materials = {{{{}, "materials/not-there"}, 0}};
    EXPECT_FALSE(missing.ApplyTo(single));
    EXPECT_EQ(missing.MissingAssetField(), "m_materials[0].Material");
    EXPECT_EQ(one.MissingAssetField(), "");
}

TEST_F(CustomizationKindsTest, TextureItemSetsTheRenderersOwnInstanceOrHidesIt) {
    kest::Texture dots(4, 4);
    kest::Material& lit = MakeMaterial("Lit");  // has _BaseMap, not _MainTex
    auto& body = rt.CreateObject("Blob").AddComponent<kest::MeshRenderer>();
    body.sharedMaterials.emplace_back(&lit);
    // A second renderer on the same shared material, there to show that a texture set for body
    // does not reach its neighbours.
    auto& other = rt.CreateObject("Other").AddComponent<kest::MeshRenderer>();
    other.sharedMaterials.emplace_back(&lit);

    CustomizationTexture none;  // no entries: the part is hidden
    EXPECT_TRUE(none.ApplyTo(body));
    EXPECT_FALSE(body.Enabled());

    CustomizationTexture pattern;
    // The entry carries two property names. The Lit material lacks the first, so the texture has
    // to land in _BaseMap.
    pattern.m_textures = {{Hold(&dots), 0, "_MainTex", "_BaseMap"}};
    EXPECT_TRUE(pattern.ApplyTo(body));
    // The item with no entries hid this renderer above, so applying a real pattern must also
    // switch it back on.
    EXPECT_TRUE(body.Enabled());
    ASSERT_TRUE(body.OwnsInstance(body.SharedMaterial().Get()));
    EXPECT_EQ(body.SharedMaterial()->GetTexture("_BaseMap").Get(), &dots);
    EXPECT_EQ(lit.GetTexture("_BaseMap").Get(), nullptr);  // the shared source is untouched
    EXPECT_EQ(other.SharedMaterial().Get(), &lit);
    // The instance already carries this texture, so a second apply reports no change.
    EXPECT_FALSE(pattern.ApplyTo(body));
    EXPECT_EQ(pattern.Texture(), &dots);
}

TEST_F(CustomizationKindsTest, HolderFindsItsAssetByReferenceOrPath) {
    CustomizationObjectHolder empty;
    EXPECT_EQ(empty.GetObject<kest::Material>(), nullptr);
    CustomizationObjectHolder byPath{{}, "materials/skins/CherrySkin"};
    kest::Material* cherry = byPath.GetObject<kest::Material>();
    ASSERT_NE(cherry, nullptr);
    // The same pointer as a direct load, so the holder shares the store's asset and does not make
    // a copy. Changes made through it would be seen by other users of that asset.
    EXPECT_EQ(cherry, rt.Resources().Load<kest::Material>("materials/skins/CherrySkin"));
    EXPECT_EQ(byPath.GetObject<kest::Texture>(), nullptr);  // an asset of another type

    kest::SceneObject& object = rt.CreateObject("Holder");
    auto& renderer = object.AddComponent<kest::MeshRenderer>();
    // A holder also crosses between an object and its components: asking an object for a component
    // type finds the component, and asking a component for SceneObject gives its owner. A type
    // that fits neither way yields null.
    EXPECT_EQ(Hold(&object).GetObject<kest::MeshRenderer>(), &renderer);
    EXPECT_EQ(Hold(&renderer).GetObject<kest::SceneObject>(), &object);
    EXPECT_EQ(Hold(&object).GetObject<kest::Material>(), nullptr);
}

TEST_F(CustomizationKindsTest, SceneObjectItemPlacesACopyUnderTheParent) {
    kest::SceneObject& blob = rt.CreateObject("Blob");
    // The parent stands away from the origin so that local and world positions differ: (0, 0.4, 0)
    // under (5, 0, 2) must end up at (5, 0.4, 2).
    blob.GetTransform().SetPosition({5, 0, 2});
    CustomizationSceneObject hat;
    hat.m_template = {{}, "shop/hat-models/TopHat"};
    hat.m_position = {0, 0.4f, 0};
    hat.m_rotation = {0, 90, 0};
    hat.m_scale = {2, 2, 2};
    kest::Transform* copy = hat.Instantiate(blob.GetTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), &blob.GetTransform());
    EXPECT_EQ(copy->LocalPosition(), kest::Vec3(0, 0.4f, 0));
    EXPECT_NEAR(glm::length(copy->Position() - kest::Vec3(5, 0.4f, 2)), 0, 1e-5);
    // A turn of 90 degrees about the y axis takes the x axis to negative z. This pins both the
    // unit and the direction of m_rotation.
    const kest::Vec3 turned = copy->Rotation() * kest::Vec3(1, 0, 0);
    EXPECT_NEAR(turned.z, -1, 1e-5);
    EXPECT_EQ(copy->LocalScale(), kest::Vec3(2, 2, 2));
    // The model's parts carry their generated meshes.
    auto* part = copy->GetSceneObject().GetComponentInChildren<AccessoryMesh>();
    ASSERT_NE(part, nullptr);
    auto* filter = part->GetSceneObject().GetComponent<kest::MeshFilter>();
    ASSERT_NE(filter, nullptr);
    EXPECT_GT(filter->GetMesh()->TriangleCount(), 0u);

    // An item without a template places nothing and names the field that has to be filled in.
    CustomizationSceneObject nothing;
    EXPECT_EQ(nothing.Instantiate(blob.GetTransform()), nullptr);
    EXPECT_EQ(nothing.MissingAssetField(), "m_template");
}

}  // namespace
