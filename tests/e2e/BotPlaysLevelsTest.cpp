// Whole game, headless: the bot plays three levels through the real menus (tap to play, the level, the
// level-end menu, the next level or a restart), and the run's report, the gallery's save file and
// the analytics log agree on what happened; won levels leave their coins in the shop's save file and
// their best scores in the gallery's.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/CommandLine.h"
#include "app/Host.h"
#include "persistence/SaveCodec.h"
#include "runtime/storage/FileIo.h"

namespace {

int Occurrences(const std::string& text, const std::string& fragment) {
    int n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(BotPlaysLevels, ThreeLevelsThroughTheMenusAreSavedAndLogged) {
    TempDir data;
    kest::AppOptions o;
    o.headless = true;
    o.bot = true;
    o.levels = 3;
    o.dataDir = data.path;
    testing::internal::CaptureStdout();
    const int code = kest::RunHeadless(o);
    const std::string report = testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, 0) << report;

    // One line per level, in order.
    EXPECT_EQ(Occurrences(report, "level "), 3) << report;
    const int won = Occurrences(report, ": player won");
    const int lost = Occurrences(report, ": computer won");
    EXPECT_EQ(won + lost, 3) << report;
    EXPECT_NE(report.find("level 1: "), std::string::npos) << report;

    // Completed levels advanced the gallery; restarts kept the level.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(std::filesystem::exists(data.path / "levels.dat"));
    std::ifstream file(data.path / "levels.dat", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), {});
    const auto gallery = KestTemplateNamespace::DecodeGallery(bytes);
    ASSERT_TRUE(gallery.Ok());
    EXPECT_EQ(gallery.record->totalPlayedLevelCount, won);
    EXPECT_EQ(gallery.record->activeLevelIndex, won);

    // Each won level is passed with its best score: the player's bar in percent, at the finish mark or past it.
    ASSERT_EQ(gallery.record->passedLevels.size(), static_cast<size_t>(won));
    ASSERT_EQ(gallery.record->highscores.size(), static_cast<size_t>(won));
    for (int i = 0; i < won; ++i) {
        EXPECT_EQ(gallery.record->passedLevels[static_cast<size_t>(i)], "level-" + std::to_string(i + 1));
        EXPECT_GE(gallery.record->highscores[static_cast<size_t>(i)], 85);
        EXPECT_LE(gallery.record->highscores[static_cast<size_t>(i)], 100);
    }

    // Each won level granted 50 to 149 coins, saved in the shop's file; a lost one granted none.
    ASSERT_TRUE(std::filesystem::exists(data.path / "configuration.dat"));
    std::ifstream shopFile(data.path / "configuration.dat", std::ios::binary);
    const std::vector<uint8_t> shopBytes{std::istreambuf_iterator<char>(shopFile), {}};
    const auto shop = KestTemplateNamespace::DecodeShop(shopBytes);
    ASSERT_TRUE(shop.Ok());
    EXPECT_GE(shop.record->coins, 50 * won);
    EXPECT_LE(shop.record->coins, 149 * won);

    // Every decided level has its progression event.
    const std::string log = ReadText(data.path / "analytics.jsonl");
    EXPECT_EQ(Occurrences(log, "\"status\":\"Complete\""), won) << log;
    EXPECT_EQ(Occurrences(log, "\"status\":\"Fail\""), lost) << log;
    EXPECT_GE(Occurrences(log, "\"status\":\"Start\""), 3) << log;
    EXPECT_NE(log.find("LEVEL_1_STARTED"), std::string::npos);
}
