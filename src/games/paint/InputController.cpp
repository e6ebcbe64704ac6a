#include "games/paint/InputController.h"

#include <cmath>

#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Time.h"

namespace {
kest::Routine DelayRoutine(float seconds, std::function<void()> onComplete) {
    co_await kest::WaitSeconds{seconds};
    if (onComplete) onComplete();
}
}  // namespace

void InputController::Awake() {
    if (!instance) instance = kest::Ref<InputController>(this);
}

void InputController::Start() {
    swipeLeft.AddListener([] { kest::Log::Info("left"); });
    swipeRight.AddListener([] { kest::Log::Info("right"); });
    swipeUp.AddListener([] { kest::Log::Info("up"); });
    swipeDown.AddListener([] { kest::Log::Info("down"); });
    tap.AddListener([] { kest::Log::Info("tap"); });
}

void InputController::Update() {
    if (!eventData) return;
    delta = startedPos - lastPos;
    input = delta / PixelsPerUnit();
    lastPos = eventData->position;
}

// The event system's record is only ours while the press lasts; a disabled area forgets it.
void InputController::OnDisable() { eventData = nullptr; }

void InputController::OnPointerDown(kest::PointerEventData& data) {
    eventData = &data;
    startedPos = lastPos = data.position;
    time = static_cast<float>(kest::Time::GameTime());
    swiped = false;
}

void InputController::OnPointerUp(kest::PointerEventData& data) {
    const kest::Vec2 pos = eventData ? eventData->position : data.position;
    const float held = static_cast<float>(kest::Time::GameTime()) - time;
    if (held < holdTime) {
        const kest::Vec2 d = pos - startedPos;
        const float dist = glm::length(d);
        const float b = 3 * std::fabs(d.x);
        if (dist >= precisionDistance) {
            swiped = true;
            if (std::fabs(d.y) < b) (d.x > 0 ? swipeRight : swipeLeft).Invoke();
        }
        if (dist >= 3 * precisionDistance && std::fabs(d.y) > b) (d.y > 0 ? swipeUp : swipeDown).Invoke();
    }
    if (!swiped && held <= tapTime) tap.Invoke();
    eventData = nullptr;
    delta = kest::Vec2(0);
    startedPos = kest::Vec2(0);
    realese.Invoke();
}

float InputController::PixelsPerUnit() const {
    const int height = kest::Runtime::Current().screen.height;
    if (referenceScreenHeight <= 0 || height <= 0) return maxDistance;
    return maxDistance * static_cast<float>(height) / referenceScreenHeight;
}

kest::RoutineHandle InputController::Delay(float _waitTime, std::function<void()> onComplete) {
    return StartRoutine(DelayRoutine(_waitTime, std::move(onComplete)));
}

void InputController::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<InputController>("InputController")
        .Field("maxDistance", &InputController::maxDistance)
        .Field("referenceScreenHeight", &InputController::referenceScreenHeight)
        .Field("precisionDistance", &InputController::precisionDistance)
        .Field("tapTime", &InputController::tapTime)
        .Field("holdTime", &InputController::holdTime);
}
