// The small helpers the menus' button handlers share: optional buttons (an absent one is skipped) and
// the click sound through the audio module. For the menus' .cpp files; UIMenu::WireButton wires a
// button's clicks.
#pragma once

#include "base/ModuleRegistry.h"
#include "runtime/core/Object.h"
#include "runtime/ui/Button.h"
#include "services/AudioModule.h"

namespace KestTemplateNamespace::menu {

using ButtonState = AudioModule::ButtonState;

inline void PlayClick(ButtonState state) {
    if (AudioModule* audio = ModuleRegistry::Audio.Get()) audio->PlayButtonClickAudio(state);
}

inline void SetInteractable(const kest::Ref<kest::Button>& button, bool value) {
    if (kest::Button* b = button.Get()) b->interactable = value;
}

inline bool Interactable(const kest::Ref<kest::Button>& button) {
    const kest::Button* b = button.Get();
    return b && b->IsInteractable();
}

// An absent optional button holds nothing back.
inline bool AbsentOrInteractable(const kest::Ref<kest::Button>& button) {
    const kest::Button* b = button.Get();
    return !b || b->IsInteractable();
}

template <typename C>
void SetObjectActive(const kest::Ref<C>& component, bool value) {
    if (C* c = component.Get()) c->GetSceneObject().SetActive(value);
}

inline void SetObjectActive(const kest::Ref<kest::SceneObject>& object, bool value) {
    if (kest::SceneObject* o = object.Get()) o->SetActive(value);
}

}  // namespace KestTemplateNamespace::menu
