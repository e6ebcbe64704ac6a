// AnimationClip: an asset of keyframed properties of an object and of its descendants, addressed by a
// path relative to the animated object ("" is the object itself, "Panel/Title" a grandchild by name).
// Clip players (Animation) and animators sample clips onto the object they sit on; several players
// may share one clip. Owned by whoever created it (the resource store for loaded clips); others keep
// Ref<AnimationClip>.
//
// Values are four floats whatever the property; each property reads the components it needs:
//   LocalPosition xyz, AnchoredPosition xy, LocalScale xyz, LocalEulerAngles xyz (degrees),
//   CanvasGroupAlpha x, ImageColor rgba, ImageFillAmount x, Active x (>= 0.5 is active, always stepped).
// A track whose path or component is missing is skipped when sampling.
#pragma once

#include <string>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/assets/Asset.h"
#include "runtime/core/Object.h"

namespace kest {

class SceneObject;

enum class AnimProperty {
    LocalPosition,
    AnchoredPosition,
    LocalScale,
    LocalEulerAngles,
    CanvasGroupAlpha,
    ImageColor,
    TextColor,
    ImageFillAmount,
    Active,
};
enum class Interpolation { Linear, Stepped };

struct Keyframe {
    float time = 0;
    Vec4 value{0};
};

struct AnimTrack {
    std::string path;
    AnimProperty property = AnimProperty::LocalPosition;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<Keyframe> keys;  // ascending by time

    // The value at `time`: the first key's before it, the last key's after it.
    Vec4 Evaluate(float time) const;
};

class AnimationClip : public Asset {
public:
    AnimationClip() = default;
    explicit AnimationClip(std::string name, float length = 0, bool loop = false)
        : name(std::move(name)), length(length), loop(loop) {}

    std::string name;
    float length = 0;  // seconds
    bool loop = false;
    std::vector<AnimTrack> tracks;

    // Adds a track; keys may be added later (AnimTrack::keys) and are sorted by SortKeys.
    AnimTrack& AddTrack(std::string path, AnimProperty property, std::vector<Keyframe> keys,
                        Interpolation interpolation = Interpolation::Linear);
    void SortKeys();
    // The time of the latest key of any track.
    float LastKeyTime() const;

    // The clip's local time for a playing time: wrapped for a looping clip, clamped otherwise.
    float WrapTime(float time) const;
    // Writes every track's value at `time` onto `root` and its descendants. With weight below 1 each
    // value is blended from the property's current value (cross-fades).
    void Sample(SceneObject& root, float time, float weight = 1) const;
};

}  // namespace kest
