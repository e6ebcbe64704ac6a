// InputController: the slingshot measurement of the game scene's full-screen input area. The UI event
// system hands it the pointer down and up of every press that begins on that area; while the press
// lasts it measures the pull-back (`delta` = where the press began minus where it was a frame ago) and
// scales it into `input` (one unit per `maxDistance` pixels), which the throwers read. On release it
// raises the swipe or tap events when the press qualifies, then `realese`, which the player's thrower
// listens to. `input` is kept after the release, so a thrower reading it on release sees the last pull.
// With `referenceScreenHeight` set (the game scene sets the 960-pixel-tall window it was tuned in),
// `maxDistance` counts pixels of a screen that tall: on a taller screen the same share of the screen
// pulls as hard, so a pull feels the same in any window and on the simulator's 1920-pixel screen. At 0
// (the default) `maxDistance` is plain screen pixels.
// Lifetime: lives with the game scene; `instance` is a Ref, so the next scene's area takes its place.
// `eventData` points at the event system's record for the pointer only between down and up.
#pragma once

#include <functional>

#include "runtime/core/CallbackList.h"
#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/ui/PointerEvents.h"

namespace kest {
class FieldRegistry;
}

class InputController : public kest::Component, public kest::IPointerDownHandler, public kest::IPointerUpHandler {
public:
    static inline kest::Ref<InputController> instance;

    kest::PointerEventData* eventData = nullptr;
    float maxDistance = 100;
    float referenceScreenHeight = 0;  // pixels; 0: maxDistance is in this screen's own pixels
    float precisionDistance = 100;
    float tapTime = 0.2f;
    float holdTime = 0.01f;
    float time = 0;
    bool swiped = false;
    kest::Vec2 startedPos{0};
    kest::Vec2 lastPos{0};
    kest::Vec2 delta{0};
    kest::Vec2 input{0};
    kest::CallbackList<> swipeLeft, swipeRight, swipeUp, swipeDown, tap, realese;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    void OnPointerDown(kest::PointerEventData& data) override;
    void OnPointerUp(kest::PointerEventData& data) override;

    // Screen pixels of pull that make one unit of `input` on the current screen.
    float PixelsPerUnit() const;

    // Runs onComplete after _waitTime seconds of game time, unless this component goes first.
    kest::RoutineHandle Delay(float _waitTime, std::function<void()> onComplete);

    static void RegisterFields(kest::FieldRegistry& r);
};
