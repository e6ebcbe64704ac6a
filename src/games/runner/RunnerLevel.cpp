#include "games/runner/RunnerLevel.h"

#include "runtime/core/Time.h"

void RunnerLevel::Awake() {
    KestBehaviour::Awake();
    instance = kest::Ref<RunnerLevel>(this);
}

void RunnerLevel::OnLevelStarted() {
    playing = true;
    startTime = kest::Time::GameTime();
    onLevelStarted.Invoke();
}

void RunnerLevel::OnLevelFinished(bool success) {
    if (finished) return;
    finished = true;
    playing = false;
    onLevelFinished.Invoke(success);
    finishEvent.Invoke(success);
}
