/*
 * Steps a Runtime frame by frame and counts living particles to pin down when an effect emits,
 * ages, stops and dies. The fixture installs the render system, and its burst effects emit nothing
 * by themselves, so a test knows how many particles exist and how long they live. Steps advance
 * 1/60 s, which turns lifetimes into exact frame counts. Playing, emitting and being alive are
 * checked as separate states, since an effect can be in one without the others.
 */
#include <gtest/gtest.h>

#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Time.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/render/RenderSystem.h"

using namespace kest;

namespace {
class ParticleEffectTest : public ::testing::Test {
protected:
    ParticleEffectTest() { RenderSystem::Install(rt); }
    // A burst effect: no continuous emission, every particle lives exactly `lifetime` seconds.
    ParticleEffect& MakeBurst(float lifetime) {
        auto& p = rt.CreateObject("burst").AddComponent<ParticleEffect>();
        p.playOnAwake = false;
        p.looping = false;
        p.duration = 0.1f;
        p.emissionRate = 0;
        p.startLifetime = {lifetime, lifetime};
        return p;
    }
    // Frames until the effect is no longer alive, or -1 after `limit` frames.
    int FramesUntilDead(ParticleEffect& p, int limit) {
        // The check follows the step, so the result counts completed frames, and an effect that
        // was dead beforehand still returns 1.
        for (int i = 1; i <= limit; ++i) {
            rt.Step();
            if (!p.IsAlive()) return i;
        }
        return -1;
    }
    Runtime rt;
};
}  // namespace

TEST_F(ParticleEffectTest, AliveUntilTheLastParticleDies) {
    ParticleEffect& p = MakeBurst(0.5f);
    p.Play();
    p.Emit(10);
    // The new lifetime applies only to particles emitted from here on: the first ten keep 0.5 s
    // and would be gone by about frame 30.
    p.startLifetime = {1, 1};
    p.Emit(1);  // the longest-lived particle decides
    EXPECT_TRUE(p.IsAlive());
    // 1 s at 60 frames per second: dead on frame 60 (age 1.0), alive on frame 59.
    EXPECT_EQ(FramesUntilDead(p, 120), 60);
    EXPECT_EQ(p.ParticleCount(), 0);
    EXPECT_FALSE(p.IsPlaying()) << "a finished non-looping effect stops playing";
}

TEST_F(ParticleEffectTest, StopWithoutClearKeepsLiveParticles) {
    ParticleEffect& p = MakeBurst(0.5f);
    // Looping keeps emission going past the 0.1 s duration, which ten frames (about 0.17 s) would
    // otherwise outlast.
    p.looping = true;
    p.emissionRate = 60;
    p.Play();
    rt.RunFrames(10);
    ASSERT_GT(p.ParticleCount(), 0);

    p.Stop(false);
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_TRUE(p.IsAlive()) << "stopping emission leaves the live particles to die";
    const int count = p.ParticleCount();
    rt.Step();
    EXPECT_LE(p.ParticleCount(), count) << "no new particles after Stop";
    // The last particles live 0.5 s, about 30 frames, so a limit of 60 leaves ample room; -1 would
    // mean they never died.
    EXPECT_GT(FramesUntilDead(p, 60), 0);

    p.Play();
    rt.RunFrames(5);
    // Passing true drops the live particles at once, without waiting for a step.
    p.Stop(true);
    EXPECT_FALSE(p.IsAlive());
    EXPECT_EQ(p.ParticleCount(), 0);
}

TEST_F(ParticleEffectTest, RealTimeEffectRunsWhileTimeScaleIsZero) {
    ParticleEffect& realTime = MakeBurst(0.25f);
    realTime.useUnscaledTime = true;
    ParticleEffect& gameTime = MakeBurst(0.25f);
    Time::SetTimeScale(0);
    realTime.Play();
    realTime.Emit(3);
    gameTime.Play();
    gameTime.Emit(3);
    // 0.25 s at 60 frames per second is 15 frames, counted in real time although game time stands
    // still.
    EXPECT_EQ(FramesUntilDead(realTime, 60), 15);
    EXPECT_TRUE(gameTime.IsAlive()) << "game time is stopped";
    EXPECT_EQ(gameTime.ParticleCount(), 3);
}

TEST_F(ParticleEffectTest, ContinuousEmissionFollowsTheRateAndDuration) {
    ParticleEffect& p = MakeBurst(10);
    p.emissionRate = 30;
    p.duration = 1;
    p.Play();
    // 90 frames are 1.5 s, half a second past the duration, while the 10 s lifetime ensures that
    // no particle has died and lowered the count.
    rt.RunFrames(90);
    EXPECT_EQ(p.ParticleCount(), 30) << "1 s at 30 per second, then nothing";
    EXPECT_FALSE(p.IsEmitting());
    EXPECT_TRUE(p.IsPlaying()) << "still playing while its particles live";
    p.maxParticles = 30;
    p.Emit(5);
    EXPECT_EQ(p.ParticleCount(), 30) << "Emit respects the particle limit";
}

TEST_F(ParticleEffectTest, DeactivationClearsAndPlayOnAwakeRestarts) {
    ParticleEffect& p = MakeBurst(5);
    p.playOnAwake = true;
    // Emitting without Play is enough to make the effect alive, so the deactivation below has
    // something to clear.
    p.Emit(4);
    p.GetSceneObject().SetActive(false);
    EXPECT_FALSE(p.IsAlive()) << "an inactive effect is not simulated, so it must not stay alive";
    p.GetSceneObject().SetActive(true);
    EXPECT_TRUE(p.IsPlaying());
}

TEST_F(ParticleEffectTest, GravityAndLocalSpaceFollowTheObject) {
    ParticleEffect& p = MakeBurst(10);
    // With no start speed, the fall measured below comes from gravity alone.
    p.startSpeed = {0, 0};
    p.gravityModifier = 1;
    p.Emit(1);
    // The particle already exists when the object moves, so it can reach x = 5 only by following
    // the transform.
    p.GetTransform().SetPosition(Vec3(5, 0, 0));
    rt.RunFrames(30);
    const Vec3 w = p.WorldPosition(p.Particles()[0]);
    EXPECT_FLOAT_EQ(w.x, 5) << "a local-space particle moves with its object";
    EXPECT_LT(w.y, -1);
}

// An effect with its own stream leaves the run's random source where it was, and two effects seeded
// alike spawn alike; an effect without one draws from the run's source.
TEST_F(ParticleEffectTest, OwnRandomStreamLeavesTheRunsDrawsAlone) {
    ParticleEffect& a = MakeBurst(1);
    ParticleEffect& b = MakeBurst(1);
    // Speed and radius need a real spread; with fixed values the spawns would match whatever the
    // random streams did.
    a.startSpeed = b.startSpeed = {1, 5};
    a.shapeRadius = b.shapeRadius = 0.5f;
    a.UseOwnRandom(7);
    b.UseOwnRandom(7);
    // Random is copied by value, so drawing from the copy later shows what the run's source would
    // give next without advancing it.
    const Random before = rt.random;
    a.Emit(5);
    b.Emit(5);
    Random untouched = before;
    EXPECT_EQ(rt.random.Value(), untouched.Value());
    ASSERT_EQ(a.ParticleCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(a.Particles()[size_t(i)].position, b.Particles()[size_t(i)].position) << i;
        EXPECT_EQ(a.Particles()[size_t(i)].velocity, b.Particles()[size_t(i)].velocity) << i;
    }

    ParticleEffect& shared = MakeBurst(1);
    shared.startSpeed = {1, 5};
    const Random beforeShared = rt.random;
    shared.Emit(1);
    Random unmoved = beforeShared;
    // A differing next value shows that this emission advanced the run's source.
    EXPECT_NE(rt.random.Value(), unmoved.Value());
}
