#include "PhysicsFixture.h"

using namespace kest;
using namespace kest::test;

namespace {

struct Contact {
    std::string receiver, other, otherTag;
    bool enter;
    int64_t step;  // the world's step count when called: the step had finished
    float receiverY;
};
std::vector<Contact>* contacts = nullptr;

struct TriggerRecorder : Component {
    void Note(Collider& other, bool enter) {
        PhysicsWorld* w = PhysicsWorld::Current();
        contacts->push_back({GetSceneObject().Name(), other.GetSceneObject().Name(), other.Tag(), enter, w->StepCount(),
                             GetTransform().Position().y});
    }
    void OnTriggerEnter(Collider& other) override { Note(other, true); }
    void OnTriggerExit(Collider& other) override { Note(other, false); }
};

class PhysicsTriggerTest : public PhysicsFixture {
protected:
    void SetUp() override { contacts = &log; }
    void TearDown() override { contacts = nullptr; }
    BoxCollider& Hole(Vec3 at = {0, 0, 0}) {
        auto& box = Shape<BoxCollider>("Hole", at);
        box.size = {2, 2, 2};
        box.isTrigger = true;
        box.GetSceneObject().SetTag("Hole");
        box.GetSceneObject().AddComponent<TriggerRecorder>();
        return box;
    }
    std::vector<Contact> log;
};

}  // namespace

TEST_F(PhysicsTriggerTest, FallingBodyEntersTriggerOnceAfterTheStep) {
    Hole();
    auto& ball = Shape<SphereCollider>("Ball", {0, 3, 0});
    ball.radius = 0.25f;
    ball.GetSceneObject().SetTag("Player");
    ball.GetSceneObject().AddComponent<Rigidbody>();
    ball.GetSceneObject().AddComponent<TriggerRecorder>();
    // Through the frame loop: the body falls into the volume (top at y = 1) and out of its bottom.
    int64_t enterStep = -1;
    for (int frame = 0; frame < 120 && log.size() < 4; ++frame) {
        rt.Step();
        if (enterStep < 0 && !log.empty()) enterStep = log[0].step;
    }
    ASSERT_EQ(log.size(), 4u);
    // Both objects get the call, with the other collider and its tag.
    EXPECT_EQ(log[0].receiver, "Hole");
    EXPECT_EQ(log[0].other, "Ball");
    EXPECT_EQ(log[0].otherTag, "Player");
    EXPECT_EQ(log[1].receiver, "Ball");
    EXPECT_EQ(log[1].otherTag, "Hole");
    EXPECT_TRUE(log[0].enter && log[1].enter);
    EXPECT_FALSE(log[2].enter || log[3].enter);
    // After the step: the ball's Transform already shows it overlapping the volume's top.
    EXPECT_LT(log[1].receiverY, 1.25f);
    EXPECT_GT(log[2].step, log[0].step);
}

TEST_F(PhysicsTriggerTest, KinematicAndSoftBodiesEnteringAStaticTriggerAreReported) {
    Hole({0, 0, 0});
    auto& paddle = Shape<BoxCollider>("Paddle", {-5, 0, 0});
    paddle.size = Vec3(0.5f);
    paddle.GetSceneObject().AddComponent<Rigidbody>().isKinematic = true;
    Steps(2);
    EXPECT_TRUE(log.empty());
    paddle.GetTransform().SetPosition({0.5f, 0, 0});
    Steps(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].other, "Paddle");
    rt.DestroyImmediate(paddle.GetSceneObject());
    Steps(1);
    log.clear();

    // A blob enters when its centre of mass does, not when its skin first touches.
    world.SetGravity({0, 0, 0});
    SoftBody& blob = Blob("Blob", {3, 0, 0}, 64);
    blob.GetSceneObject().SetTag("Player");
    blob.GetSceneObject().AddComponent<TriggerRecorder>();
    blob.damping = 0;
    blob.SetVelocity({-2, 0, 0});
    bool touchedBeforeEnter = false;
    for (int i = 0; i < 100 && log.empty(); ++i) {
        Steps(1);
        if (log.empty() && blob.CenterOfMass().x - 0.5f < 1.0f) touchedBeforeEnter = true;
    }
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(touchedBeforeEnter);
    EXPECT_LE(blob.CenterOfMass().x, 1.0f);
    EXPECT_EQ(log[0].receiver, "Hole");
    EXPECT_EQ(log[0].otherTag, "Player");
    EXPECT_EQ(log[1].receiver, "Blob");
    EXPECT_EQ(log[1].otherTag, "Hole");
    // The trigger does not push the blob: it keeps going through.
    EXPECT_LT(blob.Velocity().x, -1.9f);
}

TEST_F(PhysicsTriggerTest, LayerMatrixAndDestructionSilenceContacts) {
    Hole();
    auto& a = Shape<SphereCollider>("OtherLayer", {0, 3, 0}, 4);
    a.GetSceneObject().AddComponent<Rigidbody>();
    world.SetLayerCollision(0, 4, false);
    EXPECT_FALSE(world.LayersCollide(4, 0));
    auto& b = Shape<SphereCollider>("Doomed", {0, 3, 2});
    b.GetSceneObject().AddComponent<Rigidbody>();
    // Doomed falls beside the hole; moved in by code and destroyed in the same frame, it is never reported.
    Steps(10);
    b.GetTransform().SetPosition({0, 0, 0});
    rt.Destroy(b.GetSceneObject());
    Steps(40);
    rt.EndOfFrame();
    Steps(1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(world.TriggerPairCount(), 0u);
}

namespace {
// Disables its own collider and destroys the other object from inside the callback.
struct Destroyer : Component {
    int calls = 0;
    void OnTriggerEnter(Collider& other) override {
        ++calls;
        GetComponent<Collider>()->SetEnabled(false);
        Runtime::Current().Destroy(other.GetSceneObject());
    }
};
}  // namespace

TEST_F(PhysicsTriggerTest, CallbacksMayDisableAndDestroy) {
    auto& hole = Hole();
    auto& destroyer = hole.GetSceneObject().AddComponent<Destroyer>();
    for (int i = 0; i < 3; ++i) {
        auto& ball = Shape<SphereCollider>("Ball", {static_cast<float>(i) * 0.2f, 0, 0});
        ball.GetSceneObject().AddComponent<Rigidbody>().useGravity = false;
        ball.GetSceneObject().AddComponent<TriggerRecorder>();
    }
    rt.RunFrames(3);
    EXPECT_EQ(destroyer.calls, 1);
    rt.EndOfFrame();
    EXPECT_EQ(rt.FindComponents<Rigidbody>().size(), 2u);  // only the first ball was destroyed
    // The hole's recorder (before the destroyer) heard the first ball; the balls heard nothing: the
    // first was being destroyed, and the hole's collider was off before the others' turn.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].receiver, "Hole");
    EXPECT_EQ(world.TriggerPairCount(), 0u);
}
