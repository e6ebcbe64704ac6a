#include "gallery/GalleryModule.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <set>

#include "persistence/SaveCodec.h"
#include "persistence/SaveFaults.h"
#include "persistence/SaveRecordLimits.h"
#include "runtime/assets/ContentRefusal.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "runtime/storage/FileIo.h"

using namespace KestTemplateNamespace;

namespace {

// A file that cannot be read gives the same empty vector as an empty file, so a test that depends
// on real content must check for emptiness itself.
std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    return kest::ReadFile(path).value_or(std::vector<uint8_t>{});
}

class GalleryModuleTest : public ::testing::Test {
protected:
    // A configuration of `count` levels named "L0", "L1", ...
    GalleryConfiguration& MakeConfig(int count, int checkpoints = 0, bool bonus = false) {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) ids.push_back("L" + std::to_string(i));
        // One default reference per ID: the two lists handed to CreateFrom have the same length,
        // and no test needs a picture.
        const std::vector<kest::Ref<kest::Sprite>> icons(ids.size());
        // The vector holds pointers, so a later MakeConfig may move the pointers but never the
        // configurations. References returned earlier stay valid while a test makes more of them.
        configs.push_back(GalleryConfiguration::CreateFrom(ids, icons));
        configs.back()->CheckpointsPerLevel = checkpoints;
        configs.back()->HasBonusLevels = bonus;
        return *configs.back();
    }
    // The module as the template root makes it: created (loading the record), then configured.
    GalleryModule& Create(GalleryConfiguration* config = nullptr) {
        // Adding the component is what loads the record. Without a configuration the module stays
        // in the state between loading and configuring, which some tests examine.
        auto& module = rt.CreateObject("Gallery").AddComponent<GalleryModule>();
        if (config) module.SetConfiguration(config);
        return module;
    }
    // A record every level of `config` is passed in, so the module advances at random.
    static void StoreAllPassed(const GalleryConfiguration& config, int activeIndex) {
        // Entry i of `highscores` belongs to entry i of `passedLevels`, so both lists grow
        // together.
        GallerySaveData record;
        for (const auto& level : config.Levels()) {
            record.passedLevels.push_back(level.ID);
            record.highscores.push_back(50);
        }
        record.activeLevelIndex = activeIndex;
        // A static call, so the record can be on disk before any module exists. Call this before
        // Create, because a module already running does not take its state from the new file.
        GalleryModule::SaveSettingsInternal(record);
    }
    GallerySaveData SavedRecord() const {
        auto decoded = DecodeGallery(FileBytes(GalleryModule::SavePath()));
        EXPECT_TRUE(decoded.Ok()) << decoded.error;
        // A failed decode is recorded by the EXPECT above, and the caller then goes on with a
        // default record instead of reading an empty optional.
        return decoded.record.value_or(GallerySaveData{});
    }

    kest::Engine rt;
    std::vector<std::unique_ptr<GalleryConfiguration>> configs;
};

TEST_F(GalleryModuleTest, FirstStartActivatesTheFirstLevelAndWritesTheFile) {
    auto& gallery = Create();
    EXPECT_EQ(gallery.GetSaveData(), GallerySaveData{});
    EXPECT_EQ(gallery.ActiveLevelIndex(), 0);
    // Creating a module writes nothing; the file first appears when a configuration is installed.
    EXPECT_FALSE(std::filesystem::exists(GalleryModule::SavePath()));

    gallery.SetConfiguration(&MakeConfig(10));
    EXPECT_EQ(gallery.ActiveLevelIndex(), 0);
    EXPECT_EQ(gallery.ActiveLevel()->ID, "L0");
    const GallerySaveData saved = SavedRecord();
    EXPECT_EQ(saved.activeLevelID, "L0");
    EXPECT_EQ(saved.checkpoint, 0);
    EXPECT_FALSE(gallery.PlayingRandomLevels());
}

TEST_F(GalleryModuleTest, SequentialAdvanceWrapsAfterTheLastLevel) {
    auto& gallery = Create(&MakeConfig(3));
    gallery.SetActiveLevel("L2");
    // Read after SetActiveLevel, so the test measures the advance alone and does not depend on
    // whether choosing a level counts as playing one.
    const int played = gallery.TotalPlayedLevelCount();

    gallery.IncrementActiveLevel();
    EXPECT_EQ(gallery.ActiveLevelIndex(), 0);
    EXPECT_EQ(gallery.TotalPlayedLevelCount(), played + 1);
    EXPECT_EQ(SavedRecord().activeLevelID, "L0");
}

TEST_F(GalleryModuleTest, CheckpointCycleOverSixAdvances) {
    struct Case {
        int checkpointsPerLevel;
        std::vector<int> checkpoints;  // after each advance
        std::vector<int> stages;
    };
    // With 5 checkpoints per level the fifth advance goes from checkpoint 4 back to 0 and raises
    // the stage to 1. Values 1 and 0 behave alike: the checkpoint stays 0 and each advance raises
    // the stage.
    const Case cases[] = {
        {5, {1, 2, 3, 4, 0, 1}, {0, 0, 0, 0, 1, 1}},
        {1, {0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}},
        {0, {0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checkpointsPerLevel);
        // Without this the new module would load the stage and checkpoint that the previous case
        // saved.
        std::filesystem::remove(GalleryModule::SavePath());
        auto& gallery = Create(&MakeConfig(10, c.checkpointsPerLevel));
        for (size_t i = 0; i < c.checkpoints.size(); ++i) {
            gallery.IncrementActiveLevel();
            int stage = -1, checkpoint = -1;
            gallery.GetCurrentProgress(stage, checkpoint);
            EXPECT_EQ(checkpoint, c.checkpoints[i]) << "advance " << i;
            EXPECT_EQ(stage, c.stages[i]) << "advance " << i;
        }
    }
}

TEST_F(GalleryModuleTest, ProgressQueries) {
    auto& gallery = Create(&MakeConfig(10, 5));
    for (int i = 0; i < 9; ++i) gallery.IncrementActiveLevel();  // stage 1, checkpoint 4
    int stage = 0, checkpoint = 0, level = 0;
    gallery.GetNextProgress(stage, checkpoint);
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(checkpoint, 0);
    // The one-argument form folds both numbers into a single count: stage 1 and checkpoint 4 with
    // 5 per stage give 1 * 5 + 4 = 9. The next one is 2 * 5 + 0 = 10, which is not wrapped
    // although the ten levels have indices 0 to 9.
    gallery.GetCurrentProgress(level);
    EXPECT_EQ(level, 9);
    gallery.GetNextProgress(level);
    EXPECT_EQ(level, 10);
}

TEST_F(GalleryModuleTest, UnknownStoredLevelFallsBackToTheClampedIndex) {
    GallerySaveData record;
    record.activeLevelIndex = 12;
    record.activeLevelID = "retired-level";
    GalleryModule::SaveSettingsInternal(record);

    auto& gallery = Create(&MakeConfig(8));
    // The stored ID is not among L0 to L7, so the index decides: 12 is clamped to 7, the last of
    // eight levels. The ID in memory is then brought in line with that index.
    EXPECT_EQ(gallery.ActiveLevelIndex(), 7);
    EXPECT_EQ(gallery.GetSaveData().activeLevelID, "L7");
}

TEST_F(GalleryModuleTest, RandomModeNeverRepeatsTheActiveLevel) {
    GalleryConfiguration& config = MakeConfig(6);
    // Random advancement needs every level passed, and the record must be stored before Create
    // loads it.
    StoreAllPassed(config, 0);
    auto& gallery = Create(&config);
    ASSERT_TRUE(gallery.PlayingRandomLevels());

    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
        const int before = gallery.ActiveLevelIndex();
        gallery.IncrementActiveLevel();
        ASSERT_NE(gallery.ActiveLevelIndex(), before) << "advance " << i;
        // Inserted after the advance, so the starting index 0 counts only once the module has
        // returned to it. Six distinct values mean that each level was reached.
        seen.insert(gallery.ActiveLevelIndex());
    }
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(GalleryModuleTest, RandomModeWithBonusLevelsPicksBonusPositionsOnTheLastCheckpoint) {
    // Twenty levels in groups of five put the bonus levels at indices 4, 9, 14 and 19, the last
    // place of each group.
    GalleryConfiguration& config = MakeConfig(20, 5, true);
    StoreAllPassed(config, 0);
    auto& gallery = Create(&config);
    ASSERT_TRUE(gallery.PlayingRandomLevels());

    // The checkpoint runs through a cycle of five, so 100 advances meet the last checkpoint 20
    // times and both branches below are exercised.
    for (int i = 0; i < 100; ++i) {
        gallery.IncrementActiveLevel();
        int stage = 0, checkpoint = 0;
        gallery.GetCurrentProgress(stage, checkpoint);
        const int index = gallery.ActiveLevelIndex();
        if (checkpoint == 4) {
            EXPECT_EQ(index % 5, 4) << "advance " << i << " index " << index;
            EXPECT_TRUE(gallery.PlayingBonusLevel());
        } else {
            // The opposite also has to hold: a bonus position must not be drawn on an ordinary
            // checkpoint.
            EXPECT_NE(index % 5, 4) << "advance " << i << " index " << index;
        }
    }
}

TEST_F(GalleryModuleTest, RandomModeWithNoOtherLevelKeepsTheActiveOne) {
    GalleryConfiguration& config = MakeConfig(1);
    StoreAllPassed(config, 0);
    auto& gallery = Create(&config);
    ASSERT_TRUE(gallery.PlayingRandomLevels());

    gallery.IncrementActiveLevel();  // would never end if it redrew until the index changed
    EXPECT_EQ(gallery.ActiveLevelIndex(), 0);
    // The advance still counts as a played level even though the active one could not change.
    EXPECT_EQ(gallery.TotalPlayedLevelCount(), 1);
}

TEST_F(GalleryModuleTest, SubmitScoreRecordsPassesAndKeepsTheBest) {
    auto& gallery = Create(&MakeConfig(3));
    // -1 marks a level without a score, which keeps it apart from a real score of 0.
    EXPECT_EQ(gallery.GetHighscore("L1"), -1);

    gallery.SubmitScore("L1", 70);
    EXPECT_EQ(gallery.GetHighscore("L1"), 70);
    EXPECT_EQ(gallery.CompletedLevelCount(), 1);
    EXPECT_EQ(SavedRecord().passedLevels, std::vector<std::string>{"L1"});
    EXPECT_EQ(SavedRecord().highscores, std::vector<int32_t>{70});

    // A score that does not beat the stored one changes nothing and writes nothing.
    std::filesystem::remove(GalleryModule::SavePath());
    // The file has just been deleted, so any write would bring it back. An equal score (70) and a
    // lower one (40) are both tried, because only a strictly better score may replace the stored
    // one.
    gallery.SubmitScore("L1", 70);
    gallery.SubmitScore("L1", 40);
    EXPECT_FALSE(std::filesystem::exists(GalleryModule::SavePath()));
    EXPECT_EQ(gallery.GetHighscore("L1"), 70);

    // A better score replaces the entry in place, so the list still has one element, and the save
    // recreates the deleted file.
    gallery.SubmitScore("L1", 95);
    EXPECT_EQ(SavedRecord().highscores, std::vector<int32_t>{95});

    // Passing every level switches to random advancement.
    gallery.SubmitScore("L0", 10);
    // L1 and L0 are passed at this point, two of three; L2 completes the set. The order of passing
    // plays no part.
    EXPECT_FALSE(gallery.PlayingRandomLevels());
    gallery.SubmitScore("L2", 10);
    EXPECT_TRUE(gallery.PlayingRandomLevels());
}

TEST_F(GalleryModuleTest, UnlockAllLevelsTakesEffectAtTheNextStart) {
    auto& gallery = Create(&MakeConfig(4));
    // The saved record gets a score of 100 for each of the four levels, but this module keeps its
    // sequential mode.
    gallery.UnlockAllLevels();
    EXPECT_EQ(SavedRecord().highscores, std::vector<int32_t>(4, 100));
    EXPECT_FALSE(gallery.PlayingRandomLevels());

    // A second module stands in for the next start: it loads the file that the first one wrote and
    // so finds all levels passed.
    auto& next = Create(&MakeConfig(4));
    EXPECT_EQ(next.CompletedLevelCount(), 4);
    EXPECT_TRUE(next.PlayingRandomLevels());
}

TEST_F(GalleryModuleTest, ResetDeletesTheFileAndStartsFresh) {
    auto& gallery = Create(&MakeConfig(4));
    // Gives the module progress that differs from a default record, so the comparison after the
    // reset can tell the two apart.
    gallery.SetActiveLevel("L2");
    gallery.ResetSettings();
    EXPECT_FALSE(std::filesystem::exists(GalleryModule::SavePath()));
    EXPECT_EQ(gallery.GetSaveData(), GallerySaveData{});
}

TEST_F(GalleryModuleTest, DamagedFileIsLoggedKeptAsBadAndReplacedByAFreshRecord) {
    const std::vector<uint8_t> garbage{0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x42};
    ASSERT_TRUE(kest::WriteFileAtomic(GalleryModule::SavePath(), garbage));
    // Taken from the decoder itself, so the test checks that its message reaches the log without
    // fixing the wording. The assertion below makes sure these bytes really are refused.
    const std::string decodeError = DecodeGallery(garbage).error;
    ASSERT_FALSE(decodeError.empty());

    kest::LogCapture cap;
    // Left without a configuration, so no save follows the load and the state right after recovery
    // can be examined.
    auto& gallery = Create();
    EXPECT_TRUE(cap.Contains(kest::LogLevel::Error,
                             kest::Str("Could not load the level progress from \"", GalleryModule::SavePath().string(),
                                       "\": ", decodeError, "; starting from a fresh record")));
    EXPECT_EQ(cap.Count(kest::LogLevel::Error), 1u);
    EXPECT_EQ(gallery.GetSaveData(), GallerySaveData{});
    // The original bytes survive unchanged under the damaged-copy path, so nothing that was on
    // disk is lost by starting afresh.
    EXPECT_EQ(FileBytes(kest::DamagedCopyPath(GalleryModule::SavePath())), garbage);

    gallery.SetConfiguration(&MakeConfig(2));  // the first save
    EXPECT_EQ(SavedRecord().activeLevelID, "L0");
    // The first save writes a fresh record to the normal path and must leave the copy alone.
    EXPECT_EQ(FileBytes(kest::DamagedCopyPath(GalleryModule::SavePath())), garbage);
}

TEST_F(GalleryModuleTest, FailedSaveKeepsThePreviousFileWhole) {
    for (const SaveFault& fault : SaveFaults()) {
        SCOPED_TRACE(fault.name);
        // The previous round ends with L3 saved. Deleting the file makes this round start at L0,
        // so that choosing L3 is a real change.
        std::filesystem::remove(GalleryModule::SavePath());
        auto& gallery = Create(&MakeConfig(5));
        // Create has already saved once while installing the configuration, so there is a previous
        // file to protect. The assertion below keeps the later comparison from passing on two
        // empty vectors.
        const std::vector<uint8_t> before = FileBytes(GalleryModule::SavePath());
        ASSERT_FALSE(before.empty());

        kest::LogCapture cap;
        // The action runs inside the fault, so only the save made by SetActiveLevel is hit; the
        // SaveSettings call further down runs after the fault has returned.
        fault.run(rt.DataDir(), [&] { gallery.SetActiveLevel("L3"); });
        EXPECT_TRUE(cap.ContainsFragment(kest::LogLevel::Error, "Could not save the level progress: "));
        EXPECT_TRUE(cap.ContainsFragment(kest::LogLevel::Error, "; the previous file is kept"));
        EXPECT_EQ(FileBytes(GalleryModule::SavePath()), before);

        // The change stayed in memory and goes out with the next save that works.
        EXPECT_EQ(gallery.ActiveLevelIndex(), 3);
        gallery.SaveSettings();
        EXPECT_EQ(SavedRecord().activeLevelID, "L3");
    }
}

TEST_F(GalleryModuleTest, UnusableConfigurationsAreRefusedAndThePreviousOneStays) {
    struct Case {
        int levels, checkpoints;
        bool bonus;
        const char* problem;
    };
    // Each row breaks one rule: no levels at all; 1 checkpoint where bonus levels need 2; and 3
    // levels where a single group needs 5.
    const Case cases[] = {
        {0, 0, false, "m_levels holds no level"},
        {4, 1, true, "HasBonusLevels is set but CheckpointsPerLevel is 1; bonus levels need at least 2 checkpoints "
                     "per level"},
        {3, 5, true, "HasBonusLevels is set but m_levels holds 3 levels, fewer than one group of "
                     "CheckpointsPerLevel (5)"},
    };
    auto& gallery = Create(&MakeConfig(6));
    // The six-level configuration is remembered by pointer, so the loop can tell that the very
    // same object stays installed after each refusal.
    GalleryConfiguration* installed = gallery.Configuration();
    for (const Case& c : cases) {
        kest::LogCapture cap;
        gallery.SetConfiguration(&MakeConfig(c.levels, c.checkpoints, c.bonus));
        EXPECT_TRUE(cap.Contains(kest::LogLevel::Error,
                                 kest::Str("GalleryConfiguration \"(made in code)\" was not installed: ", c.problem)))
            << c.problem;
        EXPECT_EQ(gallery.Configuration(), installed);
        EXPECT_EQ(gallery.NumberOfLevels(), 6);
    }
}

// With a game's level naming installed, a configured level without its level template is refused by
// ID; the check asks the store whether the file exists and loads no level.
TEST_F(GalleryModuleTest, LevelWithoutItsTemplateIsRefusedNamingTheID) {
    struct Naming {
        Naming() {
            GalleryModule::LevelResourceName = [](int position) { return "level-" + std::to_string(position + 1); };
        }
        ~Naming() { GalleryModule::LevelResourceName = nullptr; }
    } naming;
    // The shipped assets hold level-1 to level-10.
    auto& gallery = Create(&MakeConfig(10));
    ASSERT_EQ(gallery.NumberOfLevels(), 10);
    GalleryConfiguration* installed = gallery.Configuration();
    const size_t loaded = rt.Resources().LoadedCount();

    kest::LogCapture cap;
    gallery.SetConfiguration(&MakeConfig(12));
    EXPECT_TRUE(cap.Contains(kest::LogLevel::Error,
                             "GalleryConfiguration \"(made in code)\" was not installed: "
                             "m_levels holds 12 entries, but there is no level template \"level-11\" "
                             "for the entry at position 10 (level templates are taken by "
                             "position, not by the entry's ID \"L10\")"));
    // The host ends a run whose configuration cannot be installed.
    EXPECT_NE(kest::FirstContentRefusal().find("level-11"), std::string::npos);
    EXPECT_EQ(cap.Count(kest::LogLevel::Error), 1u);
    EXPECT_EQ(gallery.Configuration(), installed);
    EXPECT_EQ(rt.Resources().LoadedCount(), loaded);
}

TEST_F(GalleryModuleTest, AdvancingWithoutAConfigurationIsRefused) {
    auto& gallery = Create();
    kest::LogCapture cap;
    gallery.IncrementActiveLevel();
    gallery.UnlockAllLevels();
    EXPECT_TRUE(cap.Contains(kest::LogLevel::Error, "Call SetConfiguration before IncrementActiveLevel!"));
    EXPECT_TRUE(cap.Contains(kest::LogLevel::Error, "Call SetConfiguration before UnlockAllLevels!"));
    // Refused calls must not save either, or a module without levels would create a file.
    EXPECT_FALSE(std::filesystem::exists(GalleryModule::SavePath()));
}

}  // namespace

namespace {

TEST_F(GalleryModuleTest, ValuesAtTheLimitsAreClampedOnLoadAndCountsSaturate) {
    GallerySaveData record;
    record.stage = std::numeric_limits<int32_t>::max();
    record.checkpoint = std::numeric_limits<int32_t>::max();
    record.totalPlayedLevelCount = std::numeric_limits<int32_t>::max();
    // Saving accepts these values as they are; the limits are applied when the record is loaded,
    // which is why the warning is expected from Create.
    ASSERT_TRUE(GalleryModule::SaveSettingsInternal(record));
    kest::LogCapture cap;
    auto& gallery = Create(&MakeConfig(4, 2));
    EXPECT_TRUE(cap.ContainsFragment(kest::LogLevel::Warning, "totalPlayedLevelCount = 2147483647"));
    EXPECT_EQ(gallery.TotalPlayedLevelCount(), kMaxPlayedLevelCount);
    // The count already stands at its maximum, so further advances must leave it there, in memory
    // and in the file.
    for (int i = 0; i < 3; ++i) gallery.IncrementActiveLevel();
    EXPECT_EQ(gallery.TotalPlayedLevelCount(), kMaxPlayedLevelCount);
    EXPECT_EQ(SavedRecord().totalPlayedLevelCount, kMaxPlayedLevelCount);
    int stage = 0, checkpoint = 0, level = 0;
    gallery.GetNextProgress(stage, checkpoint);
    gallery.GetNextProgress(level);
    // The single count is the stage times 2 checkpoints plus the checkpoint, so a stage too close
    // to the int32 maximum would overflow. The stage limit has to leave room for that, and for the
    // step to the next level.
    EXPECT_GE(stage, 0);
    EXPECT_GT(level, 0);
    EXPECT_LE(SavedRecord().stage, kMaxStage);
}

}  // namespace

namespace {

// Which cells of a five-level gallery are playable, and what they show, for stored scores.
TEST_F(GalleryModuleTest, CellScoreFollowsThePlayableRule) {
    struct Case {
        std::vector<std::pair<std::string, int>> scores;
        std::vector<int> expected;  // CellScore of L0 .. L4; -1 locked
    };
    // 0 means playable but not yet scored. In the last case L3 opens itself and L4, while L1 and
    // L2 stay locked because neither they nor the level before them has a score.
    const Case cases[] = {
        {{}, {0, -1, -1, -1, -1}},                             // fresh record: only the first level
        {{{"L0", 40}, {"L1", 90}}, {40, 90, 0, -1, -1}},       // the level after a scored one
        {{{"L3", 75}}, {0, -1, -1, 75, 0}},                    // its own score, and the next one
    };
    for (const Case& c : cases) {
        std::filesystem::remove(GalleryModule::SavePath());
        auto& gallery = Create(&MakeConfig(5));
        for (const auto& [id, score] : c.scores) gallery.SubmitScore(id, score);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(gallery.CellScore(i), c.expected[static_cast<size_t>(i)]) << "L" << i;
        // Index 5 is the first one past L4; it reads as locked instead of being an error.
        EXPECT_EQ(gallery.CellScore(5), -1);  // outside the list
    }
}

}  // namespace
