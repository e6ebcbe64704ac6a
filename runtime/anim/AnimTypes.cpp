/*
 * Describes the animation components and their update-mode enum to the store's field registry,
 * then adds the loaders for clips and controllers to the same store.
 */
#include "runtime/anim/AnimTypes.h"

#include "runtime/anim/AnimJson.h"
#include "runtime/anim/Animation.h"
#include "runtime/anim/Animator.h"
#include "runtime/assets/ResourceStore.h"

namespace kest {
namespace {

void RegisterAnimation(FieldRegistry& r) {
    r.AddEnum<AnimatorUpdateMode>("AnimatorUpdateMode", {{"Normal", AnimatorUpdateMode::Normal},
                                                         {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});
    // Only authored settings are listed; the list of states and the playing position stay out of
    // the registry. The strings are independent of the C++ member names.
    r.AddComponentType<Animation>("Animation")
        .Field("clips", &Animation::clips)
        .Field("clip", &Animation::clip)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Field("useUnscaledTime", &Animation::useUnscaledTime);
    r.AddComponentType<Animator>("Animator")
        .Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("updateMode", &Animator::updateMode);
}

}  // namespace

void RegisterAnimTypes(ResourceStore& store) {
    RegisterAnimation(store.Registry());
    AddAnimationLoaders(store);
}

}  // namespace kest
