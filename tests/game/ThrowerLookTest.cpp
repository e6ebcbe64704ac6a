// The throwers' look: each blob's body shows its side's colour, a shadow without a collider lies on the
// floor under it, and a throw plays the throw sound and, when the slide ends, a splash in the side's
// colour with the landing sound, on the blob's own voice through the audio module.
#include <gtest/gtest.h>

#include "BlobPlayerTest.h"
#include "games/paint/InputController.h"
#include "root/KestTemplate.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/audio/SoundSource.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/render/Renderer.h"
#include "services/AudioModule.h"
#include "ui/AnimationModule.h"

using namespace kest;
using namespace kest::test;
using KestTemplateNamespace::AudioModule;

namespace {

class ThrowerLookTest : public BlobPlayerTest {
protected:
    void SetUp() override {
        Start(false,
              {"sounds/throw.wav", "sounds/land.wav", "sounds/fall.ogg", "textures/blob-shadow.png",
               "materials/blob-shadow.json", "materials/blob-splash.json"},
              [this] {
                  AudioSystem::Install(*world.rt);
                  KestTemplate::Animation = Ref<KestTemplateNamespace::AnimationModule>(
                      &world.rt->CreateObject("Animation")
                           .AddComponent<KestTemplateNamespace::AnimationModule>());
                  KestTemplate::Audio =
                      Ref<AudioModule>(&world.rt->CreateObject("Audio").AddComponent<AudioModule>());
              });
    }
    void TearDown() override {
        KestTemplate::Audio.Reset();
        KestTemplate::Animation.Reset();
    }
    // A pull of 150 pixels to the left and the release: a throw to +x.
    void Throw() { Pull(150); }
    SoundSource& Voice() { return *player->GetComponent<SoundSource>(); }
};

}  // namespace

TEST_F(ThrowerLookTest, BodyShadowAndSplashShowTheSideWithoutTouchingPhysics) {
    const Color side = world.TheLevel().playerColor;
    // The body: the renderer's own instance, tinted towards the side's colour; the shared asset is untouched.
    auto* body = player->GetComponent<MeshRenderer>();
    ASSERT_NE(body, nullptr);
    const Material* tinted = body->SharedMaterial().Get();
    ASSERT_NE(tinted, nullptr);
    EXPECT_TRUE(body->OwnsInstance(tinted));
    Color expected = LerpUnclamped(Color::White(), side, ThrowerLook::BODY_TINT);
    expected.a = 1;
    EXPECT_EQ(tinted->color, expected);
    EXPECT_EQ(world.rt->Resources().Load<Material>("materials/blob")->color, Color::White());
    // The computer's blob has its look too.
    ASSERT_TRUE(world.TheLevel().ai);
    EXPECT_NE(world.TheLevel().ai->GetComponent<ThrowerLook>(), nullptr);

    // The shadow: on the floor (y = 0) under the blob's centre, with no collider anywhere on it.
    SceneObject* shadow = look->Shadow();
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->ActiveInHierarchy());
    const Vec3 blob = player->GetTransform().Position();
    const Vec3 at = shadow->GetTransform().Position();
    EXPECT_NEAR(at.x, blob.x, 1e-4f);
    EXPECT_NEAR(at.z, blob.z, 1e-4f);
    EXPECT_NEAR(at.y, 0.01f, 0.02f);
    EXPECT_EQ(shadow->GetComponentInChildren<Collider>(true), nullptr);
    ASSERT_NE(look->Splash(), nullptr);
    EXPECT_EQ(look->Splash()->GetSceneObject().GetComponentInChildren<Collider>(true), nullptr);
    EXPECT_EQ(look->Splash()->startColor, side);
    EXPECT_EQ(look->Splash()->ParticleCount(), 0);
}

TEST_F(ThrowerLookTest, ThrowSoundsThenSplashesAndSoundsWhenTheSlideEnds) {
    world.TheLevel().OnGameStarted();
    SoundClip* throwClip = world.rt->Resources().Load<SoundClip>("sounds/throw");
    SoundClip* landClip = world.rt->Resources().Load<SoundClip>("sounds/land");
    ASSERT_NE(throwClip, nullptr);
    ASSERT_NE(landClip, nullptr);
    const size_t pooled = KestTemplate::Audio->PooledCount();

    Throw();
    EXPECT_EQ(Voice().clip.Get(), throwClip);
    EXPECT_EQ(look->Landings(), 0);
    // The slide ends within a few seconds: one splash in the side's colour, and the landing sound.
    int frames = 0;
    while (look->Landings() == 0 && frames < 300) {
        world.rt->Step();
        ++frames;
    }
    ASSERT_EQ(look->Landings(), 1) << "no landing within 5 s";
    EXPECT_GT(frames, 10) << "the blob slid before it settled";
    EXPECT_GT(look->Splash()->ParticleCount(), 0);
    for (const Particle& p : look->Splash()->Particles()) EXPECT_EQ(p.color, world.TheLevel().playerColor);
    EXPECT_EQ(Voice().clip.Get(), landClip);
    EXPECT_TRUE(Voice().IsPlaying());
    EXPECT_EQ(KestTemplate::Audio->PooledCount(), pooled) << "the module's pool is left alone";
    // Resting: no second landing without a second throw.
    world.Seconds(2);
    EXPECT_EQ(look->Landings(), 1);
}

// A blob falls through the hole's trigger and then the one under the level: one whistle, on its voice.
TEST_F(ThrowerLookTest, AFallIntoAHoleWhistlesOnce) {
    SoundClip* fall = world.rt->Resources().Load<SoundClip>("sounds/fall");
    ASSERT_NE(fall, nullptr);
    SceneObject& hole = world.rt->CreateObject("Hole");
    hole.SetTag("Hole");
    BoxCollider& trigger = hole.AddComponent<BoxCollider>();
    trigger.isTrigger = true;
    player->OnTriggerEnter(trigger);
    EXPECT_EQ(Voice().clip.Get(), fall);
    EXPECT_TRUE(Voice().IsPlaying());
    Voice().Stop();
    player->OnTriggerEnter(trigger);
    EXPECT_FALSE(Voice().IsPlaying()) << "the second trigger of the same fall is silent";
}

TEST_F(ThrowerLookTest, StillReleaseAndSoundSwitchOffStaySilent) {
    world.TheLevel().OnGameStarted();
    // A press without a pull throws nothing, so nothing sounds.
    const int64_t now = world.rt->time.frameCount;
    world.script->Press(ScriptedInputSource::When::Frame(now), {540, 900});
    world.script->Release(ScriptedInputSource::When::Frame(now + 5), {540, 900});
    world.rt->RunFrames(6);
    EXPECT_FALSE(Voice().IsPlaying());

    KestTemplate::Audio->SetAudioEnabled(false);
    Throw();
    EXPECT_TRUE(Voice().IsPlaying());
    EXPECT_EQ(Voice().Gain(Vec3(0), AudioSystem::Current()->MasterVolume()), 0.0f);
}
