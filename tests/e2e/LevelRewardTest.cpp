// The shipped game, headless, in the rewarding flow: the first finish the level flow takes, when it is
// the player's, grants the coin burst (50 to 149 coins, saved) and submits the player's share of the
// floor as the level's best score; a loss, a finish before the start and the repeated reports of the
// same finish grant nothing more. The plain flow grants nothing for the same win.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "WholeGame.h"
#include "gallery/GalleryModule.h"
#include "games/paint/GameTypes.h"
#include "games/paint/Level.h"
#include "games/paint/PaintArea.h"
#include "root/GameManager.h"
#include "root/KestTemplate.h"
#include "root/TemplateTypes.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "shop/ShopModule.h"

using namespace kest;
using namespace KestTemplateNamespace;

TEST(LevelReward, OnlyTheFirstWinOfALevelPays) {
    struct Case {
        const char* name;
        bool start;                  // the level flow started the level
        std::vector<bool> finishes;  // what the level reports, in order
        bool paid;
        LevelFlowMode flow = LevelFlowMode::Rewards;
    };
    const Case cases[] = {
        {"Win", true, {true}, true},
        {"WinReportedOnManyFrames", true, {true, true, true, true}, true},
        {"Loss", true, {false, false}, false},
        {"LossThenWin", true, {false, true}, false},
        {"BeforeTheStart", false, {true}, false},
        {"WinInThePlainFlow", true, {true}, false, LevelFlowMode::Plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine rt;  // a fresh data folder
        ASSERT_NO_FATAL_FAILURE(test::BootWholeGame(rt, c.flow));
        rt.Step();
        ASSERT_TRUE(Level::instance);
        ShopModule& shop = *KestTemplate::Shop;
        GalleryModule& gallery = *KestTemplate::Gallery;
        ASSERT_EQ(shop.Coins(), 0);

        if (c.start) GameManager::Instance()->StartLevel();
        Level& level = *Level::instance.Get();
        for (const bool won : c.finishes) level.finishEvent.Invoke(won);

        if (c.paid) {
            EXPECT_GE(shop.Coins(), 50);
            EXPECT_LE(shop.Coins(), 149);
            EXPECT_EQ(ShopModule::LoadSettingsInternal().coins, shop.Coins());  // saved
            // The player's share of the whole floor, not the bar (which reads 0.5 on this fresh floor).
            const PaintArea& area = *level.area.Get();
            const int share = static_cast<int>(
                std::lround(100.0 * area.playerPixelCount() / static_cast<double>(area.totalPixelCount())));
            EXPECT_EQ(gallery.GetHighscore("level-1"), share);
            EXPECT_LT(share, 50);
            EXPECT_EQ(GalleryModule::LoadSettingsInternal().passedLevels,
                      std::vector<std::string>{"level-1"});
        } else {
            EXPECT_EQ(shop.Coins(), 0);
            EXPECT_EQ(gallery.GetHighscore("level-1"), -1);
        }
    }
}
