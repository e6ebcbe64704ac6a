// CanvasGroupSetAlphaJob: fades a canvas group's alpha linearly from where it stood when the job was
// started to a target, over a duration of real time. Started by UIElement for canvas-group elements;
// a new fade on the same group stops the running one first (by target). Run by
// AnimationSystem<CanvasGroupSetAlphaJob>; completing it (infinite step) lands on the target alpha.
#pragma once

#include "runtime/core/Object.h"
#include "runtime/ui/CanvasGroup.h"
#include "ui/IAnimationJob.h"

namespace KestTemplateNamespace {

class CanvasGroupSetAlphaJob : public IAnimationJob {
public:
    kest::Ref<kest::CanvasGroup> canvasGroup;
    float initialAlpha = 0;
    float targetAlpha = 1;
    float speed = 1;  // 1 / duration
    float t = 0;      // 0 to 1

    // Reads the start alpha from the group; duration must be above 0.
    void Initialize(kest::CanvasGroup& group, float target, float duration);
    static CanvasGroupSetAlphaJob& Start(kest::CanvasGroup& group, float target, float duration);

    bool Execute(float deltaTime) override;
    bool CheckAnimatedObject(const kest::Object* animatedObject) const override {
        return animatedObject && canvasGroup.Get() == animatedObject;
    }
    bool IsValid() const override { return static_cast<bool>(canvasGroup); }
    void Clear() override { canvasGroup.Reset(); }
};

}  // namespace KestTemplateNamespace
