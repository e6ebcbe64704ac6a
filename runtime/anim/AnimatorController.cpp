/*
 * Builds a controller in memory by appending to its vectors of layers, states, transitions and
 * parameters, and hashes state and parameter names on the way in so that later lookups compare
 * integers.
 */
#include "runtime/anim/AnimatorController.h"

#include "runtime/anim/Animator.h"

namespace kest {

int AnimatorLayer::FindState(int32_t hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == hash) return static_cast<int>(i);
    return -1;
}

int AnimatorController::AddLayer(std::string layerName, float weight) {
    layers.push_back({std::move(layerName), weight, 0, {}, {}});
    return static_cast<int>(layers.size()) - 1;
}

// Missing layers are added first: on an empty controller, layer 2 creates indices 0, 1 and 2, the
// first of them named "Base Layer". The layer must not be negative.
int AnimatorController::AddState(std::string stateName, Ref<AnimationClip> clip, int layer) {
    while (static_cast<int>(layers.size()) <= layer) AddLayer(layers.empty() ? "Base Layer" : "Layer");
    AnimatorLayer& l = layers[static_cast<size_t>(layer)];
    // The hash has to be taken before stateName is moved into the new state.
    const int32_t hash = Animator::StringToHash(stateName);
    l.states.push_back({std::move(stateName), hash, clip, 1});
    return static_cast<int>(l.states.size()) - 1;
}

AnimatorParameter& AnimatorController::AddParameter(std::string parameterName, AnimatorParameterType type) {
    const int32_t hash = Animator::StringToHash(parameterName);
    parameters.push_back({std::move(parameterName), hash, type});
    return parameters.back();
}

// The returned reference points into the layer's vector, so finish filling in the transition,
// conditions included, before adding another to the same layer; growth may move it.
AnimatorTransition& AnimatorController::AddTransition(int fromState, int toState, int layer) {
    while (static_cast<int>(layers.size()) <= layer) AddLayer("Layer");
    AnimatorLayer& l = layers[static_cast<size_t>(layer)];
    AnimatorTransition t;
    t.fromState = fromState;
    t.toState = toState;
    l.transitions.push_back(t);
    return l.transitions.back();
}

void AnimatorController::AddCondition(AnimatorTransition& t, std::string_view parameter, ConditionMode mode,
                                      float threshold) {
    t.conditions.push_back({Animator::StringToHash(parameter), mode, threshold});
}

int AnimatorController::FindParameter(int32_t hash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].nameHash == hash) return static_cast<int>(i);
    return -1;
}

}  // namespace kest
