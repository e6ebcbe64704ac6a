#include "games/runner/RunnerCamera.h"

#include <algorithm>

#include "games/runner/RunnerLevel.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Time.h"

void RunnerCamera::LateUpdate() {
    const RunnerLevel* level = RunnerLevel::instance.Get();
    const kest::Transform* player = level ? level->player.Get() : nullptr;
    if (!player) return;
    const kest::Vec3 p = player->Position();
    kest::Transform& t = GetTransform();
    const kest::Vec3 at = t.Position();
    const float k = std::clamp(kest::Time::DeltaTime() * 4, 0.0f, 1.0f);
    t.SetPosition(kest::Vec3(at.x + (p.x * 0.5f + offset.x - at.x) * k, p.y + offset.y, p.z + offset.z));
}
