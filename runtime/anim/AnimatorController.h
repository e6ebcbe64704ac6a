// AnimatorController: the asset an animator plays: layers of states (each playing one clip), the
// transitions between them and the parameters their conditions read. Animators share controllers and
// keep their own playing state and parameter values. Tests and code build controllers with the Add*
// calls; the asset layer fills the same fields from files. Names are addressed by
// Animator::StringToHash(name) as well as by name.
//
// A transition fires when all its conditions hold and, with hasExitTime, once the source state's
// normalised time passes exitTime (each loop of a looping state). A transition with neither never
// fires. Triggers used by a firing transition are consumed. fromState -1 means any state (except the
// destination itself). The duration is a fraction of the source state's length, or seconds with
// fixedDuration.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/anim/AnimationClip.h"
#include "runtime/core/Object.h"

namespace kest {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    int32_t nameHash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    int32_t parameterHash = 0;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int fromState = -1;  // index in the layer, -1 any state
    int toState = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of the source state
    float duration = 0;  // fraction of the source state's length, or seconds with fixedDuration
    bool fixedDuration = false;
    float offset = 0;  // normalised start time in the destination
};

struct AnimatorState {
    std::string name;
    int32_t nameHash = 0;
    Ref<AnimationClip> clip;
    float speed = 1;
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;  // layers above 0 blend over the ones below by this weight
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    // The index of the state with this name hash, or -1.
    int FindState(int32_t hash) const;
};

class AnimatorController : public Object {
public:
    std::string name;
    std::vector<AnimatorLayer> layers;
    std::vector<AnimatorParameter> parameters;

    // Adds a layer (layer 0 is made by the first AddState when there is none) and returns its index.
    int AddLayer(std::string layerName, float weight = 1);
    // Adds a state and returns its index in the layer; the first state of a layer is its default.
    int AddState(std::string stateName, Ref<AnimationClip> clip, int layer = 0);
    AnimatorParameter& AddParameter(std::string parameterName, AnimatorParameterType type);
    AnimatorTransition& AddTransition(int fromState, int toState, int layer = 0);
    // A condition on a parameter by name, added to a transition.
    static void AddCondition(AnimatorTransition& t, std::string_view parameter, ConditionMode mode,
                             float threshold = 0);

    // The index of a parameter by name hash, or -1.
    int FindParameter(int32_t hash) const;
};

}  // namespace kest
