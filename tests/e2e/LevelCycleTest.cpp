// One whole level cycle of the shipped game with the game scene's plain level flow (its default), headless:
// the template root and scene 0 load, the main menu shows, a tap on start starts the level, a completion
// shows the completed menu one second later, and one second after that the scene fades, reloads with
// the next level and the main menu is back. (The rewarding flow is LevelEndPanelsTest's.)
#include <gtest/gtest.h>

#include <algorithm>

#include "WholeGame.h"
#include "gallery/GalleryModule.h"
#include "games/paint/GameTypes.h"
#include "root/GameManager.h"
#include "root/KestTemplate.h"
#include "root/TemplateTypes.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "runtime/services/AnalyticsService.h"
#include "runtime/ui/UIEventSystem.h"
#include "ui/UIModule.h"
#include "ui/UITypes.h"

using namespace kest;
using namespace KestTemplateNamespace;

namespace {

bool Logged(Runtime& rt, const std::string& id) {
    const auto& recent = AnalyticsService::For(rt).Recent();
    return std::any_of(recent.begin(), recent.end(), [&](const AnalyticsRecord& r) { return r.id == id; });
}

TEST(LevelCycle, StartCompleteAndTheNextLevelsMainMenu) {
    Engine rt;
    ASSERT_NO_FATAL_FAILURE(test::BootWholeGame(rt));
    ASSERT_TRUE(KestTemplate::UI);  // placed by the shipped root template
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(GameManager::Instance()->levelFlow, LevelFlowMode::Plain) << "the shipped scene's default";
    rt.Step();

    UIModule& ui = *KestTemplate::UI;
    GalleryModule& gallery = *KestTemplate::Gallery;
    const int played = gallery.TotalPlayedLevelCount();
    ASSERT_EQ(played, 0);  // a fresh data folder
    EXPECT_TRUE(ui.IsVisible(UIElementType::MainMenu));

    test::TapCentre(rt, ui.startLevelButton->GetRectTransform(), 0);
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_TRUE(GameManager::Instance()->IsGamePlaying());
    EXPECT_TRUE(ui.IsVisible(UIElementType::TopCurrentLevelText));
    EXPECT_EQ(ui.TopCurrentLevelLabel(), "LEVEL 1");

    const Ref<GameManager> first(GameManager::Instance());
    first->CompleteLevel(1);  // as the paint game reports a winner
    rt.RunFrames(55);
    EXPECT_FALSE(ui.IsVisible(UIElementType::LevelCompletedMenu));
    rt.RunFrames(10);
    EXPECT_TRUE(ui.IsVisible(UIElementType::LevelCompletedMenu));
    rt.RunFrames(50);
    EXPECT_EQ(gallery.TotalPlayedLevelCount(), played);
    rt.RunFrames(15);  // one second after the menu: the next level is asked for
    EXPECT_EQ(gallery.TotalPlayedLevelCount(), played + 1);
    rt.RunFrames(40);  // the fade out, the reload and the fade in
    EXPECT_FALSE(first);
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_FALSE(GameManager::Instance()->IsGamePlaying());
    EXPECT_TRUE(ui.IsVisible(UIElementType::MainMenu));
    EXPECT_FALSE(ui.IsVisible(UIElementType::LevelCompletedMenu));
    EXPECT_TRUE(ui.startLevelButton->interactable);
    EXPECT_TRUE(Logged(rt, "LEVEL_1_STARTED"));
    EXPECT_TRUE(Logged(rt, "LEVEL_1_COMPLETED"));
}

}  // namespace
