// SettingsSwitch: the look of one on/off switch of the settings pop-up (vibration, sound, music...):
// a state pill that reads "ON" on its on colour or "OFF" on its off colour. It follows the toggle
// colour that the UI module gives the switch's button image (UIModule::ToggleColor: 1 on, 0.785 off),
// so every settings switch wired the way the module wires its toggles gets the same look without
// code of its own; the pill is refreshed in its per-frame step only when the state changed.
#pragma once

#include "runtime/core/Math.h"
#include "runtime/ui/RectTransform.h"

namespace kest {
class FieldRegistry;
class Image;
class Text;
}  // namespace kest

namespace KestTemplateNamespace {

class SettingsSwitch : public kest::UIBehaviour {
public:
    kest::Ref<kest::Image> source;     // the toggle-coloured image; the one on this object when not set
    kest::Ref<kest::Image> pill;       // coloured onColor / offColor
    kest::Ref<kest::Text> stateLabel;  // "ON" / "OFF"
    kest::Color onColor{0.2f, 0.72f, 0.38f, 1};
    kest::Color offColor{0.42f, 0.42f, 0.5f, 1};

    // On when the source image's colour is nearer the toggle's on colour than its off colour.
    bool IsOn() const;
    void Refresh();

    static void RegisterFields(kest::FieldRegistry& r);

protected:
    void OnUIAwake() override;
    void Update() override;

private:
    int shown = -1;  // the state the pill shows: -1 none yet, 0 off, 1 on
};

}  // namespace KestTemplateNamespace
