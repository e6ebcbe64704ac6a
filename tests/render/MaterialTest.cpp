/*
 * Checks how a MeshRenderer shares materials and when it makes private copies. Shared slots point
 * at the caller's material; GetMaterial and GetMaterials put an instance in a filled slot, which
 * the renderer owns and ends. The tests watch lifetimes through Ref handles, which read none once
 * their target is gone. The last test covers property lookup on materials without a renderer.
 */
#include <gtest/gtest.h>

#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/render/Renderer.h"

using namespace kest;

namespace {
// Members are destroyed in reverse order, so the textures and the material go before rt, while its
// renderers may still have slots that refer to them.
class MaterialTest : public ::testing::Test {
protected:
    MeshRenderer& AddRenderer(const char* name, std::vector<Ref<Material>> materials) {
        auto& r = rt.CreateObject(name).AddComponent<MeshRenderer>();
        r.SetSharedMaterials(std::move(materials));
        return r;
    }
    Runtime rt;
    Material shared{"Unlit", "body"};
    Texture red{2, 2, "red"};
    Texture blue{2, 2, "blue"};
};
}  // namespace

TEST_F(MaterialTest, InstanceIsPrivateToItsRendererAndSharedChangesReachEveryone) {
    shared.SetTexture("_MainTex", &red);
    auto& a = AddRenderer("a", {&shared});
    auto& b = AddRenderer("b", {&shared});

    Material* instance = a.GetMaterial();
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, &shared);
    EXPECT_EQ(instance->Name(), "body (Instance)");
    EXPECT_EQ(instance->GetTexture("_MainTex"), &red) << "an instance starts as a copy";
    EXPECT_EQ(a.GetMaterial(), instance) << "later accesses answer the same instance";
    EXPECT_EQ(a.SharedMaterial(), instance) << "the slot now holds the instance";

    instance->SetTexture("_MainTex", &blue);
    EXPECT_EQ(shared.GetTexture("_MainTex"), &red);
    EXPECT_EQ(b.SharedMaterial(), &shared);

    shared.color = Color::Red();
    EXPECT_EQ(b.SharedMaterial()->color, Color::Red());
    EXPECT_EQ(instance->color, Color::White()) << "the instance no longer follows the asset";
}

TEST_F(MaterialTest, InstancesOfEverySlotAndWriteBack) {
    Material second{"Lit", "trim"};
    auto& r = AddRenderer("r", {&shared, nullptr, &second});
    std::vector<Ref<Material>> mats = r.GetMaterials();
    ASSERT_EQ(mats.size(), 3u);
    EXPECT_TRUE(r.OwnsInstance(mats[0].Get()));
    EXPECT_TRUE(mats[1].IsNone()) << "an empty slot stays empty";
    EXPECT_TRUE(r.OwnsInstance(mats[2].Get()));

    // Written back whole: the instances stay alive, a replaced one is released.
    Ref<Material> dropped = mats[2];
    mats[2] = &shared;
    // Two instances were made, for slots 0 and 2. The new list still names the one from slot 0, so
    // it must live; the one from slot 2 is no longer in it and must end.
    r.SetMaterials(mats);
    EXPECT_TRUE(dropped.IsNone());
    EXPECT_EQ(r.InstanceCount(), 1u);
    EXPECT_EQ(r.SharedMaterials()[2], &shared);
}

TEST_F(MaterialTest, InstancesEndWithTheirRenderer) {
    auto& r = AddRenderer("r", {&shared});
    Ref<Material> instance = r.GetMaterial();
    rt.Destroy(r.GetSceneObject());
    // Destroy is deferred, so a frame has to run before the instance ends with its renderer.
    rt.Step();
    EXPECT_TRUE(instance.IsNone());
}

TEST_F(MaterialTest, PropertiesComeFromTheShaderOrFromBeingSet) {
    Material lit("Lit");
    EXPECT_TRUE(lit.HasProperty("_BaseMap"));
    EXPECT_FALSE(lit.HasProperty("_MainTex"));
    EXPECT_TRUE(lit.GetTexture("_BaseMap").IsNone());

    Material paint("PaintSurface");
    EXPECT_TRUE(paint.HasProperty("_DrawingTexture"));
    EXPECT_TRUE(paint.HasProperty("_MainTexture"));

    lit.SetFloat("_Smoothness", 0.25f);
    lit.SetColor("_EmissionColor", Color::Green());
    EXPECT_TRUE(lit.HasProperty("_Smoothness"));
    EXPECT_FLOAT_EQ(lit.GetFloat("_Smoothness"), 0.25f);
    EXPECT_EQ(lit.GetColor("_EmissionColor"), Color::Green());
    // The second argument is the fallback for a property that was not set.
    EXPECT_FLOAT_EQ(lit.GetFloat("_Missing", 7), 7);
}
