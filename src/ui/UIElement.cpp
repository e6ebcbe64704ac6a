/*
 * Turns show and hide requests into transitions on whichever component carries the element, and
 * switches objects on or off around them. Show activates the object and its canvas before it
 * starts a transition; Hide starts the transition first and uses the seconds it answers to time
 * the deactivation. The isVisible flag flips at the start of either call, so a repeated request
 * does nothing and a show can overtake a hide still in progress.
 */
#include "ui/UIElement.h"

#include <cmath>

#include "runtime/anim/Animation.h"
#include "runtime/anim/Animator.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/SceneObject.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "ui/AnimationSystem.h"
#include "ui/CanvasGroupSetAlphaJob.h"
#include "ui/ObjectSetActiveDelayedJob.h"

namespace KestTemplateNamespace {

void UIElement::RegisterFields(kest::FieldRegistry& r) {
    r.AddEnum<UIElementType>("UIElementType", UI_ELEMENT_TYPE_NAMES);
    r.AddRecordType<UIElement>("UIElement")
        .Field("m_type", &UIElement::m_type)
        .Field("m_navigationHandler", &UIElement::m_navigationHandler)
        .Field("showAnimation", &UIElement::showAnimation)
        .Field("hideAnimation", &UIElement::hideAnimation);
}

void UIElement::Initialize(UIElementCanvas* canvas) {
    canvasHolder = canvas;
    // Hide returns early for an element already marked hidden, so the flag is raised first to make
    // it really switch the objects off.
    isVisible = true;
    Hide(0);
}

void UIElement::Show(float duration) {
    if (isVisible) return;
    isVisible = true;
    kest::Component* handler = m_navigationHandler.Get();
    if (!handler) return;

    // A show during hiding cancels the pending switch-offs before anything is switched on.
    kest::SceneObject& object = handler->GetSceneObject();
    AnimationSystem<ObjectSetActiveDelayedJob>::StopAnimation(&object, false);
    object.SetActive(true);
    if (canvasHolder) {
        if (kest::Canvas* canvas = canvasHolder->Canvas.Get()) {
            kest::SceneObject& canvasObject = canvas->GetSceneObject();
            // The canvas can have a switch-off of its own pending, queued when its last visible
            // element was hidden, so it is cancelled separately.
            AnimationSystem<ObjectSetActiveDelayedJob>::StopAnimation(&canvasObject, false);
            canvasObject.SetActive(true);
        }
    }

    // A canvas group wins over the animation names, which are then ignored.
    if (dynamic_cast<kest::CanvasGroup*>(handler)) {
        HandleCanvasGroup(1, duration);
    } else if (!showAnimation.empty()) {
        if (dynamic_cast<kest::Animation*>(handler))
            HandleAnimation(showAnimation, duration);
        else if (dynamic_cast<kest::Animator*>(handler))
            HandleAnimator(showAnimation, duration);
    }
}

void UIElement::Hide(float duration) {
    if (!isVisible) return;
    isVisible = false;
    kest::Component* handler = m_navigationHandler.Get();
    if (!handler) return;
    kest::SceneObject& object = handler->GetSceneObject();

    // Stays 0 for an instant hide and for a handler with no usable transition; the objects then go
    // off within this call.
    float a = 0;
    if (duration != 0) {
        if (dynamic_cast<kest::CanvasGroup*>(handler)) {
            a = HandleCanvasGroup(0, duration);
        } else if (!hideAnimation.empty() && dynamic_cast<kest::Animation*>(handler)) {
            a = HandleAnimation(hideAnimation, duration);
        } else if (!hideAnimation.empty() && dynamic_cast<kest::Animator*>(handler)) {
            a = HandleAnimator(hideAnimation, duration);
        }
    }
    DeactivateAfter(object, a);

    // This element's flag is already down, so only its neighbours can keep the canvas on. The
    // canvas waits the same time as the object, or it would cut the transition short.
    if (!canvasHolder || canvasHolder->AnyVisible()) return;
    if (kest::Canvas* canvas = canvasHolder->Canvas.Get()) DeactivateAfter(canvas->GetSceneObject(), a);
}

void UIElement::DeactivateAfter(kest::SceneObject& object, float seconds) {
    if (seconds > 0)
        ObjectSetActiveDelayedJob::Start(object, false, seconds);
    else
        object.SetActive(false);
}

float UIElement::HandleCanvasGroup(float targetAlpha, float duration) {
    // The cast is unchecked: Show and Hide call this only after a dynamic_cast has confirmed the
    // type. The two animation handlers below rely on the same.
    auto* group = static_cast<kest::CanvasGroup*>(m_navigationHandler.Get());
    // Stops an opposite fade still running, so that two jobs do not write the same alpha.
    AnimationSystem<CanvasGroupSetAlphaJob>::StopAnimation(group, false);
    float result = 0;
    if (duration != 0) {
        // The fade always runs the whole range, whatever alpha it interrupts.
        result = std::fabs(duration);
        group->alpha = 1 - targetAlpha;
        CanvasGroupSetAlphaJob::Start(*group, targetAlpha, result);
    } else {
        group->alpha = targetAlpha;
    }
    // Pointer blocking changes at once, so a fading-out menu no longer swallows taps.
    group->blocksRaycasts = targetAlpha > 0;
    return result;
}

float UIElement::HandleAnimation(const std::string& animation, float duration) {
    auto* player = static_cast<kest::Animation*>(m_navigationHandler.Get());
    player->Play(animation);
    kest::AnimationState* state = player->GetState(animation);
    const float length = state ? state->Length() : 0.0f;
    if (state) {
        // Scales playback to fill the requested time: a 0.5 s clip with a duration of 0.25 plays
        // at speed 2. The length check keeps an empty clip from getting speed 0.
        state->speed = duration > 0 && length > 0 ? length / duration : 1.0f;
        // Reached from Show alone, as Hide skips transitions of duration 0. Sampling applies the
        // final pose now instead of at the next animation update.
        if (duration == 0) {
            state->SetNormalizedTime(1);
            player->Sample();
        }
    }
    // A negative duration answers the clip's own length, or 0 when the clip is missing, in which
    // case Hide deactivates at once.
    return duration >= 0 ? duration : length;
}

float UIElement::HandleAnimator(const std::string& animation, float duration) {
    auto* animator = static_cast<kest::Animator*>(m_navigationHandler.Get());
    animator->Play(animation, 0, duration == 0 ? 1.0f : 0.0f);
    // A zero-length update makes the animator enter the requested state, so the length read next
    // belongs to it and not to the previous state.
    animator->Update(0.0f);
    const float length = animator->GetCurrentAnimatorStateInfo(0).length;
    // The speed belongs to the whole animator and outlasts this call, so it is written each time,
    // back to 1 when no fitting is wanted.
    animator->speed = duration > 0 && length > 0 ? length / duration : 1.0f;
    return duration >= 0 ? duration : length;
}

}  // namespace KestTemplateNamespace
