#include <gtest/gtest.h>

#include "runtime/core/Runtime.h"
#include "runtime/render/QualitySettings.h"

using namespace kest;

TEST(QualitySettingsTest, LowersOneStepAtATimeAndStopsAtTheBottom) {
    Runtime rt;
    QualitySettings& q = QualitySettings::Install(rt);
    EXPECT_EQ(&q, QualitySettings::Current());
    q.SetNames({"Low", "Medium", "High"});
    EXPECT_EQ(q.Level(), 2) << "the level is clamped into a shorter list";
    std::vector<int> changes;
    q.AddChangedListener([&](int level, bool) { changes.push_back(level); });

    q.DecreaseLevel(true);
    EXPECT_EQ(q.LevelName(), "Medium");
    EXPECT_TRUE(q.LastChangeAppliedExpensive());
    q.DecreaseLevel();
    q.DecreaseLevel();
    EXPECT_EQ(q.Level(), 0);
    EXPECT_EQ(changes, (std::vector<int>{1, 0})) << "no change at the bottom, no notification";
}
