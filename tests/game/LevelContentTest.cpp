// Bad level content is refused with the level template and the field named: grid floor layouts that
// are empty, ragged or too large, cell sizes outside 0.01..100, spawn points that are not finite or
// too far out, a level without a surface, thrower templates that cannot be loaded or hold no thrower,
// values past a float's range, and a level template that cannot be loaded. A refused floor builds
// nothing (no mesh, no collider, no triggers), a refused spawn point spawns no thrower, and the
// refusal is recorded for the headless host.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "GameWorld.h"
#include "games/paint/GridFloor.h"
#include "games/paint/LevelContent.h"
#include "runtime/assets/ContentRefusal.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/Collider.h"

using namespace kest;
using namespace kest::test;

namespace {

// kTestLevel with one piece of text replaced (the piece must be there), or with its layout replaced
// when `from` is "LAYOUT".
std::string Edited(const std::string& from, const std::string& to) {
    std::string level = kTestLevel;
    if (from == "LAYOUT") {
        const size_t start = level.find("\"layout\": [");
        const size_t end = level.find(']', start);
        level.replace(start, end + 1 - start, "\"layout\": " + to);
        return level;
    }
    const size_t at = level.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) level.replace(at, from.size(), to);
    return level;
}

std::string Rows(int columns, int rows) {
    std::string out = "[";
    for (int r = 0; r < rows; ++r)
        out += (r ? ",\"" : "\"") + std::string(static_cast<size_t>(columns), '#') + "\"";
    return out + "]";
}

struct Case {
    const char* name;
    std::string level;    // the level-1 template
    std::string message;  // the exact error, or empty for content that must build
    bool floorBuilt;
    int throwers;  // copies under the level's first child
    // Another file of the level's content replaced, when set.
    const char* otherFile = nullptr;
    std::string otherText = {};
};

std::vector<Case> Cases() {
    const std::string in = "Bad level content in level template \"level-1\": ";
    return {
        {"Valid", kTestLevel, "", true, 2},
        {"LargestLayout", Edited("LAYOUT", Rows(512, 512)), "", true, 2},
        {"EmptyLayout", Edited("LAYOUT", "[]"),
         in + "GridFloor.layout is empty: a floor needs at least one row of cells", false, 2},
        {"EmptyRows", Edited("LAYOUT", R"(["", ""])"),
         in + "GridFloor.layout is empty: a floor needs at least one row of cells", false, 2},
        {"RaggedRows", Edited("LAYOUT", R"(["####", "###", "####"])"),
         in + "GridFloor.layout has ragged rows: row 1 is 3 cells wide where row 0 is 4", false, 2},
        {"TooWide", Edited("LAYOUT", Rows(513, 2)),
         in + "GridFloor.layout is 513 x 2 cells, larger than 512 x 512", false, 2},
        // The layout that used to crash inside the physics library's triangle tree.
        {"FarTooLarge", Edited("LAYOUT", Rows(1500, 1500)),
         in + "GridFloor.layout is 1500 x 1500 cells, larger than 512 x 512", false, 2},
        {"ZeroCellSize", Edited("\"layout\": [", "\"cellSize\": 0, \"layout\": ["),
         in + "GridFloor.cellSize must be a number from 0.01 to 100 (found 0)", false, 2},
        {"NegativeCellSize", Edited("\"layout\": [", "\"cellSize\": -0.5, \"layout\": ["),
         in + "GridFloor.cellSize must be a number from 0.01 to 100 (found -0.5)", false, 2},
        // A floor too fine for a blob to land on: the level could never be decided.
        {"TinyCellSize", Edited("\"layout\": [", "\"cellSize\": 1e-30, \"layout\": ["),
         in + "GridFloor.cellSize must be a number from 0.01 to 100 (found 1e-30)", false, 2},
        {"NoSurface", Edited(",\n      {\"type\": \"PaintArea\"}", ""),
         in + "has no PaintArea (the floor's surface) to paint on", true, 2},
        // A value past a float's range would be an infinity in every stamp; refused with the file.
        {"HugeColour", Edited("\"AIColor\": [1, 0.6, 0, 1]", "\"AIColor\": [1e308, 0.6, 0, 1]"),
         "Bad level content in the game scene: the level template \"level-1\" is malformed (see the error "
         "above); no level is built",
         false, 0},
        {"BrokenPlayerTemplate", kTestLevel,
         in + "the thrower template \"player/0\" could not be loaded (the log above says where)", true, 1,
         "resources/player/0.json", R"({"type": "ObjectTemplate", "root": {"name": 5}})"},
        {"HugeComputerValue", kTestLevel,
         in + "the thrower template \"ai/0\" could not be loaded (the log above says where)", true, 1,
         "resources/ai/0.json",
         R"({"type": "ObjectTemplate", "root": {"name": "AI", "children": [{"name": "Blob", "components": [
             {"type": "SoftBody", "fields": {"nodeCount": 64, "radii": [0.4, 0.4, -1e308]}}]}]}})"},
        {"NoThrowerInTemplate", kTestLevel, in + "the thrower template \"player/0\" holds no Thrower", true,
         2, "resources/player/0.json", R"({"type": "ObjectTemplate", "root": {"name": "Player"}})"},
        {"FarSpawn", Edited("\"position\": [0, 0.6, -2]", "\"position\": [0, 0.6, -20000]"),
         in + "Level.playerSpawnPosition is at (0, 0.6, -20000), beyond 10000 units from the origin; "
              "\"player/0\" is not spawned",
         true, 1},
        {"FarSpawnAI", Edited("\"position\": [0, 0.6, 2]", "\"position\": [8000, 0.6, 8000]"),
         in + "Level.aiSpawnPosition is at (8000, 0.6, 8000), beyond 10000 units from the origin; "
              "\"ai/0\" is not spawned",
         true, 1},
        {"Malformed", Edited("\"cameraFOV\": 52", "\"cameraFOV\": \"wide\""),
         "Bad level content in the game scene: the level template \"level-1\" is malformed (see the error "
         "above); "
         "no level is built",
         false, 0},
    };
}

}  // namespace

TEST(LevelContent, BadContentIsRefusedNamingTheTemplateAndField) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        GameWorld world;
        world.Write("resources/level-1.json", c.level);
        if (c.otherFile) world.Write(c.otherFile, c.otherText);
        LogCapture cap;
        world.Boot();
        world.rt->Step();
        if (c.message.empty()) {
            EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
            EXPECT_EQ(LevelContent::LastRefusal(), "");
            EXPECT_EQ(FirstContentRefusal(), "");
        } else {
            EXPECT_TRUE(cap.Contains(LogLevel::Error, c.message))
                << (cap.Entries().empty() ? "" : cap.Entries().back().message);
            EXPECT_EQ(LevelContent::LastRefusal(), c.message);
            // Recorded for the host, which ends the run (exit code 3) rather than play it.
            EXPECT_NE(FirstContentRefusal(), "");
        }
        if (c.throwers == 0) {
            EXPECT_FALSE(Level::instance);
            continue;
        }
        ASSERT_TRUE(Level::instance);
        EXPECT_EQ(world.Throwers().ChildCount(), c.throwers);
        const GridFloor* floor = world.TheLevel().GetComponentInChildren<GridFloor>(true);
        ASSERT_NE(floor, nullptr);
        const SceneObject& object = floor->GetSceneObject();
        // The surface adds an empty collider of its own when the floor built none.
        const MeshCollider* collider = object.GetComponent<MeshCollider>();
        EXPECT_EQ(collider && !collider->triangles.empty(), c.floorBuilt);
        // The hole triggers and the catch-all trigger below the level come with a built floor only.
        EXPECT_EQ(object.GetTransform().ChildCount() > 0, c.floorBuilt);
    }
}

// The next level build starts with no refusal on record, so one bad level does not stop later ones.
TEST(LevelContent, RefusalIsClearedWhenTheNextLevelIsBuilt) {
    {
        GameWorld world;
        world.Write("resources/level-1.json", Edited("LAYOUT", "[]"));
        world.Boot();
        world.rt->Step();
        EXPECT_NE(LevelContent::LastRefusal(), "");
    }
    GameWorld world;
    world.Boot();
    world.rt->Step();
    EXPECT_EQ(LevelContent::LastRefusal(), "");
}

// Values no JSON file can hold but code (or a future format) can: not-a-number and infinities.
TEST(LevelContent, NonFiniteValuesAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<std::string> layout{"##", "##"};
    for (const float size : {nan, inf, -inf}) {
        const auto problem = LevelContent::CheckGridFloor(layout, size);
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->field, "GridFloor.cellSize");
    }
    for (const Vec3 at : {Vec3(nan, 0, 0), Vec3(0, inf, 0), Vec3(0, 0, -inf)}) {
        const auto problem = LevelContent::CheckSpawnPoint("Level.aiSpawnPosition", at);
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->field, "Level.aiSpawnPosition");
        EXPECT_NE(problem->message.find("which is not finite"), std::string::npos) << problem->message;
    }
    EXPECT_FALSE(LevelContent::CheckSpawnPoint("Level.aiSpawnPosition", Vec3(0, 0, 10000)));
    EXPECT_FALSE(LevelContent::CheckGridFloor(layout, 0.9f));
}
