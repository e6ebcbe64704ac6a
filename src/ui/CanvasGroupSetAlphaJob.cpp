/*
 * Fades by progress rather than by elapsed seconds: Start takes a pooled job and records both end
 * points, and each Execute advances t and blends the alpha from it.
 */
#include "ui/CanvasGroupSetAlphaJob.h"

#include "ui/AnimationSystem.h"

namespace KestTemplateNamespace {

void CanvasGroupSetAlphaJob::Initialize(kest::CanvasGroup& group, float target, float duration) {
    canvasGroup = kest::Ref<kest::CanvasGroup>(&group);
    initialAlpha = group.alpha;
    targetAlpha = target;
    // A duration of 0.5 gives speed 2, so a 0.1 s step adds 0.2 to t.
    speed = 1.0f / duration;
    t = 0;
}

CanvasGroupSetAlphaJob& CanvasGroupSetAlphaJob::Start(kest::CanvasGroup& group, float target, float duration) {
    CanvasGroupSetAlphaJob& job = AnimationSystem<CanvasGroupSetAlphaJob>::NewAnimation();
    job.Initialize(group, target, duration);
    return job;
}

bool CanvasGroupSetAlphaJob::Execute(float deltaTime) {
    kest::CanvasGroup* group = canvasGroup.Get();
    if (!group) return false;
    t += speed * deltaTime;  // an infinite step lands at once
    if (t < 1) {
        group->alpha = initialAlpha + t * (targetAlpha - initialAlpha);
        return true;
    }
    // Writes the exact target, so a step that takes t past 1 does not overshoot.
    group->alpha = targetAlpha;
    return false;
}

}  // namespace KestTemplateNamespace
