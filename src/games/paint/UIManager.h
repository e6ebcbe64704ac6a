// UIManager: the game scene's HUD holder for the paint game: the player's and the computer's fill bars
// and the balance pointer between them, with each bar's percentage and the marks of the winning share. The
// level (Level::UpdateFills) writes them every frame; the holder itself only publishes where they are.
// Lifetime: lives with the game scene; `instance` is a Ref, so it reads none after a scene reload
// until the new scene's holder awakes and takes its place.
#pragma once

#include "runtime/core/Component.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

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
    // Optional: each bar's share in whole percent, written by the level when it changes.
    kest::Ref<kest::Text> playerPercent;
    kest::Ref<kest::Text> AIPercent;
    // Optional: the marks where each bar wins (85% from its own end); the level gives each mark and
    // the labels below it its side's colour.
    kest::Ref<kest::Image> playerWinMark;
    kest::Ref<kest::Image> AIWinMark;

    void Awake() override;

    static void RegisterFields(kest::FieldRegistry& r);
};
