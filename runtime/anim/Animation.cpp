/*
 * Turns clips into named states and moves the playing one forward each frame. Authored clips are
 * copied into the state list by SyncStates, which Play and GetState call first, so both work even
 * before Awake has run. Play enables a single state, Update feeds the chosen frame time to Step,
 * and Step advances that state, samples its clip and disables it at the end. A state's time is
 * stored unwrapped; the clip wraps or clamps it when sampled.
 */
#include "runtime/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"

namespace kest {

float AnimationState::Length() const {
    const AnimationClip* c = clip.Get();
    return c ? c->length : 0;
}

float AnimationState::NormalizedTime() const {
    const float length = Length();
    return length > 0 ? time / length : 0;
}

void AnimationState::SetNormalizedTime(float value) {
    time = value * Length();
}

// Safe to repeat: a name that already has a state is skipped, so a clip put there by AddClip is
// kept, and of two authored clips with the same name the first wins.
void Animation::SyncStates() {
    // Authored clips become states the first time the player is used.
    for (const auto& ref : clips) {
        const AnimationClip* c = ref.Get();
        if (c && !Find(c->name)) {
            AnimationState s;
            s.name = c->name;
            s.clip = ref;
            states.push_back(std::move(s));
        }
    }
    if (const AnimationClip* c = clip.Get(); c && !Find(c->name)) AddClip(clip);
}

AnimationState* Animation::Find(std::string_view name) {
    for (AnimationState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

void Animation::AddClip(Ref<AnimationClip> ref, std::string name) {
    const AnimationClip* c = ref.Get();
    if (!c) {
        Log::Warning(Str("Animation on '", Name(), "': AddClip was given no clip"));
        return;
    }
    if (name.empty()) name = c->name;
    // Replacing swaps only the clip; the state's time, speed and enabled flag carry on.
    if (AnimationState* existing = Find(name)) {
        existing->clip = ref;
        return;
    }
    AnimationState s;
    s.name = std::move(name);
    s.clip = ref;
    states.push_back(std::move(s));
}

AnimationState* Animation::GetState(std::string_view name) {
    SyncStates();
    return Find(name);
}

bool Animation::Play(std::string_view name) {
    SyncStates();
    if (name.empty() && clip) name = clip->name;
    AnimationState* s = Find(name);
    if (!s || !s->clip) {
        if (std::find(reportedMissing.begin(), reportedMissing.end(), name) == reportedMissing.end()) {
            reportedMissing.emplace_back(name);
            Log::Warning(Str("Animation on '", Name(), "': no clip named '", name, "'"));
        }
        return false;
    }
    for (AnimationState& other : states) other.enabled = false;
    s->enabled = true;
    // Backward playback starts at the end, since Step treats time 0 as its finish.
    s->time = s->speed < 0 ? s->Length() : 0;
    // Copied out of the state first, because sampling may run callbacks that add states and move
    // the vector's storage, leaving s dangling.
    const Ref<AnimationClip> playing = s->clip;
    const float time = s->time;
    playing->Sample(GetSceneObject(), time);
    return true;
}

// Leaves each state's time and the object's sampled look as they are; a later Play resets the
// time.
void Animation::Stop() {
    for (AnimationState& s : states) s.enabled = false;
}

bool Animation::IsPlaying() const {
    return std::any_of(states.begin(), states.end(), [](const AnimationState& s) { return s.enabled; });
}

bool Animation::IsPlaying(std::string_view name) const {
    return std::any_of(states.begin(), states.end(),
                       [&](const AnimationState& s) { return s.enabled && s.name == name; });
}

AnimationState* Animation::PlayingState() {
    for (AnimationState& s : states)
        if (s.enabled) return &s;
    return nullptr;
}

void Animation::Sample() {
    if (AnimationState* s = PlayingState(); s && s->clip) s->clip->Sample(GetSceneObject(), s->time);
}

void Animation::Step(float deltaTime) {
    AnimationState* s = PlayingState();
    if (!s) return;
    const AnimationClip* c = s->clip.Get();
    if (!c) {
        s->enabled = false;
        return;
    }
    s->time += deltaTime * s->speed;
    // With length 0.3 and speed 1, a step from 0.29 to 0.306 finishes; the clip clamps the sample
    // to 0.3, so the last keys are written before the state is disabled.
    const bool finished = !c->loop && (s->speed >= 0 ? s->time >= c->length : s->time <= 0);
    const size_t index = static_cast<size_t>(s - states.data());
    const float time = s->time;
    // Sampling can switch objects on and off, whose callbacks may add clips to this player: the state
    // is found again by index afterwards.
    c->Sample(GetSceneObject(), time);
    if (finished && index < states.size()) states[index].enabled = false;
}

void Animation::Awake() {
    SyncStates();
}

void Animation::OnEnable() {
    if (playAutomatically && clip && !startedAutomatically) {
        // Only the first enable with a clip set starts playback; switching the object off and on
        // later does not restart it.
        startedAutomatically = true;
        Play();
    }
}

void Animation::Update() {
    const TimeState& t = Runtime::Current().time;
    Step(useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

}  // namespace kest
