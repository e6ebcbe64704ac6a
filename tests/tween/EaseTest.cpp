/*
 * Checks the easing functions at both ends and at a few points worked out by hand, and that an
 * ease's name leads back to the same ease.
 */
#include <gtest/gtest.h>

#include "runtime/tween/Ease.h"

using namespace kest;

TEST(Ease, EveryEaseStartsAtZeroEndsAtOneAndRoundTripsItsName) {
    // Relies on the values running from 0 without gaps and on InOutBounce being the last; an ease
    // added after it would not be covered.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        const Ease ease = static_cast<Ease>(i);
        EXPECT_EQ(EaseProgress(ease, 0), 0.0f) << EaseName(ease);
        EXPECT_EQ(EaseProgress(ease, 1), 1.0f) << EaseName(ease);
        // Progress outside 0 to 1 is clamped before or after easing, with exact end values.
        EXPECT_EQ(EaseProgress(ease, -2), 0.0f) << EaseName(ease);
        EXPECT_EQ(EaseProgress(ease, 3), 1.0f) << EaseName(ease);
        EXPECT_EQ(EaseFromName(EaseName(ease)), ease);
    }
    EXPECT_FALSE(EaseFromName("Wobble").has_value());
}

TEST(Ease, ShapesOfTheKindsCallersPick) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The in-out kinds scale each half: InOutQuint at 0.25 is 16 * 0.25^5 = 0.015625.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},           {Ease::InQuad, 0.5f, 0.25f},    {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},     {Ease::InCubic, 0.5f, 0.125f},  {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutQuint, 0.25f, 0.015625f}, {Ease::InOutQuint, 0.5f, 0.5f},
    };
    for (const Case& c : cases) EXPECT_NEAR(EaseProgress(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease);
    EXPECT_GT(EaseProgress(Ease::OutBack, 0.7f), 1.0f);  // overshoots, then settles on 1
    EXPECT_EQ(DefaultEase, Ease::OutQuad);
}
