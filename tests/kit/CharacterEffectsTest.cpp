// Character effects: blink intervals and the exact return of the blend shape, ragdoll switching
// between animated and simulated, and the endless swing.
#include "kit/effects/CharacterEffects.h"

#include <gtest/gtest.h>

#include "runtime/anim/Animator.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/BlendShapes.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/Renderer.h"

using namespace kest;

namespace {

TEST(EyeBlinkTest, BlinksEveryOneAndAHalfToFourSecondsAndReturnsExactly) {
    Engine rt;
    Mesh mesh;
    mesh.positions = {Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
    mesh.indices = {0, 1, 2};
    mesh.blendShapes.push_back({"Smile", std::vector<Vec3>(3, Vec3(0))});
    // The blink shape sits at index 1, behind another shape, so a lookup that fell back to the
    // first index would be noticed.
    mesh.blendShapes.push_back({"Blink", std::vector<Vec3>(3, Vec3(0, -1, 0))});
    auto& obj = rt.CreateObjectUnderConstruction("Face");
    auto& skin = obj.AddComponent<SkinnedMeshRenderer>();
    skin.sharedMesh = &mesh;
    EXPECT_EQ(FindBlendShape(skin, "Blink"), 1);
    // A resting weight other than 0 shows that a blink returns to the weight it found and not
    // simply to zero.
    skin.SetBlendShapeWeight(1, 12.5f);
    auto& blink = obj.AddComponent<EyeBlink>();
    blink.eye = &skin;
    blink.BlendShapeName = "Blink";
    rt.FinishConstruction(obj);

    std::vector<double> blinkStarts;
    float peak = 0;
    bool closing = false;
    // 30 s of frames at 1/60 s. With at most about 4.25 s from one start to the next, that leaves
    // room for the six starts required below.
    for (int frame = 0; frame < 60 * 30; ++frame) {
        rt.Step();
        const float w = skin.GetBlendShapeWeight(1);
        peak = std::max(peak, w);
        // Only the rising edge counts as a start: the weight is above rest now and was not in the
        // frame before. The flag still holds the previous frame's state here, so it has to be
        // updated after this test.
        if (w > 12.5f && !closing) blinkStarts.push_back(rt.time.time);
        closing = w > 12.5f;
        if (!closing) {
            EXPECT_EQ(w, 12.5f) << "between blinks the weight is exactly where it was";
        }
    }
    ASSERT_GE(blinkStarts.size(), 6u);
    // Weights are sampled once a frame and the very top can fall between two samples, so the bound
    // is set below it.
    EXPECT_GT(peak, 90);
    for (size_t i = 1; i < blinkStarts.size(); ++i) {
        const double gap = blinkStarts[i] - blinkStarts[i - 1];
        EXPECT_GE(gap, 1.5) << i;
        EXPECT_LE(gap, 4.0 + 0.25) << i;  // the wait plus one blink of at most 0.2 s
    }
    // A blink still under way when the loop ends has a recorded start but is not yet in
    // BlinkCount, so it is taken off: 9 starts with the last one unfinished give 8.
    EXPECT_EQ(blink.BlinkCount(), static_cast<int>(blinkStarts.size()) - (closing ? 1 : 0));
}

// A face that must not change play blinks from a stream of its own: the run's source is never drawn
// from, and two faces with the same seed blink at the same moments.
TEST(EyeBlinkTest, OwnRandomLeavesTheRunsSourceAlone) {
    Engine rt;
    Mesh mesh;
    mesh.positions = {Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
    mesh.indices = {0, 1, 2};
    mesh.blendShapes.push_back({"Blink", std::vector<Vec3>(3, Vec3(0, -1, 0))});
    SkinnedMeshRenderer* skins[2] = {};
    EyeBlink* blinks[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto& obj = rt.CreateObjectUnderConstruction("Face");
        skins[i] = &obj.AddComponent<SkinnedMeshRenderer>();
        skins[i]->sharedMesh = &mesh;
        blinks[i] = &obj.AddComponent<EyeBlink>();
        blinks[i]->eye = skins[i];
        blinks[i]->UseOwnRandom(42);
        rt.FinishConstruction(obj);
    }
    Random untouched(rt.random.SeedValue());
    for (int frame = 0; frame < 60 * 12; ++frame) {
        rt.Step();
        ASSERT_EQ(skins[0]->GetBlendShapeWeight(0), skins[1]->GetBlendShapeWeight(0)) << frame;
    }
    EXPECT_GE(blinks[0]->BlinkCount(), 3);
    EXPECT_EQ(rt.random.Value(), untouched.Value()) << "the run's random source was drawn from";
}

class RagdollTest : public ::testing::Test {
protected:
    // The physics system is in place before any body is made, so that running frames can move the
    // parts.
    RagdollTest() { rt.AddSystem(std::make_unique<PhysicsWorld>()); }
    Ragdoll& Make(Ragdoll::AwakeStatus status, bool withParts) {
        auto& obj = rt.CreateObjectUnderConstruction("Body");
        animator = &obj.AddComponent<Animator>();
        // The arm is a child of the ragdoll's object and gets its collider and body before
        // AutoFindReferences runs, which has to find them there.
        auto& arm = rt.CreateObject("Arm", &obj.GetTransform());
        collider = &arm.AddComponent<SphereCollider>();
        body = &arm.AddComponent<Rigidbody>();
        auto& ragdoll = obj.AddComponent<Ragdoll>();
        ragdoll.awakeStatus = status;
        if (withParts) ragdoll.AutoFindReferences();
        // The listener is added before FinishConstruction because the awake status is applied
        // then, and its event would otherwise be missed.
        ragdoll.StatusChangedEvent.AddListener([this](bool open) { events.push_back(open); });
        rt.FinishConstruction(obj);
        return ragdoll;
    }
    Engine rt;
    Animator* animator = nullptr;
    SphereCollider* collider = nullptr;
    Rigidbody* body = nullptr;
    // Holds the value of each status event in order: true for opened, false for closed.
    std::vector<bool> events;
};

TEST_F(RagdollTest, ClosedOnAwakeIsAnimatedKinematicAndTriggered) {
    Ragdoll& ragdoll = Make(Ragdoll::AwakeStatus::CloseOnAwake, true);
    EXPECT_EQ(events, std::vector<bool>{false});
    EXPECT_TRUE(animator->Enabled());
    EXPECT_TRUE(body->isKinematic);
    EXPECT_TRUE(collider->isTrigger);
    ragdoll.Open();
    EXPECT_EQ(events, (std::vector<bool>{false, true}));
    EXPECT_FALSE(animator->Enabled());
    EXPECT_FALSE(body->isKinematic);
    EXPECT_FALSE(collider->isTrigger);
    ragdoll.ApplyForceTargetPart(Vec3(0, 10, 0));  // no ForcePart: nothing
    ragdoll.ApplyForceAllParts(Vec3(0, 0, 5));
    rt.RunFrames(3);
    // Only the push on all parts has a z component; the earlier call and gravity act along y, so
    // motion in z can come from nothing else.
    EXPECT_GT(body->Velocity().z, 0) << "the part took the push";
}

TEST_F(RagdollTest, OpeningWithoutPartsOnlyStopsTheAnimator) {
    Make(Ragdoll::AwakeStatus::OpenOnAwake, false);
    EXPECT_FALSE(animator->Enabled());
    // The arm has a collider and a body, but the ragdoll was never told of them, so no status
    // event is sent and the collider keeps its setting.
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(collider->isTrigger);
}

TEST(SwingAnimationTest, AlternatesBetweenBothSidesOnePerDuration) {
    Engine rt;
    auto& obj = rt.CreateObjectUnderConstruction("Sign");
    auto& swing = obj.AddComponent<SwingAnimation>();
    swing.target = &obj.GetTransform();
    // With linear easing the angle moves 60 degrees in one second, or 1 degree a frame, so the
    // tolerance of 1.5 below covers being one frame off the turning point.
    swing.ease = Ease::Linear;
    rt.FinishConstruction(obj);
    // From 0 the first half-swing goes to -30 in half a duration, then +30 and -30 one second each.
    std::vector<std::pair<double, float>> samples;
    for (int frame = 0; frame < 60 * 4; ++frame) {
        rt.Step();
        samples.emplace_back(rt.time.time, swing.CurrentAngle());
    }
    // Gives the angle of the first sample at or after t. The small margin absorbs rounding in the
    // summed frame times, and a t beyond the run gets the last sample.
    auto at = [&](double t) {
        for (const auto& [time, angle] : samples)
            if (time >= t - 1e-6) return angle;
        return samples.back().second;
    };
    EXPECT_NEAR(at(0.5), -30, 1.5);
    EXPECT_NEAR(at(1.5), 30, 1.5);
    EXPECT_NEAR(at(2.5), -30, 1.5);
    EXPECT_NEAR(at(3.5), 30, 1.5);
    float lo = 0, hi = 0;
    for (const auto& s : samples) lo = std::min(lo, s.second), hi = std::max(hi, s.second);
    // The extra 0.01 is for float rounding only; the swing must not overshoot either side.
    EXPECT_GE(lo, -30.01f);
    EXPECT_LE(hi, 30.01f);
    // The swing turns the target about another axis, so its x angle stays at 0.
    EXPECT_NEAR(obj.GetTransform().LocalEulerAngles().x, 0, 1e-3);
}

}  // namespace
