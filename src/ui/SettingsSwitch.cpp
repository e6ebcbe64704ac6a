#include "ui/SettingsSwitch.h"

#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/SceneObject.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {

void SettingsSwitch::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<SettingsSwitch>("SettingsSwitch")
        .Field("source", &SettingsSwitch::source)
        .Field("pill", &SettingsSwitch::pill)
        .Field("stateLabel", &SettingsSwitch::stateLabel)
        .Field("onColor", &SettingsSwitch::onColor)
        .Field("offColor", &SettingsSwitch::offColor);
}

void SettingsSwitch::OnUIAwake() {
    if (!source) source = kest::Ref<kest::Image>(GetSceneObject().GetComponent<kest::Image>());
}

bool SettingsSwitch::IsOn() const {
    const kest::Image* image = source.Get();
    if (!image) return true;
    const float on = UIModule::ToggleColor(true).r, off = UIModule::ToggleColor(false).r;
    return image->color.r > (on + off) * 0.5f;
}

void SettingsSwitch::Refresh() {
    const int state = IsOn() ? 1 : 0;
    if (state == shown) return;
    shown = state;
    if (kest::Image* p = pill.Get()) p->color = state ? onColor : offColor;
    if (kest::Text* t = stateLabel.Get()) t->SetText(state ? "ON" : "OFF");
}

void SettingsSwitch::Update() {
    Refresh();
}

}  // namespace KestTemplateNamespace
