/*
 * Turns pointer and touch input into slides, swipes and taps, and relays slides or swipes to
 * registered listeners. The detectors keep the press or touch state between updates and publish
 * through static events. Both swipe detectors fill the same pair of positions and share
 * DetectSwipe; they differ in where the positions come from and when they are checked.
 * InputManager joins one event while enabled and passes each report on, and MonoInputListener
 * registers with its manager on enable and withdraws on disable.
 */
#include "kit/input/Gestures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/KitChecks.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/input/Input.h"

namespace {
kest::Vec2 Pointer() {
    return kest::Input::Current().PointerPosition();
}
kest::Vec2 Xy(kest::Vec3 v) {
    return {v.x, v.y};
}
}  // namespace

// ---- slides ---------------------------------------------------------------------------------------

void SlideController::Tick() {
    // The press is handled before the report, so both positions are already at the pointer when
    // SendSlide runs and the press frame reports zero movement and zero delta instead of a jump
    // from the previous drag.
    const kest::Input& input = kest::Input::Current();
    if (input.PointerDown()) {
        fingerDown = true;
        const kest::Vec2 p = input.PointerPosition();
        startPosition = lastPosition = kest::Vec3(p.x, p.y, 0);
    }
    if (input.PointerHeld() || input.PointerDown()) SendSlide();
    if (input.PointerUp()) fingerDown = false;
}

kest::Vec2 SlideController::Movement() const {
    const kest::Input& input = kest::Input::Current();
    if (!input.PointerHeld() && !input.PointerDown()) return kest::Vec2(0);
    return input.PointerPosition() - Xy(startPosition);
}

// Has a side effect, so it is called once per report; a second call in the same frame would find
// lastPosition at the pointer and return zero.
kest::Vec2 SlideController::Delta() {
    const kest::Vec2 p = Pointer();
    const kest::Vec2 d = p - Xy(lastPosition);
    lastPosition = kest::Vec3(p.x, p.y, 0);
    return d;
}

// For a press at (100, 200) and the pointer now at (106, 208), movement is (6, 8), its length 10
// and normalizedMovement (0.6, 0.8). If the previous report was at (103, 204), delta is (3, 4).
void SlideController::SendSlide() {
    SlideData data;
    data.movement = Movement();
    const float length = glm::length(data.movement);
    // The limit guards the division, which would give NaN for a pointer that has not moved.
    data.normalizedMovement = length > 0.00001f ? data.movement / length : kest::Vec2(0);
    data.delta = Delta();
    OnSlide.Invoke(data);
}

// ---- swipes ---------------------------------------------------------------------------------------

void SwipeDetector::Awake() {
    // A negative minimum would let SwipeDistanceCheckMet() pass without any movement, since 0 is
    // greater than it.
    if (minDistanceForSwipe < 0) {
        kest::Log::Warning(kest::Str("SwipeDetector on '", GetSceneObject().Name(),
                                     "': minDistanceForSwipe below 0 (", minDistanceForSwipe, "); using 0"));
        minDistanceForSwipe = 0;
    }
}

float SwipeDetector::VerticalMovementDistance() const {
    return std::fabs(fingerDownPosition.y - fingerUpPosition.y);
}
float SwipeDetector::HorizontalMovementDistance() const {
    return std::fabs(fingerDownPosition.x - fingerUpPosition.x);
}

// Measures from the stored positions only, so the caller must set both first. With a start at
// (100, 100) and the finger now at (100, 130), the vertical distance is 30, to be held against the
// default minimum of 20.
bool SwipeDetector::DetectSwipe() {
    // fingerDownPosition is where the gesture began, fingerUpPosition where it is now.
    const auto direction = kest::ClassifySwipe(fingerDownPosition, fingerUpPosition, minDistanceForSwipe);
    if (!direction) return false;
    // Sending comes before the reset below because SendSwipe reads both positions. The reset then
    // leaves zero distance, so another call without new input has no movement to report.
    SendSwipe(*direction);
    fingerUpPosition = fingerDownPosition;
    return true;
}

void SwipeDetector::SendSwipe(SwipeDirection direction) {
    OnSwipe.Invoke(SwipeData{fingerDownPosition, fingerUpPosition, direction});
}

void SwipeDetector::Update() {
    for (const kest::Touch& touch : kest::Input::Current().Touches()) {
        switch (touch.phase) {
            case kest::TouchPhase::Began:
                // Both positions start at the touch point, so no distance is left over from an
                // earlier gesture.
                fingerDownPosition = fingerUpPosition = touch.position;
                break;
            case kest::TouchPhase::Moved:
                // With detectSwipeOnlyAfterRelease set, movement is ignored here and the whole
                // path from start to release is judged once, at Ended.
                if (!detectSwipeOnlyAfterRelease) {
                    fingerUpPosition = touch.position;
                    // A reported swipe restarts the gesture where the finger is now, so one flick
                    // reports once rather than on every frame it keeps moving.
                    if (DetectSwipe()) fingerDownPosition = fingerUpPosition = touch.position;
                }
                break;
            case kest::TouchPhase::Ended:
                // Runs in both modes. After a swipe was reported at (100, 130) during the
                // movement, a release at (100, 135) leaves only 5 units to measure, because the
                // start had moved along.
                fingerUpPosition = touch.position;
                DetectSwipe();
                break;
            default:
                break;
        }
    }
}

// Replaces the touch loop of the base, so detectSwipeOnlyAfterRelease has no effect here: a swipe
// is checked at release only. The press is handled first, so a press and release in one frame
// measure from that frame's position and not from an old start.
void BasicSwipeDetector::Update() {
    const kest::Input& input = kest::Input::Current();
    if (input.PointerDown()) {
        Swiping = true;
        fingerDownPosition = input.PointerPosition();
    }
    if (input.PointerUp()) {
        Swiping = false;
        fingerUpPosition = input.PointerPosition();
        DetectSwipe();
    }
}

// ---- taps -----------------------------------------------------------------------------------------

void TapDetector::Awake() {
    // The threshold is a minimum hold time, so anything below 0 would mean the same as 0.
    if (tapTimeThreshold < 0) {
        kest::Log::Warning(kest::Str("TapDetector on '", GetSceneObject().Name(),
                                     "': tapTimeThreshold below 0 (", tapTimeThreshold, "); using 0"));
        tapTimeThreshold = 0;
    }
}

void TapDetector::Update() {
    const kest::Input& input = kest::Input::Current();
    // Time is added before the press is handled, so the press frame's own delta is cleared while
    // the release frame's counts. A press followed by three frames of 0.05 seconds, released in
    // the third, gives 0.15 to compare with the default threshold of 0.1.
    if (fingerDown) timer += kest::Time::DeltaTime();
    if (input.PointerDown()) {
        fingerDown = true;
        timer = 0;
    }
    if (input.PointerUp()) {
        // The flag is saved before it is cleared; a release whose press was not seen here is no
        // tap.
        const bool wasDown = fingerDown;
        fingerDown = false;
        // A press and release inside one frame never taps: no frame time accumulated.
        if (wasDown && !input.PointerDown() && kest::IsTap(timer, tapTimeThreshold)) OnTap.Invoke();
    }
}

// ---- fan-out --------------------------------------------------------------------------------------

void InputManager::OnEnable() {
    kest::Ref<::InputManager> self(this);
    // InputType is public and may change while enabled. The joined event is remembered so that
    // OnDisable removes the subscription from the list that issued it.
    subscribedTo = InputType;
    if (InputType == ::InputType::Swipe)
        subscription = SwipeDetector::OnSwipe.AddListener([self](SwipeData d) {
            if (self) self->NotifyListenersOfSwipe(d);
        });
    else
        subscription = SlideController::OnSlide.AddListener([self](SlideData d) {
            if (self) self->NotifyListenersOfSlide(d);
        });
}

void InputManager::OnDisable() {
    if (subscribedTo == ::InputType::Swipe)
        SwipeDetector::OnSwipe.RemoveListener(subscription);
    else
        SlideController::OnSlide.RemoveListener(subscription);
    subscription = 0;
}

void InputManager::Subscribe(IInputListener* listener) {
    if (!listener) return;
    if (notifying) {
        kest::Log::Error(
            "InputManager: Subscribe during a notification is not allowed; call it outside OnSwipe/OnSlide");
        return;
    }
    // A listener already present is not added again, so it is notified once per report however
    // often it subscribes.
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

// The list holds raw pointers, so a listener must be withdrawn before it is destroyed, and outside
// a notification. Removing one that is not registered does nothing.
void InputManager::Unsubscribe(IInputListener* listener) {
    if (notifying) {
        kest::Log::Error(
            "InputManager: Unsubscribe during a notification is not allowed; call it outside "
            "OnSwipe/OnSlide");
        return;
    }
    std::erase(listeners, listener);
}

void InputManager::NotifyListenersOfSwipe(SwipeData data) {
    // The flag is up for the whole walk, so Subscribe and Unsubscribe refuse calls made from
    // inside a listener and the vector stays unchanged under the loop.
    notifying = true;
    for (IInputListener* l : listeners) l->OnSwipe(data);
    notifying = false;
}

void InputManager::NotifyListenersOfSlide(SlideData data) {
    notifying = true;
    for (IInputListener* l : listeners) l->OnSlide(data);
    notifying = false;
}

void MonoInputListener::OnEnable() {
    // The leading :: is needed because the field InputManager hides the class of the same name.
    // Without a manager the component stays unregistered.
    if (::InputManager* m = InputManager.Get()) m->Subscribe(this);
}

void MonoInputListener::OnDisable() {
    if (::InputManager* m = InputManager.Get()) m->Unsubscribe(this);
}

void MonoInputListener::OnSlide(SlideData data) {
    char text[64];
    // Output is bounded by the buffer, so very large coordinates are cut off. A movement of (3, 4)
    // is logged as "(3.0, 4.0)".
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", data.movement.x, data.movement.y);
    kest::Log::Info(kest::Str("Slide detected: ", text));
}

void MonoInputListener::OnSwipe(SwipeData data) {
    kest::Log::Info(kest::Str("Swipe detected: ", kest::SwipeDirectionName(data.Direction)));
}

// Also drops the subscriptions of managers that are still enabled; they receive nothing more until
// their next OnEnable.
void ResetGestureEvents() {
    SlideController::OnSlide.RemoveAllListeners();
    SwipeDetector::OnSwipe.RemoveAllListeners();
    TapDetector::OnTap.RemoveAllListeners();
}

void RegisterGestureTypes(kest::FieldRegistry& r) {
    r.AddEnum<InputType>("InputType", {{"Slide", InputType::Slide}, {"Swipe", InputType::Swipe}});
    r.AddEnum<SwipeDirection>("SwipeDirection", {{"Up", SwipeDirection::Up},
                                                 {"Down", SwipeDirection::Down},
                                                 {"Left", SwipeDirection::Left},
                                                 {"Right", SwipeDirection::Right}});
    r.AddComponentType<SlideInputManager>("SlideInputManager");
    r.AddComponentType<SwipeDetector>("SwipeDetector")
        .Field("detectSwipeOnlyAfterRelease", &SwipeDetector::detectSwipeOnlyAfterRelease)
        .Field("minDistanceForSwipe", &SwipeDetector::minDistanceForSwipe)
        .Field("minTapDuration", &SwipeDetector::minTapDuration)
        .Check([](const nlohmann::json& f, kest::DecodeContext& ctx) {
            // Only warns about the authored value; the correction to 0 is made in
            // SwipeDetector::Awake, so the two must agree. TapDetector is handled the same way.
            kitcheck::NonNegative(f, ctx, "minDistanceForSwipe", "0 is used");
        });
    // Names SwipeDetector as its base instead of listing the shared fields again.
    r.AddComponentType<BasicSwipeDetector>("BasicSwipeDetector").Base<SwipeDetector>();
    r.AddComponentType<TapDetector>("TapDetector")
        .Field("tapTimeThreshold", &TapDetector::tapTimeThreshold)
        .Check([](const nlohmann::json& f, kest::DecodeContext& ctx) {
            kitcheck::NonNegative(f, ctx, "tapTimeThreshold", "0 is used");
        });
    r.AddComponentType<InputManager>("InputManager").Field("InputType", &InputManager::InputType);
    r.AddComponentType<MonoInputListener>("MonoInputListener")
        .Field("InputManager", &MonoInputListener::InputManager);
    r.AddComponentType<InputTest>("InputTest").Base<MonoInputListener>();
}
