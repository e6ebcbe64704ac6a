// The stage bar, the safe-area layout, the frame-rate label and the fill bar.
#include <gtest/gtest.h>

#include "runtime/assets/ResourceStore.h"
#include "runtime/engine/Engine.h"
#include "ui/BannerBackground.h"
#include "ui/FPSDisplay.h"
#include "ui/NotchCompensator.h"
#include "ui/ProgressBar.h"
#include "UIModuleFixture.h"

using namespace kest;
using namespace KestTemplateNamespace;

namespace {

class StageBarTest : public test::UIModuleFixture {
protected:
    StageBarTest() {
        ui = LoadShippedUIModule();
    }
    // 'A' reached, 'i' inactive, 'b' inactive bonus, one letter per slot.
    std::string Slots() const {
        std::string out;
        for (const auto& s : ui->progressbarSlots) {
            const Sprite* sprite = s->sprite.Get();
            // The slots are compared by sprite identity. A sprite that is none of the three gives
            // '?', so a wrong one shows up in the failure message instead of passing as inactive.
            out += sprite == ui->progressbarActive.Get()        ? 'A'
                   : sprite == ui->progressbarInactiveBonus.Get() ? 'b'
                   : sprite == ui->progressbarInactive.Get()      ? 'i'
                                                                  : '?';
        }
        return out;
    }
    std::string Texts() const {
        return std::string(ui->currentStageText->GetText()) + "/" + std::string(ui->nextStageText->GetText());
    }
    UIModule* ui = nullptr;
};

TEST_F(StageBarTest, CheckpointsFillSlotsAndAFinishedStageHoldsTheFullBar) {
    ASSERT_EQ(ui->progressbarSlots.size(), 4u);
    // Stage 2 with one checkpoint reached fills the first of four slots; the last slot keeps its
    // bonus look until it is reached.
    ui->SetProgress(2, 1, false);
    EXPECT_EQ(Slots(), "Aiib");
    EXPECT_EQ(Texts(), "2/3");
    // With true as the last argument, the move from stage 2 to 3 shows at once, without the
    // full-bar hold that the next call goes through.
    ui->SetProgress(3, 0, true);
    EXPECT_EQ(Slots(), "iiib");
    EXPECT_EQ(Texts(), "3/4");
    // Going from stage 3 to 4 with false first shows stage 3 as finished: all four slots filled,
    // the bonus slot included, and the old numbers kept.
    ui->SetProgress(4, 0, false);
    EXPECT_EQ(Slots(), "AAAA");
    EXPECT_EQ(Texts(), "3/4");
    // The hold must run in real time, so it has to end even with game time stopped. It still
    // stands after 1.25 s and is over by 1.35 s.
    rt.time.timeScale = 0;
    RunSeconds(1.25f);
    EXPECT_EQ(Texts(), "3/4");
    RunSeconds(0.1f);
    EXPECT_EQ(Slots(), "iiib");
    EXPECT_EQ(Texts(), "4/5");
}

TEST_F(StageBarTest, LabelsAndTutorialPositions) {
    ui->SetTopCurrentLevelLabel("LEVEL 3");
    EXPECT_EQ(ui->TopCurrentLevelLabel(), "LEVEL 3");
    // x is read beforehand to prove that setting the height leaves the horizontal position alone.
    const float x = ui->Find(UIElementType::SwipeTutorial)->NavigationHandler()->GetSceneObject()
                        .GetComponent<RectTransform>()->anchoredPosition.x;
    ui->SetSwipeTutorialYPosition(420);
    EXPECT_FLOAT_EQ(ui->SwipeTutorialYPosition(), 420);
    EXPECT_FLOAT_EQ(ui->Find(UIElementType::SwipeTutorial)->NavigationHandler()->GetSceneObject()
                        .GetComponent<RectTransform>()->anchoredPosition.x, x);
}

// An ads module whose banner the test shows and hides, as an attached network would report it.
class BannerAds : public AdsModule {
public:
    // Height and edge are stored before the notification, which itself carries only the visible
    // flag. Listeners react within this call, and the tests check panels and strip right after it
    // without running a frame, so the opposite order would lay them out with the previous banner's
    // figures.
    void Report(bool visible, float height, bool atBottom) {
        calculatedBannerAdHeight = height;
        bannerAdAtBottom = atBottom;
        BannerAdVisibilityChanged(visible);
    }
};

// Safe area of a 2400 px tall screen with an 80 px notch, reference 1080 (figures in canvas units).
class NotchTest : public test::UIModuleFixture {
protected:
    // The hierarchy stays under construction until the panel lists are filled, so the compensator
    // never starts with empty lists. The missing entry sits between two real ones to show that
    // dropping it does not lose the panel after it.
    NotchTest() {
        rt.screen.SetSize(1080, 2400);
        rt.screen.safeArea = {0, 0, 1080, 2320};
        SceneObject& canvas = rt.CreateObjectUnderConstruction("HUD");
        canvas.AddComponent<Canvas>();
        top = &rt.CreateObjectUnderConstruction("Top", &canvas.GetTransform()).AddComponent<RectTransform>();
        lowTop = &rt.CreateObjectUnderConstruction("LowTop", &canvas.GetTransform()).AddComponent<RectTransform>();
        bottom = &rt.CreateObjectUnderConstruction("Bottom", &canvas.GetTransform()).AddComponent<RectTransform>();
        // These two start on either side of their limits: -100 is already below the notch and must
        // stay, while -3 lies under the bottom edge and must rise.
        lowTop->anchoredPosition = {5, -100};
        bottom->anchoredPosition = {7, -3};
        notch = &canvas.AddComponent<NotchCompensator>();
        notch->topPanels = {top, nullptr, lowTop};
        notch->bottomPanels = {bottom};
        rt.FinishConstruction(canvas);
    }
    RectTransform *top = nullptr, *lowTop = nullptr, *bottom = nullptr;
    NotchCompensator* notch = nullptr;
};

TEST_F(NotchTest, PanelsClearTheNotchAndNeverMoveBack) {
    KestTemplate::Ads = nullptr;  // the safe area alone
    rt.Step();
    EXPECT_EQ(notch->topPanels.size(), 2u);  // the missing entry is dropped
    // The notch takes 2400 - 2320 = 80 px, which is 1080 x 80 / 2400 = 36 canvas units; top panels
    // move down, hence the minus sign.
    EXPECT_FLOAT_EQ(top->anchoredPosition.y, -36);
    EXPECT_EQ(lowTop->anchoredPosition, Vec2(5, -100));  // already further in
    // The safe area has no inset at the bottom, so the limit is 0: y rises from -3 to 0 and x is
    // untouched.
    EXPECT_EQ(bottom->anchoredPosition, Vec2(7, 0));
}

TEST_F(NotchTest, BottomPanelsClearAVisibleBannerAndStayWhenItGoes) {
    auto& ads = modules->AddComponent<BannerAds>();
    KestTemplate::Ads = &ads;
    rt.Step();
    ads.Report(true, 150, true);
    EXPECT_FLOAT_EQ(bottom->anchoredPosition.y, 67.5f);  // 1080 x 150 / 2400
    EXPECT_FLOAT_EQ(bottom->anchoredPosition.x, 7);
    EXPECT_FLOAT_EQ(top->anchoredPosition.y, -36);
    // The panel keeps the height it gained, although without the banner the limit would be back at
    // 0.
    ads.Report(false, 150, true);
    EXPECT_FLOAT_EQ(bottom->anchoredPosition.y, 67.5f);
}

// A top banner pulls a stretched menu's top edge down (its bottom stays) and moves shifted panels down
// from where they were authored by the same height, so two of them keep their spacing.
TEST_F(NotchTest, TopBannerShrinksStretchedMenusAndShiftsGroupsKeepingTheirSpacing) {
    SceneObject& canvas = rt.CreateObjectUnderConstruction("Menus");
    canvas.AddComponent<Canvas>();
    auto* menu =
        &rt.CreateObjectUnderConstruction("Menu", &canvas.GetTransform()).AddComponent<RectTransform>();
    menu->anchorMin = {0, 0};
    menu->anchorMax = {1, 1};
    menu->sizeDelta = {0, 0};
    auto* title =
        &rt.CreateObjectUnderConstruction("Title", &canvas.GetTransform()).AddComponent<RectTransform>();
    auto* rank =
        &rt.CreateObjectUnderConstruction("Rank", &canvas.GetTransform()).AddComponent<RectTransform>();
    title->anchoredPosition = {0, -40};
    rank->anchoredPosition = {3, -220};
    auto& menus = canvas.AddComponent<NotchCompensator>();
    menus.topStretchPanels = {menu};
    menus.topShiftPanels = {title, rank};
    rt.FinishConstruction(canvas);
    auto& ads = modules->AddComponent<BannerAds>();
    KestTemplate::Ads = &ads;
    rt.Step();
    // The notch alone: 36 units.
    EXPECT_FLOAT_EQ(menu->sizeDelta.y, -36);
    EXPECT_FLOAT_EQ(menu->anchoredPosition.y, -18);
    EXPECT_FLOAT_EQ(title->anchoredPosition.y, -76);
    EXPECT_FLOAT_EQ(rank->anchoredPosition.y, -256);
    // Notch and a 150 px top banner: 36 + 67.5 units; nothing moves twice.
    ads.Report(true, 150, false);
    EXPECT_FLOAT_EQ(menu->sizeDelta.y, -103.5f);
    EXPECT_FLOAT_EQ(menu->anchoredPosition.y, -51.75f);
    EXPECT_FLOAT_EQ(title->anchoredPosition.y, -143.5f);
    EXPECT_EQ(rank->anchoredPosition, Vec2(3, -323.5f));
    ads.Report(false, 150, false);
    EXPECT_FLOAT_EQ(menu->sizeDelta.y, -103.5f);
    EXPECT_FLOAT_EQ(rank->anchoredPosition.y, -323.5f);
}

TEST_F(NotchTest, BannerStripShowsOnlyWithTheBannerAndCoversItsEdge) {
    auto& ads = modules->AddComponent<BannerAds>();
    KestTemplate::Ads = &ads;
    SceneObject& stripCanvas = rt.CreateObjectUnderConstruction("BannerCanvas");
    stripCanvas.AddComponent<Canvas>();
    Image& image = rt.CreateObjectUnderConstruction("Strip", &stripCanvas.GetTransform()).AddComponent<Image>();
    auto& strip = stripCanvas.AddComponent<BannerBackground>();
    strip.background = &image;
    strip.canvas = stripCanvas.GetComponent<Canvas>();
    rt.FinishConstruction(stripCanvas);
    // The strip is off from the start, before any banner has been reported.
    EXPECT_FALSE(image.Enabled());
    rt.screen.safeArea = {0, 40, 1080, 2280};  // a 40 px strip at the bottom, 80 px at the top
    ads.Report(true, 150, true);
    EXPECT_TRUE(image.Enabled());
    // Anchor and pivot both lie on the banner's edge, so the height grows from there into the
    // screen.
    EXPECT_EQ(image.GetRectTransform().anchorMin.y, 0);
    EXPECT_EQ(image.GetRectTransform().pivot.y, 0);
    // The strip covers the banner and the unsafe area behind it: 150 + 40 = 190 at the bottom. At
    // the top it is 150 + (2400 - 40 - 2280) = 230.
    EXPECT_FLOAT_EQ(image.GetRectTransform().sizeDelta.y, 190);
    ads.Report(true, 150, false);
    EXPECT_EQ(image.GetRectTransform().anchorMax.y, 1);
    EXPECT_FLOAT_EQ(image.GetRectTransform().sizeDelta.y, 230);
    ads.Report(false, 150, false);
    EXPECT_FALSE(image.Enabled());
    ads.bannerAdBackground = &strip;
    // This switches off the whole canvas object, whereas a visibility report only toggles the
    // image.
    ads.HideBannerAdBackground();
    EXPECT_FALSE(stripCanvas.ActiveSelf());
}

TEST(FPSDisplay, AveragesTheLastSixtyFramesWithTwoDigits) {
    Engine rt;
    SceneObject& o = rt.CreateObject("FPS");
    Text& text = o.AddComponent<Text>();
    FPSDisplay& fps = o.AddComponent<FPSDisplay>();
    // Each colour comes with the lowest rate it applies to: 60 reaches the second entry's 55 and
    // turns green.
    fps.fpsColors = {{Color{1, 0, 0, 1}, 0}, {Color{0, 1, 0, 1}, 55}};
    // One frame at 60 fps over sixty slots averages 60 / 60 = 1, padded to two digits. The label
    // is only right once the other 59 slots are written.
    fps.Step(1.0f / 60);
    EXPECT_EQ(text.GetText(), "01");  // unwritten slots count as 0
    for (int i = 0; i < 59; ++i) fps.Step(1.0f / 60);
    EXPECT_EQ(text.GetText(), "60");
    EXPECT_EQ(text.color, (Color{0, 1, 0, 1}));
    // Sixty more frames replace every older value. The average is then far above two digits, so
    // the text stops at 99.
    for (int i = 0; i < 60; ++i) fps.Step(1.0f / 250);
    EXPECT_EQ(text.GetText(), "99");
    fps.Step(0);  // a zero frame time records the smallest value, and the sum does not overflow
    // One smallest value outweighs the 59 slots near 250, so the average turns negative, and the
    // text stops at 00 instead of showing a sign.
    EXPECT_LT(fps.Average(), 0);
    EXPECT_EQ(text.GetText(), "00");
}

TEST(ProgressBar, EasesTowardsItsValueAndJumpsWhenTheStepCoversIt) {
    Engine rt;
    SceneObject& o = rt.CreateObject("Bar");
    Image& fill = o.AddComponent<Image>();
    ProgressBar& bar = o.AddComponent<ProgressBar>();
    bar.fillImage = &fill;
    bar.valueRange = {10, 20};
    bar.colorRange = {Color{0, 0, 0, 1}, Color{1, 1, 1, 1}};
    // 15 lies half-way between 10 and 20, so the target is 0.5. The drawn value does not move
    // until Step runs.
    bar.UpdateProgress(15);
    EXPECT_FLOAT_EQ(bar.actualProgress, 0.5f);
    bar.speed = 0;
    bar.Step(0.1f);
    EXPECT_FLOAT_EQ(bar.visualProgress, 0);
    bar.speed = 5;
    // A step covers speed x time of the remaining distance: 5 x 0.1 = 0.5 of the way from 0 to 0.5
    // gives 0.25.
    bar.Step(0.1f);
    EXPECT_FLOAT_EQ(bar.visualProgress, 0.25f);
    // Here speed x time is 5, more than the whole distance, so the value lands on the target and
    // does not overshoot. Fill and colour follow the drawn value: half-way from black to white is
    // 0.5.
    bar.Step(1);
    EXPECT_FLOAT_EQ(bar.visualProgress, 0.5f);
    EXPECT_FLOAT_EQ(fill.FillAmount(), 0.5f);
    EXPECT_FLOAT_EQ(fill.color.r, 0.5f);
}

}  // namespace

// The "LEVEL N" pill slides in from above and comes to rest inside the screen, clear of its top edge,
// at both ends of the phone sizes the game runs at.
TEST_F(StageBarTest, LevelPillComesToRestBelowTheTopEdge) {
    for (Vec2 screen : {Vec2(540, 960), Vec2(1080, 1920)}) {
        rt.screen.SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        ui->Show(UIElementType::TopCurrentLevelText, UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0, 0);
        // One second lets the slide finish, so the position measured is the resting one.
        RunSeconds(1);
        ASSERT_TRUE(ui->IsVisible(UIElementType::TopCurrentLevelText));
        SceneObject* pill = rt.FindObject("TopCurrentLevelText");
        ASSERT_NE(pill, nullptr);
        // The rectangle is only read after a fresh layout, since the screen size has just changed.
        events->UpdateLayout();
        const Rect r = pill->GetComponent<RectTransform>()->ScreenRect();
        // Screen y grows upwards, so yMax is the pill's top edge and y its bottom edge. On 540 x
        // 960 the top may reach 950 at most and the bottom must stay above 768.
        EXPECT_LE(r.yMax(), screen.y - 10) << "cut by the top edge at " << screen.x << " x " << screen.y;
        EXPECT_GT(r.y, screen.y * 0.8f) << "the pill stays in the top bar";
        // The pill is hidden again so that the next screen size goes through the whole slide from
        // the start.
        ui->Hide(UIElementType::TopCurrentLevelText, 0, 0);
        RunSeconds(1);
    }
}
