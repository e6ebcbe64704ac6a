// The gallery menu of the shipped game, headless and through pointer events: the main menu's LEVELS
// button opens it, the cells show the stored scores and locks, the cells are built once and refreshed
// by a new score, a locked level is refused, and in the rewarding flow the play button starts the
// chosen level through a scene fade without the main menu's tap, while in the plain flow (no play
// hook) it does nothing for an unlocked level. A hook that answers false is refused; a gallery
// without a configuration goes back to the main menu.
#include <gtest/gtest.h>

#include "WholeGame.h"
#include "gallery/GalleryItem.h"
#include "gallery/GalleryModule.h"
#include "games/paint/GameTypes.h"
#include "root/GameManager.h"
#include "root/KestTemplate.h"
#include "root/TemplateTypes.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "runtime/render/Texture.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/GridLayout.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UIEventSystem.h"
#include "ui/UIModule.h"
#include "ui/UITypes.h"

using namespace kest;
using namespace KestTemplateNamespace;

namespace {

class GalleryMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::BootWholeGame(rt, flow));
        rt.Step();
        ASSERT_TRUE(KestTemplate::UI && KestTemplate::Gallery);
    }

    // A press and a release at the centre of `rect`, a frame each, then a few frames of the menus'
    // fades.
    void Tap(const RectTransform& rect, int framesAfter = 30) { test::TapCentre(rt, rect, framesAfter); }
    void Tap(const Component& c, int framesAfter = 30) { test::TapCentre(rt, c, framesAfter); }

    std::string CellText(int index) { return gallery().Item(index)->highscoreText->text; }
    bool Locked(int index) { return gallery().Item(index)->lockIcon->ActiveSelf(); }

    UIModule& ui() { return *KestTemplate::UI; }
    GalleryModule& gallery() { return *KestTemplate::Gallery; }

    std::optional<LevelFlowMode> flow;  // none: the scene's own, the plain flow
    Engine rt;
};

class GalleryMenuRewardsTest : public GalleryMenuTest {
protected:
    GalleryMenuRewardsTest() { flow = LevelFlowMode::Rewards; }
};

TEST_F(GalleryMenuRewardsTest, OpensWithScoresAndLocksAndPlaysTheChosenLevel) {
    gallery().SubmitScore("level-1", 85);
    gallery().SubmitScore("level-2", 100);
    Tap(*ui().galleryButton);
    ASSERT_TRUE(ui().IsVisible(UIElementType::GalleryMenu));
    EXPECT_FALSE(ui().IsVisible(UIElementType::MainMenu));

    ASSERT_NE(gallery().Item(9), nullptr);
    EXPECT_EQ(CellText(0), "Score: 85%");
    EXPECT_EQ(CellText(1), "Score: 100%");
    EXPECT_EQ(CellText(2), "Score: 0%");
    EXPECT_FALSE(Locked(2));
    EXPECT_EQ(CellText(3), "Score: -");
    EXPECT_TRUE(Locked(3));
    // The active level (the first, on a fresh record) is coloured and selected.
    EXPECT_EQ(gallery().SelectedItem(), gallery().Item(0));
    EXPECT_EQ(gallery().Item(0)->Background()->color, gallery().activeItemBackgroundColor);
    EXPECT_EQ(gallery().Item(1)->Background()->color, (Color{1, 1, 1, 1}));

    // A locked level is selected but refused: the menu stays and no level starts.
    Tap(*gallery().Item(3));
    EXPECT_EQ(gallery().SelectedItem(), gallery().Item(3));
    Tap(*gallery().playButton);
    EXPECT_TRUE(ui().IsVisible(UIElementType::GalleryMenu));
    EXPECT_EQ(gallery().ActiveLevelIndex(), 0);
    EXPECT_FALSE(GameManager::Instance()->IsGamePlaying());

    // The third level is playable: play makes it active, the scene fades and reloads, and the new
    // scene's controller starts it at once.
    Tap(*gallery().Item(2));
    const Ref<GameManager> before(GameManager::Instance());
    Tap(*gallery().playButton, 90);
    EXPECT_FALSE(before);
    EXPECT_EQ(gallery().ActiveLevelIndex(), 2);
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_TRUE(GameManager::Instance()->IsGamePlaying());
    EXPECT_FALSE(ui().IsVisible(UIElementType::GalleryMenu));
    EXPECT_FALSE(ui().IsVisible(UIElementType::MainMenu));
}

// No play hook in the plain flow: an unlocked level's play tap changes nothing and is not refused.
TEST_F(GalleryMenuTest, ThePlainFlowsPlayButtonDoesNothingForAnUnlockedLevel) {
    EXPECT_FALSE(gallery().OnGalleryPlayButtonClicked) << "the plain flow installs no play hook";
    gallery().SubmitScore("level-1", 85);
    Tap(*ui().galleryButton);
    Tap(*gallery().Item(1));
    const Ref<GameManager> before(GameManager::Instance());
    LogCapture log;
    Tap(*gallery().playButton, 90);
    EXPECT_TRUE(before) << "no scene reload";
    EXPECT_FALSE(before->IsGamePlaying());
    EXPECT_TRUE(ui().IsVisible(UIElementType::GalleryMenu));
    EXPECT_EQ(gallery().ActiveLevelIndex(), 0);
    EXPECT_TRUE(gallery().playButton->interactable) << "not taken as a play";
    EXPECT_FALSE(log.ContainsFragment(LogLevel::Info, "Haptic: warning")) << "not refused either";
}

// A hook that refuses the level: the refusal's warning, and the menu and buttons stay as they were.
TEST_F(GalleryMenuTest, APlayHookAnsweringFalseIsRefused) {
    int asked = 0;
    gallery().OnGalleryPlayButtonClicked = [&](const GalleryConfiguration::LevelHolder& level) {
        ++asked;
        EXPECT_EQ(level.ID, "level-1");
        return false;
    };
    Tap(*ui().galleryButton);
    LogCapture log;
    Tap(*gallery().playButton);
    gallery().OnGalleryPlayButtonClicked = nullptr;
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(log.ContainsFragment(LogLevel::Info, "Haptic: warning"));
    EXPECT_TRUE(gallery().playButton->interactable);
    EXPECT_TRUE(gallery().closeButton->interactable);
    EXPECT_TRUE(ui().IsVisible(UIElementType::GalleryMenu));
}

// A gallery module opened before any configuration: the error, and the main menu instead.
TEST_F(GalleryMenuTest, OpeningWithoutAConfigurationReturnsToTheMainMenu) {
    auto& bare = rt.CreateObject("Bare gallery").AddComponent<GalleryModule>();
    ui().Hide(UIElementType::MainMenu, 0, 0);
    ui().Show(UIElementType::GalleryMenu, 0, 0, 0);  // the real gallery's hook builds its menu
    LogCapture log;
    bare.OnGalleryOpening();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Call SetConfiguration before displaying the Gallery!"));
    EXPECT_FALSE(ui().IsVisible(UIElementType::GalleryMenu));
    EXPECT_TRUE(ui().IsVisible(UIElementType::MainMenu));
}

// The grid's cells and the selection frame are the authored width wide and as tall as the first
// level's picture is in proportion.
TEST_F(GalleryMenuTest, CellsAndTheFrameTakeTheFirstPicturesProportions) {
    Sprite tall(Ref<Texture>(), Rect{0, 0, 100, 150});
    const std::vector<std::string> ids{"level-1", "level-2"};
    const std::vector<Ref<Sprite>> icons{Ref<Sprite>(&tall), Ref<Sprite>(&tall)};
    const auto config = GalleryConfiguration::CreateFrom(ids, icons);
    gallery().SetConfiguration(config.get());
    ASSERT_FLOAT_EQ(gallery().ItemAspectRatio(), 1.5f);
    Tap(*ui().galleryButton);
    ASSERT_TRUE(ui().IsVisible(UIElementType::GalleryMenu));
    const Vec2 cell(gallery().itemWidth, gallery().itemWidth * 1.5f);
    EXPECT_EQ(gallery().itemsHolder->cellSize, cell);
    EXPECT_EQ(gallery().selectedItemHighlight->sizeDelta, cell);
    EXPECT_EQ(RectTransform::Of(gallery().Item(1)->GetSceneObject())->Size(), cell);
}

TEST_F(GalleryMenuTest, CellsAreBuiltOnceAndRefreshedByANewScore) {
    Tap(*ui().galleryButton);
    ASSERT_NE(gallery().Item(0), nullptr);
    const Ref<GalleryItem> first(gallery().Item(0));
    EXPECT_EQ(CellText(0), "Score: 0%");
    EXPECT_TRUE(Locked(1));

    Tap(*gallery().closeButton);
    EXPECT_TRUE(ui().IsVisible(UIElementType::MainMenu));
    gallery().SubmitScore("level-1", 70);  // as a won level does
    EXPECT_EQ(CellText(0), "Score: 70%");
    EXPECT_EQ(CellText(1), "Score: 0%");
    EXPECT_FALSE(Locked(1));

    Tap(*ui().galleryButton);
    ASSERT_TRUE(ui().IsVisible(UIElementType::GalleryMenu));
    EXPECT_EQ(gallery().Item(0), first.Get());  // the same cell, not a new copy
    EXPECT_EQ(CellText(0), "Score: 70%");
}

// Every cell names its level from 1, and only the configuration's bonus levels (the tenth of each
// group of ten) carry the bonus mark.
TEST_F(GalleryMenuTest, CellsShowTheirNumberAndMarkTheBonusLevel) {
    Tap(*ui().galleryButton);
    ASSERT_TRUE(ui().IsVisible(UIElementType::GalleryMenu));
    for (int i = 0; i < 10; ++i) {
        const GalleryItem* cell = gallery().Item(i);
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(cell->levelNumberText && cell->bonusMark) << "cell " << i;
        EXPECT_EQ(cell->levelNumberText->text, std::to_string(i + 1));
        EXPECT_EQ(cell->bonusMark->ActiveSelf(), i == 9) << "cell " << i;
    }
}

}  // namespace
