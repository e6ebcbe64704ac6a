#include <gtest/gtest.h>

#include <set>

#include "base/KitRecords.h"

TEST(KitRecords, RangesAtTheirEdges) {
    kest::Runtime rt;
    EXPECT_EQ((IntRange{3, 3}.Value()), 3);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(IntRange{2, 5}.Value());
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
    EXPECT_EQ((FloatRange{5, 2}.Diff()), 0.0f);
    EXPECT_EQ((FloatRange{2, 5}.Diff()), 3.0f);
    const ColorRange ramp{kest::Color(0, 0, 0, 1), kest::Color(1, 0.5f, 0, 1)};
    EXPECT_EQ(ramp.GetValueAtPercent(1.5f), ramp.endColor);
    EXPECT_EQ(ramp.GetValueAtPercent(-1), ramp.startColor);
    EXPECT_EQ(ramp.GetValueAtPercent(0.5f), kest::Color(0.5f, 0.25f, 0, 1));
}
