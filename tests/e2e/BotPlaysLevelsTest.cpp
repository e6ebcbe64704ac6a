// Whole game, headless: the bot plays three levels of the rewarding flow through the real menus (tap to
// play, the level, the level-end menu, the next level or a restart), and the run's report, the
// gallery's save file and the analytics log agree on what happened; won levels leave their coins in the
// shop's save file and their best scores in the gallery's. And eleven won levels of the plain flow (the
// shipped default): the levels follow the gallery's list and wrap to level 1, no panel shows, and a
// win grants neither coins nor a score.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/CommandLine.h"
#include "app/Host.h"
#include "gallery/GalleryModule.h"
#include "games/paint/LevelRunMonitor.h"
#include "games/paint/PaintBot.h"
#include "persistence/SaveCodec.h"
#include "root/GameManager.h"
#include "root/KestTemplate.h"
#include "runtime/storage/FileIo.h"
#include "shop/ShopModule.h"
#include "ui/UIModule.h"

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
    o.flow = "rewards";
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

    // Each won level is passed with its best score: the player's share of the floor in percent (its
    // pixel count over the floor's; LevelRewardTest checks the figure).
    ASSERT_EQ(gallery.record->passedLevels.size(), static_cast<size_t>(won));
    ASSERT_EQ(gallery.record->highscores.size(), static_cast<size_t>(won));
    for (int i = 0; i < won; ++i) {
        EXPECT_EQ(gallery.record->passedLevels[static_cast<size_t>(i)], "level-" + std::to_string(i + 1));
        EXPECT_GE(gallery.record->highscores[static_cast<size_t>(i)], 1);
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

// The plain flow, as shipped: the bot wins eleven levels; a lost level is played again. The won levels
// are 1 to 10 in the gallery's order and then level 1 again; the completed menu moves on by itself
// (no tap on a next button), no panel is ever shown, and the coins and passed levels stay as they were.
TEST(BotPlaysLevels, ElevenWinsOfThePlainFlowFollowTheListAndWrap) {
    using KestTemplateNamespace::UIElementType;
    TempDir data;
    kest::AppOptions o;
    o.headless = true;
    o.dataDir = data.path;
    kest::HostBackends backends;
    backends.systems.input = PaintBot::MakeSource(o.seed, 1.0f);
    int exitCode = 0;
    auto rt = kest::BootRuntime(o, std::move(backends), exitCode);
    ASSERT_TRUE(rt) << exitCode;
    ASSERT_NE(GameManager::Instance(), nullptr);
    ASSERT_EQ(GameManager::Instance()->levelFlow, LevelFlowMode::Plain);
    auto& ui = *KestTemplate::UI;
    std::vector<UIElementType> panels;
    int completedMenus = 0;
    const int listener = ui.OnUIElementShown.AddListener([&](UIElementType type) {
        if (type == UIElementType::NextUnlockPanel || type == UIElementType::BonusLevelRewardMenu)
            panels.push_back(type);
        if (type == UIElementType::LevelCompletedMenu) ++completedMenus;
    });
    const int64_t coins = KestTemplate::Shop->Coins();

    LevelRunMonitor monitor;
    std::vector<int> won;
    int expected = 1;  // the level the next result must be of
    constexpr int kMaxFrames = 60 * 60 * 30;
    for (int frame = 0; won.size() < 11 && frame < kMaxFrames; ++frame) {
        const size_t before = monitor.Results().size();
        rt->Step();
        monitor.Poll();
        for (size_t i = before; i < monitor.Results().size(); ++i) {
            const LevelResult& r = monitor.Results()[i];
            EXPECT_EQ(r.levelNumber, expected) << r.Describe();
            if (!r.playerWon) continue;
            won.push_back(r.levelNumber);
            expected = r.levelNumber % 10 + 1;
        }
    }
    ASSERT_EQ(won, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}));
    rt->RunFrames(60 * 3);  // the last completed menu moves on to level 2 by itself
    ui.OnUIElementShown.RemoveListener(listener);

    EXPECT_EQ(completedMenus, 11);
    EXPECT_TRUE(panels.empty()) << panels.size() << " panel(s) shown";
    EXPECT_EQ(KestTemplate::Shop->Coins(), coins);
    const auto& record = KestTemplate::Gallery->GetSaveData();
    EXPECT_TRUE(record.passedLevels.empty());
    EXPECT_EQ(record.totalPlayedLevelCount, 11);
    EXPECT_EQ(record.activeLevelIndex, 1);
}
