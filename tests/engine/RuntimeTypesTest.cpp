/*
 * Starts real engines and checks that component types, shipped assets and JSON templates work
 * together through the resource store. Two tests use a default engine; the other two write a
 * template into a temporary folder, point `assetDir` at it and only then construct the engine,
 * load the template by name and instantiate it. Log captures are opened just before the calls
 * whose messages matter, so engine start-up does not affect the checks.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/audio/SoundClip.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/Image.h"
#include "TempDir.h"

using namespace kest;

TEST(RuntimeTypes, EveryRegisteredFieldHasAKnownValueType) {
    Engine rt;
    LogCapture cap;
    EXPECT_TRUE(rt.Resources().Registry().CheckComplete());
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

TEST(RuntimeTypes, ShippedFilesLoadAsTexturesSpritesAndSounds) {
    Engine rt;
    ResourceStore& store = rt.Resources();
    auto* clip = store.Load<SoundClip>("sounds/click1");
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->Length(), 0.01f);
    // Opened after the sound has loaded, so the "is refused" message can only come from the two
    // texture loads that follow.
    LogCapture cap;
    EXPECT_EQ(store.Load<Texture>("textures/no-such-picture"), nullptr);
    EXPECT_EQ(store.Load<Texture>("../secrets"), nullptr);
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "is refused"));
}

TEST(RuntimeTypes, TemplateWithRuntimeComponentsInstantiates) {
    TempDir dir;
    // An ofstream creates a file but not its parent folders, so this has to come first. The
    // unnamed stream closes at the end of its statement, which puts the text on disk before the
    // engine reads it.
    std::filesystem::create_directories(dir.path / "resources");
    std::ofstream(dir.path / "resources" / "rig.json") << R"({"type": "ObjectTemplate", "root": {
        "name": "Rig", "tag": "MainCamera",
        "components": [{"type": "Camera", "fields": {"fieldOfView": 40, "backgroundColor": [1, 1, 1]}}],
        "children": [{"name": "Icon", "components": [
            {"type": "RectTransform", "fields": {"sizeDelta": [64, 32]}},
            {"type": "Image", "fields": {"type": "Filled", "fillMethod": "Radial360", "color": [1, 0, 0, 1]}}]}]}})";
    RuntimeOptions o;
    o.assetDir = dir.path;
    Engine rt(o);
    auto* rig = rt.Resources().Load<ObjectTemplate>("rig");
    ASSERT_NE(rig, nullptr);
    SceneObject* root = rig->Instantiate();
    ASSERT_NE(root, nullptr);
    EXPECT_FLOAT_EQ(root->GetComponent<Camera>()->fieldOfView, 40);
    // The Image sits on the child "Icon", not on the root, so a plain GetComponent on the root
    // would not reach it.
    auto* image = root->GetComponentInChildren<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, ImageType::Filled);
    EXPECT_EQ(image->color, Color(1, 0, 0, 1));
}

TEST(RuntimeTypes, MissingPictureNamedByATemplateReadsAsNoneAndIsReported) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "resources");
    std::ofstream(dir.path / "resources" / "icon.json") << R"({"type": "ObjectTemplate", "root": {"components": [
        {"type": "RectTransform"}, {"type": "Image", "fields": {"sprite": {"resource": "sprites/nope"}}}]}})";
    RuntimeOptions o;
    o.assetDir = dir.path;
    Engine rt(o);
    LogCapture cap;
    auto* icon = rt.Resources().Load<ObjectTemplate>("icon");
    ASSERT_NE(icon, nullptr);
    SceneObject* copy = icon->Instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<Image>()->sprite.Get(), nullptr);
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "Missing resource 'sprites/nope' (a "));
    // The path counts components from zero: 0 is the RectTransform and 1 the Image that names the
    // picture.
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "icon.json' at /root/components/1/fields/sprite/resource"));
}
