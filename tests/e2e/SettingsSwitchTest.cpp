// The settings pop-up of the shipped game, through pointer events: each switch shows its state as an
// ON/OFF pill in the on or off colour, and the pill follows every tap of the switch.
#include <gtest/gtest.h>

#include "WholeGame.h"
#include "root/KestTemplate.h"
#include "runtime/engine/Engine.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "ui/SettingsSwitch.h"
#include "ui/UIModule.h"

using namespace kest;
using namespace KestTemplateNamespace;

namespace {

TEST(SettingsSwitch, ThePillReadsOnOrOffAndFollowsEachTap) {
    Engine rt;
    ASSERT_NO_FATAL_FAILURE(test::BootWholeGame(rt));
    rt.Step();
    UIModule& ui = *KestTemplate::UI;
    test::TapCentre(rt, *ui.settingsButton, 30);
    for (Button* button : {ui.settingsSoundButton.Get(), ui.settingsVibrationButton.Get()}) {
        ASSERT_NE(button, nullptr);
        auto* look = button->GetSceneObject().GetComponent<SettingsSwitch>();
        ASSERT_NE(look, nullptr) << button->GetSceneObject().Name() << " has no switch look";
        ASSERT_TRUE(look->pill && look->stateLabel);
        EXPECT_EQ(look->stateLabel->text, "ON");
        EXPECT_EQ(look->pill->color, look->onColor);
        test::TapCentre(rt, *button, 2);
        EXPECT_EQ(look->stateLabel->text, "OFF") << button->GetSceneObject().Name();
        EXPECT_EQ(look->pill->color, look->offColor);
        test::TapCentre(rt, *button, 2);
        EXPECT_EQ(look->stateLabel->text, "ON");
    }
}

}  // namespace
