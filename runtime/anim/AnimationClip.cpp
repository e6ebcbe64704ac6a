/*
 * Evaluates keyframed tracks and writes the results onto an object tree. Sample maps the playing
 * time to the clip's local time once, then for each track finds the target by path, evaluates the
 * keys and hands the value to Apply, which blends it with what the property holds now. Because
 * blending reads the live property, the order of Sample calls matters: later ones go over earlier
 * ones. Evaluation relies on keys being sorted by time.
 */
#include "runtime/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

namespace kest {
namespace {

Vec4 ToVec(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}
Color ToColor(const Vec4& v) {
    return {v.x, v.y, v.z, v.w};
}

// The object at a path below the root, or nullptr.
SceneObject* Resolve(SceneObject& root, const std::string& path) {
    if (path.empty()) return &root;
    Transform* t = root.GetTransform().Find(path);
    return t ? &t->GetSceneObject() : nullptr;
}

void Apply(SceneObject& target, AnimProperty property, Vec4 value, float weight) {
    // A weight of 0.25 takes a scale of 0.8 towards 1 to 0.85. Full weight returns the target
    // itself, so no rounding or old value leaks in.
    const auto blend = [weight](Vec4 from, Vec4 to) {
        return weight >= 1 ? to : from + (to - from) * weight;
    };
    Transform& t = target.GetTransform();
    switch (property) {
        case AnimProperty::LocalPosition:
            t.SetLocalPosition(Vec3(blend(Vec4(t.LocalPosition(), 0), value)));
            break;
        case AnimProperty::AnchoredPosition:
            if (RectTransform* r = RectTransform::Of(target))
                r->SetAnchoredPosition(Vec2(blend(Vec4(r->anchoredPosition, 0, 0), value)));
            break;
        case AnimProperty::LocalScale:
            t.SetLocalScale(Vec3(blend(Vec4(t.LocalScale(), 0), value)));
            break;
        case AnimProperty::LocalEulerAngles:
            // A partial weight blends as quaternions along the shorter arc, where blending the
            // angles one by one could swing the long way round. Between keys the angles are still
            // interpolated as numbers, so keys of 0 and 360 give a full turn.
            if (weight >= 1)
                t.SetLocalEulerAngles(Vec3(value));
            else
                t.SetLocalRotation(glm::slerp(t.LocalRotation(), QuatFromEulerDegrees(Vec3(value)), weight));
            break;
        case AnimProperty::CanvasGroupAlpha:
            if (CanvasGroup* g = target.GetComponent<CanvasGroup>())
                g->alpha = blend(Vec4(g->alpha), value).x;
            break;
        case AnimProperty::ImageColor:
            if (Image* i = target.GetComponent<Image>()) i->color = ToColor(blend(ToVec(i->color), value));
            break;
        case AnimProperty::TextColor:
            if (Text* x = target.GetComponent<Text>()) x->color = ToColor(blend(ToVec(x->color), value));
            break;
        case AnimProperty::ImageFillAmount:
            if (Image* i = target.GetComponent<Image>())
                i->SetFillAmount(blend(Vec4(i->FillAmount()), value).x);
            break;
        case AnimProperty::Active:
            // Active state cannot blend: the incoming clip takes over from half-way through a fade.
            if (weight >= 0.5f && target.ActiveSelf() != (value.x >= 0.5f)) target.SetActive(value.x >= 0.5f);
            break;
    }
}

}  // namespace

Vec4 AnimTrack::Evaluate(float time) const {
    if (keys.empty()) return Vec4(0);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than time. The two early returns guarantee that it is neither the
    // first key nor the end, so both neighbours exist.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    if (interpolation == Interpolation::Stepped || property == AnimProperty::Active || b.time <= a.time)
        return a.value;
    // Keys of 0.8 at 0 and 1 at 0.3 give f = 0.5 at time 0.15, hence 0.9.
    const float f = (time - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * f;
}

AnimTrack& AnimationClip::AddTrack(std::string path, AnimProperty property, std::vector<Keyframe> keys,
                                   Interpolation interpolation) {
    tracks.push_back({std::move(path), property, interpolation, std::move(keys)});
    AnimTrack& track = tracks.back();
    // The stable sort keeps keys of equal time in the given order, so two of them form a jump from
    // the first value to the second. The returned reference lasts only until another track is
    // added.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    return track;
}

// Must run after keys are appended directly to a track, as Evaluate searches by time and
// LastKeyTime reads just the final key.
void AnimationClip::SortKeys() {
    for (AnimTrack& t : tracks)
        std::stable_sort(t.keys.begin(), t.keys.end(),
                         [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationClip::LastKeyTime() const {
    float last = 0;
    for (const AnimTrack& t : tracks)
        if (!t.keys.empty()) last = std::max(last, t.keys.back().time);
    return last;
}

// For a looping clip of length 2, time 5 becomes 1 and -0.5 becomes 1.5; exactly 2 becomes 0. The
// length check also keeps fmod from dividing by zero.
float AnimationClip::WrapTime(float time) const {
    if (length <= 0) return 0;
    if (!loop) return std::clamp(time, 0.0f, length);
    float t = std::fmod(time, length);
    if (t < 0) t += length;
    return t;
}

void AnimationClip::Sample(SceneObject& root, float time, float weight) const {
    if (weight <= 0) return;
    const float local = WrapTime(time);
    for (const AnimTrack& track : tracks) {
        // Evaluate answers zeros for a track without keys, which would otherwise be written,
        // collapsing a scale for instance.
        if (track.keys.empty()) continue;
        if (SceneObject* target = Resolve(root, track.path))
            Apply(*target, track.property, track.Evaluate(local), weight);
    }
}

}  // namespace kest
