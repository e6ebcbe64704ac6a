#include "runtime/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"

namespace kest {

// 32-bit FNV-1a over the bytes, so names are case sensitive. Hashes compared with this one must be
// made the same way. The cast to an unsigned byte stops characters above 127 from being
// sign-extended, and the multiplication wraps in unsigned arithmetic, where overflow is defined.
int32_t Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

bool AnimatorStateInfo::IsName(std::string_view name) const {
    return nameHash == Animator::StringToHash(name);
}

// Keyed by the hash of the state or parameter name, so a bad call repeated every frame logs a
// single warning.
void Animator::ReportOnce(int32_t key, const std::string& message) {
    if (std::find(reported.begin(), reported.end(), key) != reported.end()) return;
    reported.push_back(key);
    Log::Warning(message);
}

// Takes the controller's layout the first time it is used, and again when the controller changes.
bool Animator::Bind() {
    const AnimatorController* c = controller.Get();
    if (!c) {
        bound = nullptr;
        return false;
    }
    // The instance id is compared along with the address, since a new controller may be allocated
    // where a destroyed one was. The sizes catch layers or parameters added to the same controller
    // while it is in use.
    if (c == bound && c->InstanceId() == boundId && runs.size() == c->layers.size() &&
        values.size() == c->parameters.size())
        return true;
    const bool sameController = c == bound && c->InstanceId() == boundId;
    bound = c;
    boundId = c->InstanceId();
    // Another controller starts from scratch, while the same one with a changed layout keeps its
    // running states and parameter values.
    if (!sameController) runs.clear();
    runs.resize(c->layers.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        const AnimatorLayer& l = c->layers[i];
        // An out-of-range default is pulled in: 5 with three states becomes 2. A layer without
        // states gets no current state here.
        if (runs[i].current < 0 && !l.states.empty())
            runs[i].current = std::clamp(l.defaultState, 0, static_cast<int>(l.states.size()) - 1);
    }
    if (!sameController) values.clear();
    const size_t known = values.size();
    values.resize(c->parameters.size());
    // Only newly added parameters take their defaults; when two were known and there are now
    // three, just index 2 is filled.
    for (size_t i = known; i < values.size(); ++i) {
        const AnimatorParameter& p = c->parameters[i];
        values[i] = {p.defaultFloat, p.defaultInt, p.defaultBool};
    }
    return true;
}

// A 2 second clip at state speed 2 lasts 1 second. The sign of the speed is dropped so that a
// length is not negative, and speed 0 falls back to the clip's own length to avoid dividing by
// zero. Answers 0 until Bind has succeeded.
float Animator::StateLength(int layer, int state) const {
    if (!bound || layer < 0 || layer >= static_cast<int>(bound->layers.size())) return 0;
    const AnimatorLayer& l = bound->layers[static_cast<size_t>(layer)];
    if (state < 0 || state >= static_cast<int>(l.states.size())) return 0;
    const AnimatorState& s = l.states[static_cast<size_t>(state)];
    const AnimationClip* clip = s.clip.Get();
    const float length = clip ? clip->length : 0;
    const float stateSpeed = std::fabs(s.speed);
    return stateSpeed > 0 ? length / stateSpeed : length;
}

// Checks the state only against negative values; callers pass a valid layer and an index taken
// from its run. The normalized time is not wrapped, so 2.5 on a looping state means halfway
// through its third pass.
AnimatorStateInfo Animator::Info(int layer, int state, float time) const {
    AnimatorStateInfo info;
    if (!bound || state < 0) return info;
    const AnimatorState& s = bound->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    info.nameHash = s.nameHash;
    info.length = StateLength(layer, state);
    info.normalizedTime = info.length > 0 ? time / info.length : 0;
    info.speed = s.speed;
    const AnimationClip* clip = s.clip.Get();
    info.loop = clip && clip->loop;
    return info;
}

// Being const, this cannot bind; until an Update, a play request or a parameter call has done so,
// the answer is an empty info.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (!bound || layer < 0 || layer >= static_cast<int>(runs.size())) return {};
    return Info(layer, runs[static_cast<size_t>(layer)].current, runs[static_cast<size_t>(layer)].time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!bound || layer < 0 || layer >= static_cast<int>(runs.size())) return {};
    const LayerRun& r = runs[static_cast<size_t>(layer)];
    return r.next >= 0 ? Info(layer, r.next, r.nextTime) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < static_cast<int>(runs.size()) && runs[static_cast<size_t>(layer)].next >= 0;
}

int Animator::LayerCount() const {
    const AnimatorController* c = controller.Get();
    return c ? static_cast<int>(c->layers.size()) : 0;
}

// Stores the request without touching the playing state. Each layer holds one request, so of
// several made before the next Update the last one wins.
void Animator::Request(int32_t hash, std::string_view name, int layer, float normalizedTime, bool fade,
                       float duration) {
    // Built only for a report: playing a state is on the UI's per-show path and must not allocate.
    auto label = [&] { return name.empty() ? Str("#", hash) : std::string(name); };
    if (!Bind()) {
        ReportOnce(hash, Str("Animator on '", Name(), "': no controller to play state '", label(), "'"));
        return;
    }
    int state = -1;
    if (layer < 0) {
        // A negative layer means search them all: the first layer that has the state is chosen and
        // its index written back to layer, which selects the run below.
        for (size_t i = 0; i < bound->layers.size() && state < 0; ++i)
            if ((state = bound->layers[i].FindState(hash)) >= 0) layer = static_cast<int>(i);
    } else if (layer < static_cast<int>(bound->layers.size())) {
        state = bound->layers[static_cast<size_t>(layer)].FindState(hash);
    }
    if (state < 0) {
        ReportOnce(hash, Str("Animator on '", Name(), "': no state '", label(), "'",
                             layer >= 0 ? Str(" on layer ", layer) : std::string()));
        return;
    }
    LayerRun& r = runs[static_cast<size_t>(layer)];
    r.pending = true;
    r.pendingState = state;
    r.pendingTime = normalizedTime;
    r.pendingFade = fade;
    r.pendingDuration = duration;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    Request(StringToHash(state), state, layer, normalizedTime, false, 0);
}
// The empty name makes a warning show the state as # and its hash.
void Animator::Play(int32_t stateHash, int layer, float normalizedTime) {
    Request(stateHash, {}, layer, normalizedTime, false, 0);
}
// The duration is a fraction of the current state's length, not seconds: 0.25 while a 2 second
// state plays fades for 0.5 seconds. The offset is likewise a fraction of the target state's
// length. Both are converted in Update.
void Animator::CrossFade(std::string_view state, float duration, int layer, float offset) {
    Request(StringToHash(state), state, layer, offset, true, duration);
}
void Animator::CrossFade(int32_t stateHash, float duration, int layer, float offset) {
    Request(stateHash, {}, layer, offset, true, duration);
}

// ---- parameters ---------------------------------------------------------------------------------

Animator::ParameterValue* Animator::Parameter(int32_t hash, std::string_view name,
                                              AnimatorParameterType type) {
    // The result points into values, which a later Bind may resize, so callers use it at once and
    // do not keep it.
    if (!Bind()) return nullptr;
    const int i = bound->FindParameter(hash);
    const std::string label = name.empty() ? Str("#", hash) : std::string(name);
    if (i < 0) {
        ReportOnce(hash, Str("Animator on '", Name(), "': no parameter '", label, "'"));
        return nullptr;
    }
    const AnimatorParameterType actual = bound->parameters[static_cast<size_t>(i)].type;
    const bool boolLike = [](AnimatorParameterType t) {
        return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
    }(type);
    const bool actualBoolLike =
        actual == AnimatorParameterType::Bool || actual == AnimatorParameterType::Trigger;
    // Bool and Trigger stand in for each other, as both live in the b field. Float and Int do not
    // mix: SetFloat on an Int parameter is reported and changes nothing.
    if (actual != type && !(boolLike && actualBoolLike)) {
        ReportOnce(hash, Str("Animator on '", Name(), "': parameter '", label, "' has another type"));
        return nullptr;
    }
    return &values[static_cast<size_t>(i)];
}

void Animator::SetFloat(std::string_view n, float v) {
    if (auto* p = Parameter(StringToHash(n), n, AnimatorParameterType::Float)) p->f = v;
}
void Animator::SetFloat(int32_t h, float v) {
    if (auto* p = Parameter(h, {}, AnimatorParameterType::Float)) p->f = v;
}
float Animator::GetFloat(std::string_view n) {
    auto* p = Parameter(StringToHash(n), n, AnimatorParameterType::Float);
    return p ? p->f : 0;
}
float Animator::GetFloat(int32_t h) {
    auto* p = Parameter(h, {}, AnimatorParameterType::Float);
    return p ? p->f : 0;
}
void Animator::SetInteger(std::string_view n, int v) {
    if (auto* p = Parameter(StringToHash(n), n, AnimatorParameterType::Int)) p->i = v;
}
void Animator::SetInteger(int32_t h, int v) {
    if (auto* p = Parameter(h, {}, AnimatorParameterType::Int)) p->i = v;
}
int Animator::GetInteger(std::string_view n) {
    auto* p = Parameter(StringToHash(n), n, AnimatorParameterType::Int);
    return p ? p->i : 0;
}
int Animator::GetInteger(int32_t h) {
    auto* p = Parameter(h, {}, AnimatorParameterType::Int);
    return p ? p->i : 0;
}
void Animator::SetBool(std::string_view n, bool v) {
    if (auto* p = Parameter(StringToHash(n), n, AnimatorParameterType::Bool)) p->b = v;
}
void Animator::SetBool(int32_t h, bool v) {
    if (auto* p = Parameter(h, {}, AnimatorParameterType::Bool)) p->b = v;
}
bool Animator::GetBool(std::string_view n) {
    auto* p = Parameter(StringToHash(n), n, AnimatorParameterType::Bool);
    return p && p->b;
}
bool Animator::GetBool(int32_t h) {
    auto* p = Parameter(h, {}, AnimatorParameterType::Bool);
    return p && p->b;
}
void Animator::SetTrigger(std::string_view n) {
    if (auto* p = Parameter(StringToHash(n), n, AnimatorParameterType::Trigger)) p->b = true;
}
void Animator::SetTrigger(int32_t h) {
    if (auto* p = Parameter(h, {}, AnimatorParameterType::Trigger)) p->b = true;
}

// ---- evaluation ---------------------------------------------------------------------------------

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    // All conditions must hold, and an empty list counts as holding, which lets a transition
    // depend on exit time alone. A condition on an unknown parameter blocks its transition.
    for (const AnimatorCondition& c : t.conditions) {
        const int i = bound->FindParameter(c.parameterHash);
        if (i < 0) return false;
        const ParameterValue& v = values[static_cast<size_t>(i)];
        const AnimatorParameterType type = bound->parameters[static_cast<size_t>(i)].type;
        const float number = type == AnimatorParameterType::Int ? static_cast<float>(v.i) : v.f;
        bool holds = false;
        switch (c.mode) {
            case ConditionMode::If:
                holds = v.b;
                break;
            case ConditionMode::IfNot:
                holds = !v.b;
                break;
            case ConditionMode::Greater:
                holds = number > c.threshold;
                break;
            case ConditionMode::Less:
                holds = number < c.threshold;
                break;
            case ConditionMode::Equals:
                holds = number == c.threshold;
                break;
            case ConditionMode::NotEqual:
                holds = number != c.threshold;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// Called only for the transition actually taken, so triggers tested by rejected transitions stay
// set for later steps.
void Animator::ConsumeTriggers(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions) {
        const int i = bound->FindParameter(c.parameterHash);
        if (i >= 0 && bound->parameters[static_cast<size_t>(i)].type == AnimatorParameterType::Trigger)
            values[static_cast<size_t>(i)].b = false;
    }
}

void Animator::StartFade(int layerIndex, int to, float durationSeconds, float offset) {
    LayerRun& r = runs[static_cast<size_t>(layerIndex)];
    const float start = offset * StateLength(layerIndex, to);
    // With no duration, or no state to fade from, the switch is immediate; resetting next also
    // drops a fade in progress.
    if (durationSeconds <= 0 || r.current < 0) {
        r.current = to;
        r.time = start;
        r.next = -1;
        return;
    }
    // If a fade is already running, its incoming state is replaced and the blend restarts from
    // zero, while the outgoing state keeps playing.
    r.next = to;
    r.nextTime = start;
    r.fadeElapsed = 0;
    r.fadeDuration = durationSeconds;
}

void Animator::Advance(int layerIndex, float delta) {
    LayerRun& r = runs[static_cast<size_t>(layerIndex)];
    const AnimatorLayer& layer = bound->layers[static_cast<size_t>(layerIndex)];
    if (r.current < 0) return;
    const float length = StateLength(layerIndex, r.current);
    // Taken before time moves, so that the exit-time test below can see the interval covered by
    // this step.
    const float before = length > 0 ? r.time / length : 0;
    r.time += delta;
    if (r.next >= 0) {
        r.nextTime += delta;
        r.fadeElapsed += delta;
        if (r.fadeElapsed >= r.fadeDuration) {
            // The incoming state keeps the time it gathered during the fade, so its motion
            // continues without a jump.
            r.current = r.next;
            r.time = r.nextTime;
            r.next = -1;
        }
        return;  // transitions do not interrupt a cross-fade
    }
    const float after = length > 0 ? r.time / length : 0;
    // List order is priority: the first transition that passes every test is taken and the rest
    // are not looked at.
    for (const AnimatorTransition& t : layer.transitions) {
        if (t.fromState >= 0 && t.fromState != r.current) continue;
        // An any-state transition to the state already playing is ignored; otherwise it would
        // restart that state for as long as its conditions held.
        if (t.fromState < 0 && t.toState == r.current) continue;
        if (t.toState < 0 || t.toState >= static_cast<int>(layer.states.size())) continue;
        // With neither exit time nor conditions nothing would hold it back, so it is never taken.
        if (!t.hasExitTime && t.conditions.empty()) continue;
        if (t.hasExitTime) {
            // Passed the exit point in this step: the first time, or once per loop after that.
            const bool reached = after >= t.exitTime;
            // With exit time 0.9, a step from 0.85 to 0.95 crosses it for the first time. A step
            // from 1.85 to 1.95 crosses again, as floor(1.05) is above floor(0.95), while 1.2 to
            // 1.3 does not. If the conditions fail at a crossing, the transition waits for the
            // next one.
            const bool crossed =
                before < t.exitTime || std::floor(after - t.exitTime) > std::floor(before - t.exitTime);
            if (!reached || !crossed) continue;
        }
        if (!ConditionsHold(t)) continue;
        ConsumeTriggers(t);
        // A non-fixed duration is a fraction of the outgoing state's length: 0.25 of a 2 second
        // state is 0.5 seconds.
        StartFade(layerIndex, t.toState, t.fixedDuration ? t.duration : t.duration * length, t.offset);
        break;
    }
}

// Every layer is advanced before any is sampled. Sampling can activate objects and run their
// callbacks, and a play request made there waits for the next Update.
void Animator::Update(float deltaTime) {
    if (!Bind()) return;
    const float delta = deltaTime * speed;
    for (size_t i = 0; i < runs.size(); ++i) {
        LayerRun& r = runs[i];
        const int layer = static_cast<int>(i);
        // Requests are handled ahead of Advance and, unlike transitions, do interrupt a running
        // fade. The state they start also moves by this step's delta before it is sampled.
        if (r.pending) {
            r.pending = false;
            const int to = r.pendingState;
            if (r.pendingFade) {
                StartFade(layer, to, r.pendingDuration * StateLength(layer, r.current), r.pendingTime);
            } else {
                const bool keep = r.pendingTime == KeepTime;
                // KeepTime leaves the time alone when the state is already current and starts any
                // other state at 0. Otherwise the value is a fraction: 0.5 of a 2 second state
                // starts at 1 second.
                if (!(keep && to == r.current)) r.time = keep ? 0 : r.pendingTime * StateLength(layer, to);
                r.current = to;
                r.next = -1;
            }
        }
        Advance(layer, delta);
    }
    // Sample layer by layer; a cross-fade blends the incoming state over the outgoing one.
    // State time is in state seconds (the clip's over the state's speed); the clip is sampled in its own.
    SceneObject& root = GetSceneObject();
    const auto sample = [&](const AnimatorState& state, float time, float weight) {
        // At state speed 2, state time 0.5 samples the clip at 1 second, undoing the division in
        // StateLength.
        if (const AnimationClip* c = state.clip.Get()) c->Sample(root, time * std::fabs(state.speed), weight);
    };
    for (size_t i = 0; i < runs.size(); ++i) {
        const LayerRun& r = runs[i];
        const AnimatorLayer& layer = bound->layers[i];
        // The first layer is applied in full whatever its authored weight; later layers blend over
        // the result of those before them.
        const float weight = i == 0 ? 1.0f : Clamp01(layer.weight);
        if (r.current >= 0) sample(layer.states[static_cast<size_t>(r.current)], r.time, weight);
        // The outgoing state was written just above, so this blends from its pose. With 0.1 of 0.4
        // seconds elapsed on a layer of weight 0.5, the incoming weight is 0.25 * 0.5 = 0.125.
        if (r.next >= 0)
            sample(layer.states[static_cast<size_t>(r.next)], r.nextTime,
                   weight * Clamp01(r.fadeDuration > 0 ? r.fadeElapsed / r.fadeDuration : 1));
    }
}

// The per-frame entry; unscaled time keeps the animator running while the time scale is 0.
void Animator::Update() {
    const TimeState& t = Runtime::Current().time;
    Update(updateMode == AnimatorUpdateMode::UnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

}  // namespace kest
