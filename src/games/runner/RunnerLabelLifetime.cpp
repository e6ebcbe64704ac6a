#include "games/runner/RunnerLabelLifetime.h"

#include "runtime/core/Runtime.h"
#include "runtime/core/Time.h"

void RunnerLabelLifetime::Update() {
    age += kest::Time::DeltaTime();
    if (age >= seconds) kest::Runtime::Current().Destroy(GetSceneObject());
}
