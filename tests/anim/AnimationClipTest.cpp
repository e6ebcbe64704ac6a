/*
 * Checks how animation clips turn a time into values: first a single track, then a whole clip
 * applied to a small object tree, then the handling of times outside the clip. Expected numbers
 * are worked out by hand from the keys.
 */
#include <gtest/gtest.h>

#include "runtime/anim/AnimationClip.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"

using namespace kest;

namespace {

TEST(AnimTrackTest, LinearAndSteppedEvaluation) {
    AnimTrack track{
        "", AnimProperty::LocalScale, Interpolation::Linear, {{0, Vec4(0)}, {1, Vec4(10)}, {2, Vec4(20)}}};
    // Times before the first key and after the last hold the end values. Stepped mode keeps the
    // latest key reached, so 1.5 gives 10, and a time exactly on a key, such as 2, already counts
    // as reaching it.
    const struct {
        Interpolation mode;
        float time, expected;
    } cases[] = {
        {Interpolation::Linear, -1, 0},    {Interpolation::Linear, 0.5f, 5},
        {Interpolation::Linear, 1.5f, 15}, {Interpolation::Linear, 9, 20},
        {Interpolation::Stepped, 0.9f, 0}, {Interpolation::Stepped, 1.5f, 10},
        {Interpolation::Stepped, 2, 20},
    };
    for (const auto& c : cases) {
        track.interpolation = c.mode;
        EXPECT_FLOAT_EQ(track.Evaluate(c.time).x, c.expected) << "at " << c.time;
    }
}

TEST(AnimationClipTest, SamplesEveryPropertyKindByRelativePath) {
    Runtime rt;
    SceneObject& root = rt.CreateObject("root");
    SceneObject& panel = rt.CreateObject("Panel", &root.GetTransform());
    SceneObject& title = rt.CreateObject("Title", &panel.GetTransform());
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();
    Image& image = title.AddComponent<Image>();
    RectTransform& rect = RectTransform::Ensure(title);

    AnimationClip clip("appear", 1);
    clip.AddTrack("Panel", AnimProperty::CanvasGroupAlpha, {{0, Vec4(0)}, {1, Vec4(1)}});
    clip.AddTrack("Panel/Title", AnimProperty::ImageColor, {{0, Vec4(1, 0, 0, 1)}, {1, Vec4(0, 0, 1, 1)}});
    clip.AddTrack("Panel/Title", AnimProperty::ImageFillAmount, {{0, Vec4(0)}, {1, Vec4(2)}});
    clip.AddTrack("Panel/Title", AnimProperty::AnchoredPosition, {{0, Vec4(0)}, {1, Vec4(10, 20, 0, 0)}});
    clip.AddTrack("", AnimProperty::LocalEulerAngles, {{0, Vec4(0)}, {1, Vec4(0, 0, 90, 0)}});
    clip.AddTrack("Panel/Title", AnimProperty::Active, {{0, Vec4(0)}, {0.5f, Vec4(1)}});
    // No object has this path; sampling has to pass over the track and still apply the others.
    clip.AddTrack("Missing/Path", AnimProperty::LocalScale, {{0, Vec4(5)}});

    // The Active track switches at 0.5, so the title is still off here and comes on in the next
    // sample, exactly at the key.
    clip.Sample(root, 0.25f);
    EXPECT_FLOAT_EQ(group.alpha, 0.25f);
    EXPECT_FALSE(title.ActiveSelf());
    clip.Sample(root, 0.5f);
    EXPECT_FLOAT_EQ(group.alpha, 0.5f);
    EXPECT_EQ(image.color, (Color{0.5f, 0, 0.5f, 1}));
    EXPECT_FLOAT_EQ(image.FillAmount(), 1) << "fill stays clamped even when a clip overshoots";
    EXPECT_EQ(rect.anchoredPosition, Vec2(5, 10));
    EXPECT_NEAR(root.GetTransform().LocalEulerAngles().z, 45, 1e-3f);
    EXPECT_TRUE(title.ActiveSelf());

    // Half weight blends from the current value (a cross-fade's incoming clip).
    group.alpha = 0;
    // The clip gives alpha 1 at this time, so half weight from 0 lands on 0.5. Without the reset
    // above, it would start from 0.5 and reach 0.75.
    clip.Sample(root, 1, 0.5f);
    EXPECT_FLOAT_EQ(group.alpha, 0.5f);
}

TEST(AnimationClipTest, WrapTimeLoopsOrClamps) {
    AnimationClip clip("c", 2, false);
    EXPECT_FLOAT_EQ(clip.WrapTime(3), 2);
    EXPECT_FLOAT_EQ(clip.WrapTime(-1), 0);
    clip.loop = true;
    // With a length of 2, looping takes 3 to 3 - 2 = 1, and a negative time counts back from the
    // end: 2 - 0.5 = 1.5.
    EXPECT_FLOAT_EQ(clip.WrapTime(3), 1);
    EXPECT_FLOAT_EQ(clip.WrapTime(-0.5f), 1.5f);
}

}  // namespace
