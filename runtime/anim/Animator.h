// Animator: the state-machine player component. It plays the states of its controller's layers,
// evaluates transitions on its parameters, cross-fades between states and samples the clips onto its
// own object and descendants every frame (Update stage), in game time, or in real time with
// updateMode UnscaledTime so that UI animations run while the time scale is 0.
//
// Play and CrossFade are requests carried out at the next evaluation (the next frame, or Update(0) to
// evaluate at once), so right after the call the current state info still describes the state being
// left. Length in the state info is the clip's length over the state's own speed; the animator's
// overall speed is not in it (a caller that wants a state to last d seconds sets speed = length / d).
// States and parameters are addressed by name or by StringToHash(name). An unknown state or parameter
// is logged once per name and the call is ignored.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/anim/AnimatorController.h"
#include "runtime/core/Component.h"

namespace kest {

enum class AnimatorUpdateMode { Normal, UnscaledTime };

struct AnimatorStateInfo {
    int32_t nameHash = 0;
    float length = 0;          // seconds
    float normalizedTime = 0;  // integer part: completed loops
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view name) const;
};

class Animator : public Component {
public:
    Ref<AnimatorController> controller;
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    // Any stable hash: 32-bit FNV-1a of the name.
    static int32_t StringToHash(std::string_view name);
    static constexpr float KeepTime = -std::numeric_limits<float>::infinity();

    // Plays a state from a normalised time (KeepTime: from the start, or on where it is when it is
    // playing already). layer -1: the first layer that has the state.
    void Play(std::string_view state, int layer = -1, float normalizedTime = KeepTime);
    void Play(int32_t stateHash, int layer = -1, float normalizedTime = KeepTime);
    // Fades from the current state into another over a fraction of the current state's length.
    void CrossFade(std::string_view state, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = 0);
    void CrossFade(int32_t stateHash, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = 0);

    // Evaluates now: carries out pending requests, advances by deltaTime x speed, follows transitions
    // and samples. Update(0) evaluates without advancing.
    void Update(float deltaTime);
    void Update() override;

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    int LayerCount() const;

    void SetFloat(std::string_view name, float value);
    void SetFloat(int32_t hash, float value);
    float GetFloat(std::string_view name);
    float GetFloat(int32_t hash);
    void SetInteger(std::string_view name, int value);
    void SetInteger(int32_t hash, int value);
    int GetInteger(std::string_view name);
    int GetInteger(int32_t hash);
    void SetBool(std::string_view name, bool value);
    void SetBool(int32_t hash, bool value);
    bool GetBool(std::string_view name);
    bool GetBool(int32_t hash);
    void SetTrigger(std::string_view name);
    void SetTrigger(int32_t hash);

private:
    struct LayerRun {
        int current = -1;
        float time = 0;  // seconds into the current state (state speed applied)
        int next = -1;   // cross-fade destination, -1 when none
        float nextTime = 0;
        float fadeElapsed = 0;
        float fadeDuration = 0;
        // A request from Play/CrossFade waiting for the next evaluation.
        bool pending = false;
        int pendingState = -1;
        float pendingTime = 0;
        bool pendingFade = false;
        float pendingDuration = 0;
    };
    struct ParameterValue {
        float f = 0;
        int i = 0;
        bool b = false;
    };

    bool Bind();
    void Request(int32_t hash, std::string_view name, int layer, float normalizedTime, bool fade,
                 float duration);
    ParameterValue* Parameter(int32_t hash, std::string_view name, AnimatorParameterType type);
    void ReportOnce(int32_t key, const std::string& message);
    float StateLength(int layer, int state) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    void ConsumeTriggers(const AnimatorTransition& t);
    void StartFade(int layerIndex, int to, float durationSeconds, float offset);
    void Advance(int layerIndex, float delta);
    AnimatorStateInfo Info(int layer, int state, float time) const;

    const AnimatorController* bound = nullptr;
    uint64_t boundId = 0;
    std::vector<LayerRun> runs;
    std::vector<ParameterValue> values;
    std::vector<int32_t> reported;
};

}  // namespace kest
