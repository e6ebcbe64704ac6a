// UIManager: the game scene's HUD holder for the paint game: the player's and the computer's fill bars
// and the balance pointer between them. The level (Level::UpdateFills) writes them every frame; the
// holder itself only publishes where they are.
// Lifetime: lives with the game scene; `instance` is a Ref, so it reads none after a scene reload
// until the new scene's holder awakes and takes its place.
#pragma once

#include "runtime/core/Component.h"
#include "runtime/ui/Image.h"

namespace kest {
class FieldRegistry;
}

class UIManager : public kest::Component {
public:
    static inline kest::Ref<UIManager> instance;

    // Set in the scene: two Filled images and the pointer image, moved sideways from its anchor.
    kest::Ref<kest::Image> playerFill;
    kest::Ref<kest::Image> AIFill;
    kest::Ref<kest::Image> pointer;

    void Awake() override;

    static void RegisterFields(kest::FieldRegistry& r);
};
