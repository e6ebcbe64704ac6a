// What the first level teaches without the README: the throw tutorial on a fresh profile until the
// first throw and never again, and the level-end menus' line that says what decided the level with
// both shares.
#include <gtest/gtest.h>

#include <cstdio>

#include "WholeGame.h"
#include "games/paint/Level.h"
#include "games/paint/ThrowTutorial.h"
#include "kit/screen/ScreenUtilities.h"
#include "root/GameManager.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UIEventSystem.h"
#include "ui/UIModule.h"

using namespace kest;
using KestTemplateNamespace::UIElementType;
using KestTemplateNamespace::UIModule;

namespace {

void StartLevel(Engine& rt) {
    GameManager::Instance()->levelFlow = LevelFlowMode::Plain;
    rt.Step();
    test::TapCentre(rt, KestTemplate::UI->startLevelButton->GetRectTransform(), 0);
}

// A pull straight down the screen from its middle, a fifth of its height, and the release.
void Throw(Engine& rt) {
    UIEventSystem& events = *UIEventSystem::Current();
    const Vec2 from{rt.screen.width * 0.5f, rt.screen.height * 0.55f};
    const Vec2 to = from - Vec2(0, rt.screen.height * 0.2f);
    events.Feed({0, from, true, true, false});
    rt.Step();
    for (int i = 1; i <= 12; ++i) {
        events.Feed({0, glm::mix(from, to, i / 12.0f), false, true, false});
        rt.Step();
    }
    events.Feed({0, to, false, false, true});
    rt.Step();
}

const ThrowTutorial* SceneTutorial(Engine& rt) {
    return rt.FindComponent<ThrowTutorial>();
}

TEST(FirstLevelTeaching, TheThrowTutorialShowsOnAFreshProfileUntilTheFirstThrowAndNeverAgain) {
    Engine rt;
    ASSERT_NO_FATAL_FAILURE(test::BootWholeGame(rt));
    UIModule& ui = *KestTemplate::UI;
    StartLevel(rt);
    rt.RunFrames(60 * 6);  // a new player looking, not touching
    ASSERT_NE(SceneTutorial(rt), nullptr);
    EXPECT_TRUE(SceneTutorial(rt)->Showing());
    EXPECT_TRUE(ui.IsVisible(UIElementType::SwipeTutorial));
    EXPECT_TRUE(SceneTutorial(rt)->finger->GetSceneObject().ActiveInHierarchy());
    EXPECT_EQ(rt.Preferences().GetInt("TUTORIAL_THROW", 0), 1);

    Throw(rt);
    rt.RunFrames(30);
    EXPECT_FALSE(SceneTutorial(rt)->Showing());
    EXPECT_FALSE(ui.IsVisible(UIElementType::SwipeTutorial));
    EXPECT_FALSE(SceneTutorial(rt)->finger->GetSceneObject().ActiveInHierarchy());

    // The same level once more (a restart reloads the scene): no tutorial.
    ASSERT_TRUE(ui.RestartLevelButtonClicked && ui.RestartLevelButtonClicked());
    rt.RunFrames(60);
    StartLevel(rt);
    rt.RunFrames(60 * 3);
    ASSERT_NE(SceneTutorial(rt), nullptr);
    EXPECT_FALSE(SceneTutorial(rt)->Showing());
    EXPECT_FALSE(ui.IsVisible(UIElementType::SwipeTutorial));
}

TEST(FirstLevelTeaching, TheLevelEndLineNamesTheWinnerAndBothShares) {
    struct Case {
        bool playerWon;
        float player, ai;
        const char* line;
    };
    const Case cases[] = {
        {false, 0.14f, 0.86f, "The computer covered 85% first: 86% to 14%"},
        {true, 0.852f, 0.148f, "You covered 85% first: 85% to 15%"},
        // Bars clamped at the ends still add up.
        {false, 0.0f, 1.0f, "The computer covered 85% first: 100% to 0%"},
    };
    for (const Case& c : cases) EXPECT_EQ(Level::LevelEndLine(c.playerWon, c.player, c.ai), c.line);
}

TEST(FirstLevelTeaching, TheFailedMenuSaysTheComputerCoveredItsShareFirst) {
    Engine rt;
    ASSERT_NO_FATAL_FAILURE(test::BootWholeGame(rt));
    UIModule& ui = *KestTemplate::UI;
    StartLevel(rt);
    // Nobody touches the screen: the computer wins level 1 on its own.
    for (int frame = 0; frame < 60 * 240 && !ui.IsVisible(UIElementType::LevelFailedMenu); ++frame) rt.Step();
    ASSERT_TRUE(ui.IsVisible(UIElementType::LevelFailedMenu));
    const std::string line(ui.LevelEndDetailLabel());
    int winner = -1, loser = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "The computer covered 85%% first: %d%% to %d%%", &winner, &loser), 2)
        << line;
    EXPECT_GE(winner, 85) << line;
    EXPECT_EQ(winner + loser, 100) << line;
    // Every level-end panel carries the line: the completed menu and both failed variants.
    ASSERT_EQ(ui.levelEndDetailTexts.size(), 3u);
    for (const Ref<Text>& label : ui.levelEndDetailTexts) {
        ASSERT_TRUE(label);
        EXPECT_EQ(label->GetText(), line);
    }
}

}  // namespace
