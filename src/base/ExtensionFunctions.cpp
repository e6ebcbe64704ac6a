#include "base/DelayManager.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "runtime/tween/TweenService.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"

namespace ExtensionFunctions {

void ButtonNotFunctionalFeedback(kest::Button& button) {
    kest::TweenService& tweens = kest::Engine::Current().Tweens();
    const kest::Ref<kest::Object> target(&button);
    // Completing the running flash puts colour and scale back where it started.
    tweens.CompleteByTarget(target);

    kest::Transform& transform = button.GetTransform();
    if (auto* image = button.GetSceneObject().GetComponent<kest::Image>()) {
        kest::Ref<kest::Image> img(image);
        tweens
            .To<kest::Color>([img] { return img ? img->color : kest::Color::White(); },
                             [img](kest::Color c) {
                                 if (img) img->color = c;
                             },
                             kest::Color(1, 0, 0, 1), 0.12f)
            .SetTarget(target)
            .SetLoops(2, kest::LoopType::Yoyo);
    }
    kest::Ref<kest::Transform> tr(&transform);
    tweens
        .To<kest::Vec3>([tr] { return tr ? tr->LocalScale() : kest::Vec3(1); },
                        [tr](kest::Vec3 v) {
                            if (tr) tr->SetLocalScale(v);
                        },
                        transform.LocalScale() * 1.2f, 0.12f)
        .SetTarget(target)
        .SetLoops(2, kest::LoopType::Yoyo);
}

}  // namespace ExtensionFunctions
