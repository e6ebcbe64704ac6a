// Animation: the clip player component. It holds named clips, plays one at a time (Play stops the
// others and starts from the beginning) and samples the playing clip onto its own object and
// descendants every frame, in the Update stage. A state that is not looping stops once it has sampled
// its last frame; IsPlaying then answers false.
//
// The state's time may be set directly (normalizedTime = 1 jumps to the end); the next frame samples
// it, or Sample() does at once. Play samples the clip's first frame at once, so a panel never shows a
// frame of its previous look. Playing a clip the player does not have is logged once per name and
// changes nothing else; the caller's own activation of the object still happens.
// With useUnscaledTime the player advances in real time, so it runs while the time scale is 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/anim/AnimationClip.h"
#include "runtime/core/Component.h"

namespace kest {

class AnimationState {
public:
    const std::string& Name() const { return name; }
    Ref<AnimationClip> Clip() const { return clip; }
    // The clip's length in seconds (0 for a missing clip).
    float Length() const;
    float time = 0;   // seconds since the start, scaled by speed
    float speed = 1;  // negative plays backwards
    bool enabled = false;
    float NormalizedTime() const;
    void SetNormalizedTime(float value);

private:
    friend class Animation;
    std::string name;
    Ref<AnimationClip> clip;
};

class Animation : public Component {
public:
    // Authored: the clips by name (each clip's own name) and the one to play when enabled.
    std::vector<Ref<AnimationClip>> clips;
    Ref<AnimationClip> clip;
    bool playAutomatically = true;
    bool useUnscaledTime = false;

    // Adds a clip under a name (its own name when empty), replacing one of the same name.
    void AddClip(Ref<AnimationClip> clip, std::string name = {});
    // Plays the named clip from the start, or the default clip for an empty name. False when missing.
    bool Play(std::string_view name = {});
    void Stop();
    bool IsPlaying() const;
    bool IsPlaying(std::string_view name) const;
    // The state of a clip, or nullptr when the player has no clip of that name.
    AnimationState* GetState(std::string_view name);
    AnimationState* operator[](std::string_view name) { return GetState(name); }
    // The playing state, or nullptr.
    AnimationState* PlayingState();
    // Samples the playing state at its current time now.
    void Sample();
    // Advances by `deltaTime` seconds and samples; the per-frame step calls it with the frame's time.
    void Step(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void SyncStates();
    AnimationState* Find(std::string_view name);
    std::vector<AnimationState> states;
    std::vector<std::string> reportedMissing;
    bool startedAutomatically = false;
};

}  // namespace kest
