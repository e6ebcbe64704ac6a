#include "games/paint/AIController.h"

#include <algorithm>
#include <cmath>

#include "games/paint/Painter.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/SoftBody.h"

float AIController::AxisDirection(float coordinate, int randomSign) {
    if (std::fabs(coordinate) < RETURN_DISTANCE) return static_cast<float>(randomSign);
    return -std::clamp(coordinate, -1.0f, 1.0f);
}

void AIController::Awake() {
    softBody = kest::Ref<kest::SoftBody>(GetComponentInParent<kest::SoftBody>());
    mPainter = kest::Ref<Painter>(GetComponent<Painter>());
}

void AIController::Update() {
    if (Painter* painter = mPainter.Get()) painter->RaycastDown(false);
}

void AIController::OnGameStarted() {
    move = true;
    if (!throwRoutine) throwRoutine = StartRoutine(ThrowRoutine());
    kest::Ref<AIController> self(this);
    throwEvent.AddListener([self] {
        if (AIController* thrower = self.Get()) thrower->Throw();
    });
}

kest::Routine AIController::ThrowRoutine() {
    const int seconds = kest::Runtime::Current().random.RangeInclusive(2, 3);
    co_await kest::WaitSeconds{static_cast<float>(seconds)};
    throwEvent.Invoke();
}

void AIController::Throw() {
    kest::Random& random = kest::Runtime::Current().random;
    const int sx = random.Range(0, 2) == 0 ? -1 : 1;
    const int sz = random.Range(0, 2) == 0 ? -1 : 1;
    const kest::Vec3 at = GetTransform().Position();
    const float dx = AxisDirection(at.x, sx);
    const float dz = AxisDirection(at.z, sz);
    const int ex = random.RangeInclusive(2, 4);
    const int ez = random.RangeInclusive(2, 4);
    if (move)
        if (kest::SoftBody* body = softBody.Get()) {
            body->ApplyImpulse({dx * static_cast<float>(ex) * forceDuplicator, 0,
                                dz * static_cast<float>(ez) * forceDuplicator});
            Thrown();
        }
    if (throwRoutine) StopRoutine(throwRoutine);
    throwRoutine = StartRoutine(ThrowRoutine());
}

void AIController::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<AIController>("AIController")
        .Field("forceDuplicator", &AIController::forceDuplicator)
        .Field("move", &AIController::move);
}
