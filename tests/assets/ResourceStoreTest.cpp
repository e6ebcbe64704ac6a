#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AssetTestTypes.h"
#include "TempDir.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"

using namespace kest;
using namespace assettest;

namespace {
using ResourceStoreTest = AssetTest;

struct MalformedCase {
    // Serves as the resource name to load, as the source of the file path in the expected message,
    // and as the trace label when a case fails.
    const char* name;
    const char* message;  // after "Malformed file 'FILE'"
};

// Each file is broken in one way; the message names the file, the JSON path and what was expected.
const MalformedCase kMalformed[] = {
    {"bad/wrong-type",
     " at /fields/levels: expected a whole number from -2147483648 to 2147483647, found a string \"three\""},
    {"bad/unknown-component",
     " at /root/children/1/components/1/type: expected a registered component type, found a string \"Nope\""},
    {"bad/bad-ref",
     " at /root/components/0/fields/target/ref: expected the path of an object in this tree; no object is at "
     "'Arm/Missing'"},
    {"bad/invalid-json", ": invalid JSON: parse error at line 3, column 26: syntax error while parsing object key - "
                         "unexpected ','; expected string literal"},
    {"bad/unknown-enum",
     " at /fields/mode: expected a Kind: one of Left (0), Right (1), Sideways (7), found a string \"Up\""},
    {"bad/unknown-field",
     " at /root/components/0/fields/ammo: expected a field of Gun (damage, rounds); 'ammo' is not one"},
    {"bad/ref-wrong-component",
     " at /root/components/0/fields/mover/component: expected a component that is a Mover; a Probe is not"},
    {"bad/ref-in-asset",
     " at /fields/level/ref: expected a {\"resource\": name} reference; paths into a tree are only allowed in "
     "templates and scenes"},
    {"bad/resource-of-other-type",
     " at /fields/level/resource: expected a resource of type ObjectTemplate; 'Other Config' is a OtherConfig"},
    {"bad/missing-nested",
     " at /root/children/0/template: expected the name of an existing object template, found a string "
     "\"sample/none\""},
    {"bad/self",
     " at /root/children/0/template: expected the name of an existing object template, found a string \"bad/self\""},
    {"bad/unknown-type",
     " at /type: expected ObjectTemplate or the name of a registered asset type, found a string \"GalleryThing\""},
    {"bad/abstract", " at /root/components/0/type: expected a component type that can be created; Weapon is abstract"},
    {"bad/layer", " at /root/layer: expected a whole number from 0 to 31, found a number 40"},
};
}  // namespace

TEST_F(ResourceStoreTest, MalformedFilesAnswerNoneAndNameFilePathAndExpectation) {
    for (const auto& c : kMalformed) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case keeps a message from an earlier file from satisfying this
        // one.
        LogCapture cap;
        EXPECT_EQ(store.LoadAsset(c.name), nullptr);
        const std::string expected = Str("Malformed file '", ResourceFile(c.name), "'", c.message);
        // The whole log is searched because one load can report more than one error: bad/self also
        // logs its cycle. A failure prints the first entry as the likeliest culprit.
        EXPECT_TRUE(cap.Contains(LogLevel::Error, expected))
            << "wanted: " << expected << "\ngot: " << (cap.Entries().empty() ? "" : cap.Entries().front().message);
    }
    // A failed load leaves nothing in the store's count. The one loaded resource was itself well
    // formed and merely had the wrong type for the field that named it.
    EXPECT_EQ(store.LoadedCount(), 1u) << "only 'Other Config', which one of them refers to, is loaded";
    // Templates are described by object trees, but loading them, even unsuccessfully, must not put
    // objects into the scene.
    EXPECT_EQ(rt.ActiveScene().ObjectCount(), 0u);
}

// The file nests itself, so its name is requested again while its own load is still running. The
// inner request finds no usable template, which is why the same file also appears in the malformed
// table with a message about the nested entry.
TEST_F(ResourceStoreTest, SelfNestingTemplateIsReportedAsACycle) {
    LogCapture cap;
    EXPECT_EQ(store.LoadAsset("bad/self"), nullptr);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Resource 'bad/self' refers back to itself through the resources it uses"));
}

TEST_F(ResourceStoreTest, SameNameAnswersTheSameObject) {
    auto* a = store.Load<TestConfig>("Default Gallery Config");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(store.Load<TestConfig>("Default Gallery Config"), a);
    // The leading ./ is normalised away before the lookup; without that, one file could be loaded
    // twice under two spellings and identity checks between references would fail.
    EXPECT_EQ(store.LoadAsset("./Default Gallery Config"), a);
    EXPECT_EQ(a->ResourceName(), "Default Gallery Config");
    // The template it refers to is the one a direct load answers.
    EXPECT_EQ(a->level.Get(), store.Load<ObjectTemplate>("player/0"));
    EXPECT_EQ(store.Load<ObjectTemplate>("player/0")->ResourceName(), "player/0");
}

TEST_F(ResourceStoreTest, ConfigurationAssetReadsFieldsAndKeepsDefaults) {
    auto* cfg = store.Load<TestConfig>("Default Gallery Config");
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(cfg->levels, 12);
    EXPECT_EQ(cfg->title, "Gallery");
    EXPECT_EQ(cfg->mode, Kind::Sideways);
    EXPECT_EQ(cfg->names, (std::vector<std::string>{"a", "b"}));
    // Asserted rather than expected, because the next lines go through the reference and need an
    // object behind it.
    ASSERT_TRUE(cfg->fallback);
    EXPECT_EQ(cfg->fallback->levels, 3) << "absent fields keep the class's default";
    EXPECT_EQ(cfg->fallback->title, "untitled");
}

TEST_F(ResourceStoreTest, TypedLoadOfAnotherTypeOrMissingFileAnswersNoneSilently) {
    LogCapture cap;
    // The typed form is how callers ask whether a resource is of a type, so a mismatch is an
    // ordinary answer and not an error.
    EXPECT_EQ(store.Load<OtherConfig>("Default Gallery Config"), nullptr);
    EXPECT_EQ(store.Load<ObjectTemplate>("Default Gallery Config"), nullptr);
    EXPECT_EQ(store.Load<TestConfig>("player/0"), nullptr);
    EXPECT_EQ(store.Load<TestConfig>("No Such Config"), nullptr);
    EXPECT_EQ(store.LoadAsset("player"), nullptr) << "a folder is not a resource";
    EXPECT_TRUE(cap.Entries().empty());
    // The wrong-typed loads did not spoil the right one.
    EXPECT_NE(store.Load<TestConfig>("Default Gallery Config"), nullptr);
}

TEST_F(ResourceStoreTest, NamesThatLeaveTheFolderAreRefused) {
    // The names cover different ways out: climbing first, even if the rest might lead back in,
    // starting from an absolute path, and entering player only to climb two levels, which ends one
    // above the folder.
    for (const char* name : {"../resources/player/0", "/etc/passwd", "player/../../x", ""}) {
        SCOPED_TRACE(name);
        LogCapture cap;
        EXPECT_EQ(store.LoadAsset(name), nullptr);
        EXPECT_TRUE(cap.Contains(LogLevel::Error, Str("Resource name '", name,
                                                      "' is refused: it must name a file inside the resource folder")));
    }
}

TEST(ResourceStoreFolderTest, MissingFolderIsLoggedAndLoadsAnswerNone) {
    // The capture has to exist before the store, because the missing folder is reported by the
    // constructor.
    LogCapture cap;
    ResourceStore store("/nonexistent/kest/resources");
    EXPECT_FALSE(store.FolderExists());
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Resource folder '/nonexistent/kest/resources' does not exist"));
    // A store without a folder stays usable: loading answers nullptr as it does for any missing
    // resource.
    EXPECT_EQ(store.LoadAsset("player/0"), nullptr);
}

// A game's own folder is searched first for every name (its JSON resources, the files non-JSON loaders
// read, its scenes); what it lacks comes from the shared folder, and names still may not leave either.
TEST(ResourceStoreGameFolderTest, AGamesOwnFilesComeFirstAndTheSharedOnesFillIn) {
    TempDir dir;
    const auto write = [](const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    };
    const auto config = [](int levels) {
        return Str(R"({"type": "TestConfig", "fields": {"levels": )", levels, "}}");
    };
    const auto shared = dir.path / "assets", own = shared / "games" / "mygame";
    write(shared / "resources" / "Shared.json", config(1));
    write(shared / "resources" / "Both.json", config(2));
    write(own / "resources" / "Both.json", config(3));
    write(own / "resources" / "mygame" / "level-1.json", config(4));
    write(shared / "materials" / "common.json", "{}");
    write(own / "materials" / "mygame-target.json", "{}");
    write(shared / "scenes" / "Game.json", "{}");
    write(own / "scenes" / "MyGame.json", "{}");

    ResourceStore store(shared / "resources");
    RegisterTestTypes(store.Registry());
    store.MountGameFolder(own);
    const auto levels = [&](const char* name) {
        const auto* c = store.Load<TestConfig>(name);
        return c ? c->levels : -1;
    };
    EXPECT_EQ(levels("Shared"), 1);
    EXPECT_EQ(levels("Both"), 3);
    EXPECT_EQ(levels("mygame/level-1"), 4);
    EXPECT_TRUE(store.Exists("mygame/level-1"));
    EXPECT_EQ(store.AssetFile("materials/mygame-target.json"), own / "materials" / "mygame-target.json");
    EXPECT_EQ(store.AssetFile("materials/common.json"), shared / "materials" / "common.json");
    {
        LogCapture cap;
        EXPECT_EQ(store.LoadAsset("../games/mygame/resources/Both"), nullptr);
        EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "is refused"));
    }

    Runtime rt{RuntimeOptions{.assetDir = shared, .dataDir = {}}};
    rt.SetGameAssetDir(own);
    EXPECT_EQ(rt.SceneFile("MyGame"), own / "scenes" / "MyGame.json");
    EXPECT_EQ(rt.SceneFile("Game"), shared / "scenes" / "Game.json");
}

namespace {

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

// The order a start-up spread over frames loads in: each resource after the ones it refers to (at any
// depth, inside lists and objects), every name once, the root last; a cycle, a file that is not JSON,
// a name that leaves the folder and a name without a file (a FileLoader's, such as a sprite) end a
// branch instead of stopping the walk.
TEST(ResourceStoreLoadOrderTest, EachResourceComesAfterTheOnesItRefersTo) {
    TempDir dir;
    const auto file = [&](const std::string& name, const std::string& text) {
        WriteFile(dir.path / (name + ".json"), text);
    };
    file("root", R"({"type": "ObjectTemplate", "root": {"components": [
        {"type": "A", "fields": {"menu": {"resource": "ui/menu"}, "list": [{"resource": "sounds/click"}, {"resource": "config"}]}}]}})");
    file(
        "ui/menu",
        R"({"type": "ObjectTemplate", "root": {"fields": {"icon": {"resource": "sprites/icon"}, "cfg": {"resource": "./config"}}}})");
    file(
        "config",
        R"({"type": "Config", "fields": {"back": {"resource": "root"}, "loop": {"resource": "cycle/a"}, "up": {"resource": "../outside"}}})");
    file("cycle/a", R"({"type": "Config", "fields": {"next": {"resource": "cycle/b"}}})");
    file(
        "cycle/b",
        R"({"type": "Config", "fields": {"next": {"resource": "cycle/a"}, "broken": {"resource": "broken"}}})");
    file("sounds/click",
         R"({"type": "SoundClip", "fields": {"not a reference": {"resource": "x", "ref": "y"}}})");
    WriteFile(dir.path / "broken.json", "{ not json");
    ResourceStore store(dir.path);
    const std::vector<std::string> order = store.LoadOrder("root");
    EXPECT_EQ(order, (std::vector<std::string>{"sounds/click", "cycle/b", "cycle/a", "config", "sprites/icon",
                                               "ui/menu", "root"}))
        << "depth first, an object's fields in name order";
    EXPECT_EQ(store.LoadedCount(), 0u) << "the walk reads files, it loads nothing";
    EXPECT_EQ(store.LoadOrder("nothing/here"), std::vector<std::string>{"nothing/here"})
        << "a leaf without a file";
}
