/*
 * Walks the quality level down and checks what each level costs and whom it reaches. Levels count
 * up from 0, the lowest, while the options table is addressed by steps below the top, so the two
 * run in opposite directions. The last test follows a level change into the built frame and, after
 * one step, into a particle effect's limit.
 */
#include <gtest/gtest.h>

#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/render/QualitySettings.h"
#include "runtime/render/RenderSystem.h"

using namespace kest;

TEST(QualitySettingsTest, LowersOneStepAtATimeAndStopsAtTheBottom) {
    Runtime rt;
    QualitySettings& q = QualitySettings::Install(rt);
    EXPECT_EQ(&q, QualitySettings::Current());
    q.SetNames({"Low", "Medium", "High"});
    EXPECT_EQ(q.Level(), 2) << "the level is clamped into a shorter list";
    std::vector<int> changes;
    // Added after SetNames, so the list holds only the changes made by the calls below.
    q.AddChangedListener([&](int level, bool) { changes.push_back(level); });

    q.DecreaseLevel(true);
    EXPECT_EQ(q.LevelName(), "Medium");
    EXPECT_TRUE(q.LastChangeAppliedExpensive());
    q.DecreaseLevel();
    // The level is already 0 here, so this call must neither go negative nor notify.
    q.DecreaseLevel();
    EXPECT_EQ(q.Level(), 0);
    EXPECT_EQ(changes, (std::vector<int>{1, 0})) << "no change at the bottom, no notification";
}

TEST(QualitySettingsTest, EachStepDownGivesSomethingUpAndTheTopChangesNothing) {
    EXPECT_EQ(QualitySettings::OptionsBelowTop(0), QualityOptions{}) << "the top level draws as before";
    QualityOptions previous = QualitySettings::OptionsBelowTop(0);
    for (int step = 1; step <= 5; ++step) {
        const QualityOptions o = QualitySettings::OptionsBelowTop(step);
        EXPECT_LE(o.renderScale, previous.renderScale) << "step " << step;
        EXPECT_LE(o.particleBudget, previous.particleBudget) << "step " << step;
        EXPECT_FALSE(o == previous) << "step " << step << " must relieve the machine";
        previous = o;
    }
    // The loop leaves step 5 in previous, and a step far beyond it must give the same options.
    EXPECT_EQ(QualitySettings::OptionsBelowTop(50), previous) << "the last row holds below it";
    // A negative step is treated as the top level.
    EXPECT_EQ(QualitySettings::OptionsBelowTop(-1), QualityOptions{});
}

TEST(QualitySettingsTest, TheLevelReachesTheFrameAndTheParticleBudget) {
    Runtime rt;
    RenderSystem& renders = RenderSystem::Install(rt);
    // Installing the render system is enough to have current quality settings.
    QualitySettings& q = *QualitySettings::Current();
    ParticleEffect& p = rt.CreateObject("Burst").AddComponent<ParticleEffect>();
    p.playOnAwake = false;
    p.emissionRate = 0;
    p.startLifetime = {10, 10};
    p.maxParticles = 100;

    rt.Step();
    // Asking for far more than maxParticles makes the resulting count show the limit itself.
    p.Emit(500);
    EXPECT_EQ(p.ParticleCount(), 100);
    EXPECT_EQ(renders.BuildFrame().renderScale, 1.0f);
    EXPECT_TRUE(renders.BuildFrame().smoothTextures);

    q.SetLevel(0);
    rt.Step();  // the effects step hands every effect the new budget
    const QualityOptions low = q.Options();
    EXPECT_LT(low.renderScale, 1.0f);
    EXPECT_EQ(renders.BuildFrame().renderScale, low.renderScale);
    EXPECT_FALSE(renders.BuildFrame().smoothTextures);
    EXPECT_EQ(p.ParticleLimit(), 20);
    // The 100 particles from before would otherwise remain and hide the lower limit.
    p.Clear();
    p.Emit(500);
    EXPECT_EQ(p.ParticleCount(), 20) << "a low level caps every effect's particles";
}
