#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "gallery/GalleryModule.h"
#include "root/KestTemplate.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "services/AdsConfiguration.h"
#include "services/AdsModule.h"
#include "services/AnalyticsModule.h"
#include "services/AudioModule.h"
#include "shop/ShopModule.h"
#include "ui/AnimationModule.h"

using namespace kest;

namespace {
// An asset folder of its own: a root with the given children, and any extra resource files.
struct Assets {
    TempDir dir;
    // Both arguments are pasted unchanged into the JSON: rootChildren into the array of child
    // objects, rootFields into the fields of the KestTemplate component. Each must be a valid
    // fragment for its place.
    explicit Assets(const std::string& rootChildren, const std::string& rootFields) {
        // An output stream does not create missing folders and would fail silently, so they come
        // first.
        std::filesystem::create_directories(dir.path / "resources");
        std::filesystem::create_directories(dir.path / "scenes");
        std::ofstream(dir.path / "scenes" / "build.json") << R"({"scenes": ["Game"]})";
        std::ofstream(dir.path / "scenes" / "Game.json") << R"({"objects": []})";
        Write("KestTemplate", R"({"type": "ObjectTemplate", "root": {"name": "KestTemplate",
            "components": [{"type": "KestTemplate", "fields": {)" + rootFields + R"(}}],
            "children": [)" + rootChildren + "]}}");
    }
    void Write(const std::string& name, const std::string& json) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // an engine reads it. Writing a name again replaces its content.
        std::ofstream(dir.path / "resources" / (name + ".json")) << json;
    }
};

// The child is named Ads so that the root's field can point to it with {"ref": "Ads"}.
const char* kAdsOnly = R"({"name": "Ads", "components": [{"type": "AdsModule"}]})";

struct Boot {
    Engine rt;
    explicit Boot(const std::filesystem::path& assets, const std::filesystem::path& data = {})
        : rt(RuntimeOptions{.seed = 1, .headless = true, .headlessStep = 1.0f / 60, .assetDir = assets, .dataDir = data}) {
        InstallRuntimeSystems(rt);
        rt.LoadBuildList();
    }
};
}  // namespace

TEST(KestTemplate, VersionIsRecordedOnFirstRunAndLeftAloneOnTheSameVersion) {
    Assets assets(kAdsOnly, R"("adsModule": {"ref": "Ads"})");
    // Declared outside the block so that the stored version survives the first engine and reaches
    // the second.
    TempDir data;
    {
        Boot boot(assets.dir.path, data.path);
        ASSERT_TRUE(KestTemplate::Initialize());
        EXPECT_EQ(KestTemplate::Session.previousVersion, "0.0");
        EXPECT_EQ(KestTemplate::Session.currentVersion, KEST_VERSION);
        // A second store opened on the same folder shows that the version is on disk while the
        // engine is still running.
        EXPECT_EQ(PreferenceStore(data.path).GetString(KestTemplate::PREFS_GAME_VERSION), KEST_VERSION);
    }
    Boot again(assets.dir.path, data.path);
    ASSERT_TRUE(KestTemplate::Initialize());
    // On the first run the previous version was "0.0"; now it comes from the stored preferences
    // and equals the current one.
    EXPECT_EQ(KestTemplate::Session.previousVersion, KestTemplate::Session.currentVersion);
}

TEST(KestTemplate, MissingModulesAreCreatedKeptAliveAndPublished) {
    // The root names just the ads module, so the audio, analytics and animation modules checked
    // below must come from Initialize itself.
    Assets assets(kAdsOnly, R"("adsModule": {"ref": "Ads"})");
    Boot boot(assets.dir.path);
    ASSERT_TRUE(KestTemplate::Initialize());
    ASSERT_TRUE(KestTemplate::Audio);
    ASSERT_TRUE(KestTemplate::Analytics);
    ASSERT_TRUE(KestTemplate::Animation);
    SceneObject& audio = KestTemplate::Audio->GetSceneObject();
    EXPECT_EQ(audio.Name(), "Audio");
    EXPECT_EQ(audio.GetTransform().Parent(), nullptr);  // detached from the root
    EXPECT_TRUE(audio.IsKeptAlive());
    EXPECT_TRUE(KestTemplate::Ads->GetSceneObject().IsKeptAlive());
    EXPECT_EQ(boot.rt.screen.sleepTimeout, ScreenState::NeverSleep);
    // Modules survive a scene load.
    boot.rt.LoadSceneNow(0);
    // Scene 0 is "Game", which holds no objects, so the module cannot have come from the scene.
    EXPECT_TRUE(KestTemplate::Audio);
}

TEST(KestTemplate, NamedConfigurationReplacesTheDefaultBeforeTheFirstFrame) {
    for (bool named : {false, true}) {
        Assets assets(kAdsOnly, R"("adsModule": {"ref": "Ads"})");
        assets.Write("Default Ads Config", R"({"type": "AdsConfiguration", "fields": {"MediationAppID": "default"}})");
        if (named) assets.Write("AdsConfiguration", R"({"type": "AdsConfiguration", "fields": {"MediationAppID": "named"}})");
        Boot boot(assets.dir.path);
        ASSERT_TRUE(KestTemplate::Initialize());
        ASSERT_TRUE(boot.rt.LoadSceneNow(0));
        // Called by hand after the scene load and before the first step, the moment by which the
        // configuration must have been chosen.
        KestTemplateSetup::Setup();
        boot.rt.Step();
        ASSERT_NE(KestTemplate::Ads->Configuration(), nullptr);
        // In the second round both files exist, so "named" proves precedence and not mere
        // presence.
        EXPECT_EQ(KestTemplate::Ads->Configuration()->MediationAppID, named ? "named" : "default");
    }
}

TEST(KestTemplate, MissingOrBrokenRootStopsStartUpWithAClearMessage) {
    // The constructor has written a valid root; deleting it leaves a folder that lacks just this
    // one file.
    Assets assets(kAdsOnly, R"("adsModule": {"ref": "Ads"})");
    std::filesystem::remove(assets.dir.path / "resources" / "KestTemplate.json");
    {
        Boot boot(assets.dir.path);
        LogCapture cap;
        EXPECT_FALSE(KestTemplate::Initialize());
        EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "The template root resource \"KestTemplate\" is missing"));
    }
    assets.Write("KestTemplate", R"({"type": "ObjectTemplate", "root": {"components": [{"type": "NoSuchModule"}]}})");
    Boot boot(assets.dir.path);
    // Capturing starts after the engine is built, so the messages checked come from Initialize.
    LogCapture cap;
    EXPECT_FALSE(KestTemplate::Initialize());
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "NoSuchModule"));
    // Two errors are expected: one names the unknown component type, the other rejects the whole
    // template.
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "is not a readable object template"));
}

TEST(KestTemplate, ShippedRootBootsWithEveryModule) {
    Boot boot({});
    ASSERT_TRUE(KestTemplate::Initialize());
    EXPECT_TRUE(KestTemplate::Ads && KestTemplate::Analytics && KestTemplate::Animation && KestTemplate::Audio &&
                KestTemplate::Gallery && KestTemplate::Shop);
    // A non-null clip shows that an asset reference inside the shipped root was resolved as well.
    EXPECT_NE(KestTemplate::Audio->positiveButtonClick.Get(), nullptr);
}
