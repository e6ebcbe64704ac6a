// AIController: the computer's thrower on its blob object (a direct child of the thrower template's
// root, with the Painter and, on it or an ancestor, the SoftBody). Once started it throws on a rhythm:
// every 2 or 3 s of game time `throwEvent` fires and each subscribed Throw flings the blob along the
// ground with a random strength, back toward the middle on an axis where it has strayed
// RETURN_DISTANCE or more from the origin, in a random direction on that axis otherwise. It paints
// below the blob every frame. Entering a "Hole" trigger stops the force (the rhythm keeps beating);
// 3 s later it asks the level for a replacement and destroys its whole thrower copy (Thrower's fall).
// Lifetime: the rhythm, the delays and the subscriptions end with the component. Throw normally runs
// inside the rhythm routine it stops and restarts; stopping the calling routine is safe.
#pragma once

#include "games/paint/Thrower.h"
#include "runtime/core/CallbackList.h"

namespace kest {
class FieldRegistry;
class SoftBody;
}  // namespace kest

class AIController : public Thrower {
public:
    static constexpr float RETURN_DISTANCE = 2.5f;

    float forceDuplicator = 1;
    kest::Ref<kest::SoftBody> softBody;
    kest::CallbackList<> throwEvent;
    kest::RoutineHandle throwRoutine;

    void Awake() override;
    void Update() override;

    bool IsComputer() const override { return true; }
    void OnGameStarted() override;
    void Throw() override;

    // The direction on one axis for a blob at `coordinate`, given a random sign: toward the middle
    // once RETURN_DISTANCE away, else the sign.
    static float AxisDirection(float coordinate, int randomSign);

    static void RegisterFields(kest::FieldRegistry& r);

private:
    kest::Routine ThrowRoutine();
};
