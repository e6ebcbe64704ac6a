// The tuner: target files and their refusals, and a tune of a two-level toy target with the casual
// model that moves level 2, started from a strong thrower (--override), from outside its tolerance to
// inside it (level 1 already is and keeps its knobs),
// writes the report, the curve and the patch, and with --apply hands the merged knobs to the level
// generator beside the asset folder (a stand-in generator here, which records what it was given).
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/Tuner.h"
#include "games/paint/ContentOverrides.h"

using namespace kest;

namespace {

namespace fs = std::filesystem;

int Tune(std::vector<std::string> args) {
    args.insert(args.begin(), "tune");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return RunTune(static_cast<int>(argv.size()), argv.data());
}

TEST(Tuner, TargetFilesAreReadAndRefusedByEntry) {
    TempDir dir;
    const auto target = [&](const std::string& text) {
        std::ofstream(dir.path / "t.json") << text;
        return (dir.path / "t.json").string();
    };
    TuneTarget t;
    std::string error;
    ASSERT_TRUE(ReadTuneTarget(
        target(
            R"({"levels": [{"level": 2, "win": 0.8, "tolerance": 0.05, "median": [20, 90]}, {"level": 1, "win": 1, "tolerance": 0.02}]})"),
        t, error))
        << error;
    EXPECT_EQ(t.player, "casual");
    ASSERT_EQ(t.levels.size(), 2u);
    EXPECT_EQ(t.levels[0].level, 2);
    EXPECT_DOUBLE_EQ(t.levels[0].medianHigh, 90);
    EXPECT_DOUBLE_EQ(t.levels[1].medianLow, -1);
    const struct {
        const char* text;
        const char* message;
    } refused[] = {
        {R"({"levels": []})", ": /: expected"},
        {R"({"player": "idle", "levels": [{"level": 1, "win": 1, "tolerance": 0.1}]})",
         "/player: is casual or bot"},
        {R"({"levels": [{"level": 1, "win": 1.5, "tolerance": 0.1}]})",
         "/levels/0/win: needs a number in 0..1"},
        {R"({"levels": [{"level": 1, "tolerance": 0.1}]})", "/levels/0: needs \"win\", a number"},
        {R"({"levels": [{"level": 1, "win": 1, "tolerance": 0.1, "median": [90, 20]}]})",
         "/levels/0/median: needs"},
        {R"({"levels": [{"level": 1, "win": 1, "tolerance": 0.1}, {"level": 1, "win": 1, "tolerance": 0.1}]})",
         "/levels/1: level 1 is there twice"},
    };
    for (const auto& c : refused) {
        error.clear();
        EXPECT_FALSE(ReadTuneTarget(target(c.text), t, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    }
}

// The tuner's knobs are a game's content overrides: a game of the table without them is refused by name.
TEST(Tuner, RefusesAGameWithoutKnobs) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Tune({"--game", "runner"}), 2);
    EXPECT_EQ(Tune({"--game", "nope"}), 2);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("tune: the game runner has no tunable knobs"), std::string::npos) << errors;
    EXPECT_NE(errors.find("tune: --game nope: there is no such game in this build"), std::string::npos)
        << errors;
}

TEST(Tuner, ToyTargetMovesALevelIntoItsTolerance) {
    TempDir dir;
    // The asset folder as the game's, beside a scripts/ folder with a stand-in level generator.
    const fs::path tree = dir.path / "tree", out = dir.path / "out";
    fs::create_directories(tree / "scripts");
    fs::create_directory_symlink(fs::path(KEST_DEFAULT_ASSET_DIR), tree / "assets");
    std::ofstream(tree / "scripts" / "make_levels.py")
        << "import os, shutil\nhere = os.path.dirname(os.path.abspath(__file__))\n"
           "shutil.copy(os.path.join(here, 'level_tuning.json'), os.path.join(here, 'generator-saw.json'))\n";
    std::ofstream(tree / "scripts" / "level_tuning.json") << R"({"levels": {"7": {"force": 1.5}}})";
    std::ofstream(dir.path / "target.json") << R"({"levels": [
        {"level": 1, "win": 0.8, "tolerance": 0.8}, {"level": 2, "win": 1.0, "tolerance": 0.45}]})";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code =
        Tune({"--target", (dir.path / "target.json").string(), "--runs", "5", "--jobs", "2",
              "--max-level-seconds", "60", "--out", out.string(), "--asset-dir", (tree / "assets").string(),
              "--override", "2:force=3,brush=68", "--apply", "--worker-executable", KEST_PAINT_EXE});
    testing::internal::GetCapturedStdout();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(code, 0) << log;

    std::ifstream patchFile(out / "tuning.json");
    const nlohmann::json patch = nlohmann::json::parse(patchFile);
    const nlohmann::json& two = patch["levels"]["2"];
    EXPECT_EQ(two["_outcome"], "within the tolerance");
    EXPECT_LT(two["brush"].get<int>(), 68) << patch.dump();  // a narrower brush than the start's
    EXPECT_GE(two["_measured"][1].get<double>(), 0.55);
    EXPECT_EQ(patch["levels"]["1"]["brush"], 44);  // level 1 was within from the start: ai/0 as it is
    EXPECT_EQ(patch["levels"]["1"]["_outcome"], "within the tolerance");
    const std::string report = ReadText(out / "report.md");
    EXPECT_NE(report.find("| 2 | 100% +- 45% | 60% (23%-88%) | force=3,brush=68,"), std::string::npos)
        << report;  // before: outside
    EXPECT_TRUE(fs::is_regular_file(out / "curve.png"));

    // --apply: the generator's input keeps level 7's knobs and gains the tuned ones, and the generator ran.
    ContentOverrides applied;
    std::string error;
    ASSERT_TRUE(ContentOverrides::ReadFile(tree / "scripts" / "generator-saw.json", applied, error)) << error;
    EXPECT_EQ(applied.levels[7].force, 1.5f);
    EXPECT_EQ(applied.levels[2].brush, two["brush"].get<int>());
}

}  // namespace
