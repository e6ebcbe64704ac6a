#include <gtest/gtest.h>

#include "base/ParticlesHolder.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/render/QualitySettings.h"
#include "runtime/render/RenderSystem.h"

using namespace kest;

TEST(ParticlesHolder, PlaysAndStopsItsEffectsAsOne) {
    Engine rt;
    RenderSystem::Install(rt);
    auto& holder = rt.CreateObject("holder").AddComponent<ParticlesHolder>();
    EXPECT_FALSE(holder.IsPlaying());  // empty list
    auto& a = rt.CreateObject("a").AddComponent<ParticleEffect>();
    a.playOnAwake = false;
    // The second entry is an empty reference, which Emit, Stop and IsPlaying must all pass over.
    holder.particles = {Ref<ParticleEffect>(&a), Ref<ParticleEffect>()};
    holder.Emit(5);
    EXPECT_TRUE(holder.IsPlaying());
    holder.Stop(true);
    EXPECT_FALSE(holder.IsPlaying());
}

TEST(AutoQualityDecreaser, DropsOneLevelOnlyAfterMoreThanSixtyLowSamples) {
    // Frames of 0.04 s (25 fps) cross the 0.1 s sampling interval every third frame.
    struct Case {
        int samples;
        float frameTime;
        bool drops;
    };
    // The first two cases pin the limit between 60 and 61 low samples; the third shows that 32 fps
    // does not count as low.
    for (const Case c : {Case{60, 0.04f, false}, Case{61, 0.04f, true}, Case{80, 1.0f / 32.0f, false}}) {
        Engine rt;
        QualitySettings& q = QualitySettings::Install(rt);
        const int start = q.Level();
        AutoQualityDecreaser::Reset();
        int taken = 0;
        for (double t = 0; taken < c.samples;) {
            rt.Frame(c.frameTime);
            t = rt.time.time;
            // Most frames take no sample and leave this value unchanged, so a change marks a
            // sample. The level is compared as well because a drop sets the value back to 0.
            const int before = AutoQualityDecreaser::_addedFPS;
            AutoQualityDecreaser::Update(static_cast<float>(t));
            if (AutoQualityDecreaser::_addedFPS != before || q.Level() != start) ++taken;
        }
        EXPECT_EQ(q.Level() != start, c.drops) << c.samples << " samples at " << 1 / c.frameTime << " fps";
        if (c.drops) {
            EXPECT_EQ(AutoQualityDecreaser::_addedFPS, 0);  // sampling starts over
        }
    }
}
