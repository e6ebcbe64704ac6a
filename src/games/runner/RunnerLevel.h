// RunnerLevel: the root of a runner level template. It announces the start of play to what its
// template binds (the tutorial) and the finish to its own events (the batch monitor listens), and
// keeps the run's figures for reports. The level flow itself is the template's GameManager.
// Lifetime: belongs to the runner scene; instance reads none once the level is gone.
#pragma once

#include <cstdint>

#include "base/KestBehaviour.h"
#include "kit/events/GameEvents.h"
#include "runtime/core/CallbackList.h"
#include "runtime/core/Object.h"

namespace kest {
class Transform;
}  // namespace kest

class RunnerLevel : public KestBehaviour {
public:
    static inline kest::Ref<RunnerLevel> instance;

    int32_t levelNumber = 1;
    kest::Ref<kest::Transform> player;
    VoidCallbackEvent onLevelStarted;
    BoolCallbackEvent onLevelFinished;  // with success
    kest::CallbackList<bool> finishEvent;

    void Awake() override;
    void OnLevelStarted() override;
    void OnLevelFinished(bool success) override;
    bool Playing() const { return playing; }
    double StartTime() const { return startTime; }

private:
    bool playing = false;
    bool finished = false;
    double startTime = 0;
};
