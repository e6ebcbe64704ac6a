// ThrowTutorial: teaches the fling without words on the first level of a fresh profile. When the
// level flow starts level 1 and the kit's Tutorial beside it has not been shown yet (its preference
// "TUTORIAL_" + NameForSave), it shows the tutorial (which the kit remembers in the preference store
// at once) and the HUD's swipe tutorial element, and moves the tutorial's finger image over and over
// from the player's blob back down the screen, the drag a throw takes. The player's first throw (a
// release that throws), or the end of the level, hides both; a later level, a restart or a later run
// never shows them again.
// Why it never showed before: nothing showed the HUD's swipe tutorial element and the paint game had
// no Tutorial; the level flow's start hides every HUD element but the level label.
// Lifetime: lives with the game scene; its subscriptions to the level flow's start and the input
// area's release end with the scene's controller and input area, and check this component first.
#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace kest {
class FieldRegistry;
class Image;
}  // namespace kest
class Tutorial;

class ThrowTutorial : public kest::Component {
public:
    static constexpr int FIRST_LEVEL = 1;
    static constexpr float DRAG_SECONDS = 1.4f;       // one demonstration of the drag, then again
    static constexpr float DRAG_SCREEN_SHARE = 0.2f;  // how far the finger pulls back, of the height

    kest::Ref<Tutorial> tutorial;   // the kit's one-time tutorial; its UI is the finger's overlay
    kest::Ref<kest::Image> finger;  // the finger image, anchored at the canvas's bottom left

    void Start() override;
    void Update() override;

    bool Showing() const { return showing; }

    static void RegisterFields(kest::FieldRegistry& r);

private:
    void OnLevelStarted();
    void OnRelease();
    void Finish();

    bool showing = false;
    float shownFor = 0;
    int releaseListener = 0;
};
