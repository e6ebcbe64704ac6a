// Gesture input of the kit: slides (drags measured from the press point), swipes (a flick in one of
// four directions), taps (a press released after a minimum time) and InputManager, which fans slides
// or swipes out to registered IInputListener components. The three detectors publish through static
// events shared by every instance for the whole run (tests clear them between cases with
// ResetStaticEvents). PointerEventListener (a UI object's down / drag / up tracking of one pointer)
// lives in PointerEventListener.h.
//
// Each detector reads kest::Input::Current() in its Update, so its per-frame step follows the frame's
// input stage. A listener must not subscribe or unsubscribe while InputManager notifies (the walk is by
// index over the live list and would skip or repeat one): such a change is refused and logged.
#pragma once

#include <vector>

#include "base/KestBehaviour.h"
#include "runtime/core/CallbackList.h"
#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/input/Gestures.h"

namespace kest {
class FieldRegistry;
}

enum class InputType { Slide = 0, Swipe = 1 };
using SwipeDirection = kest::SwipeDirection;

struct SlideData {
    kest::Vec2 movement{0};            // pointer position minus press position
    kest::Vec2 normalizedMovement{0};  // movement of length 1, zero when it is (almost) zero
    kest::Vec2 delta{0};               // movement since the previous report
};

struct SwipeData {
    kest::Vec2 StartPosition{0};
    kest::Vec2 EndPosition{0};
    SwipeDirection Direction = SwipeDirection::Up;
};

class IInputListener {
public:
    virtual ~IInputListener() = default;
    virtual void OnSwipe(SwipeData data) = 0;
    virtual void OnSlide(SlideData data) = 0;
};

// The slide tracker (a plain object); SlideInputManager ticks one every frame.
class SlideController {
public:
    static inline kest::CallbackList<SlideData> OnSlide;

    bool fingerDown = false;
    kest::Vec3 startPosition{0};
    kest::Vec3 lastPosition{0};

    void Tick();
    // Pointer minus press position while held, else zero.
    kest::Vec2 Movement() const;
    // Pointer minus lastPosition; reading it moves lastPosition to the pointer.
    kest::Vec2 Delta();

private:
    void SendSlide();
};

class SlideInputManager : public kest::Component {
public:
    SlideController slideController;
    void Update() override { slideController.Tick(); }
};

class SwipeDetector : public kest::Component {
public:
    static inline kest::CallbackList<SwipeData> OnSwipe;

    kest::Vec2 fingerDownPosition{0};
    kest::Vec2 fingerUpPosition{0};
    bool detectSwipeOnlyAfterRelease = false;
    float minDistanceForSwipe = 20;
    float minTapDuration = 0;  // kept for authored files; nothing reads it

    void Awake() override;
    // Touch-driven: a touch's start and its current (or final) position, reported in the direction
    // the finger moved (an upward flick is Up), the same as the mouse-driven detector.
    void Update() override;

    // True when a swipe was sent.
    bool DetectSwipe();
    bool IsVerticalSwipe() const { return VerticalMovementDistance() > HorizontalMovementDistance(); }
    bool SwipeDistanceCheckMet() const {
        return VerticalMovementDistance() > minDistanceForSwipe ||
               HorizontalMovementDistance() > minDistanceForSwipe;
    }
    float VerticalMovementDistance() const;
    float HorizontalMovementDistance() const;
    void SendSwipe(SwipeDirection direction);
};

// Mouse-driven: a press and its release make the swipe.
class BasicSwipeDetector : public SwipeDetector {
public:
    bool Swiping = false;
    void Update() override;
};

class TapDetector : public kest::Component {
public:
    static inline kest::CallbackList<> OnTap;

    float tapTimeThreshold = 0.1f;
    bool fingerDown = false;
    float timer = 0;

    void Awake() override;
    void Update() override;
};

class InputManager : public kest::Component {
public:
    ::InputType InputType = ::InputType::Slide;

    void OnEnable() override;
    void OnDisable() override;

    void Subscribe(IInputListener* listener);
    void Unsubscribe(IInputListener* listener);
    void NotifyListenersOfSwipe(SwipeData data);
    void NotifyListenersOfSlide(SlideData data);
    size_t ListenerCount() const { return listeners.size(); }

private:
    std::vector<IInputListener*> listeners;  // entries unsubscribe in their OnDisable
    int subscription = 0;
    ::InputType subscribedTo = ::InputType::Slide;  // the event OnEnable joined, left in OnDisable
    bool notifying = false;
};

// Base of components that want slides or swipes from an InputManager.
class MonoInputListener : public KestBehaviour, public IInputListener {
public:
    kest::Ref<::InputManager> InputManager;

    void OnEnable() override;
    void OnDisable() override;
    void OnSlide(SlideData data) override;
    void OnSwipe(SwipeData data) override;
};

class InputTest : public MonoInputListener {
public:
    void OnSlide(SlideData data) override { MonoInputListener::OnSlide(data); }
};

// Clears the detectors' static events (a new run in the same process, tests).
void ResetGestureEvents();

void RegisterGestureTypes(kest::FieldRegistry& r);
