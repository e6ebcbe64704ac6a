// The blobs' character and the landing effects: a face whose pupils follow the pull and the slide, a
// squash on landing, a trail while sliding, a splat and a view shake on a hard landing that moves the
// picture only, and a hop for the winner; none of it with a collider.
#include <gtest/gtest.h>

#include "BlobPlayerTest.h"
#include "games/paint/BlobCharacter.h"
#include "games/paint/LandingShake.h"
#include "games/paint/SoftBodySkin.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Material.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/TrailRenderer.h"

using namespace kest;
using namespace kest::test;

namespace {

class BlobCharacterTest : public BlobPlayerTest {
protected:
    void SetUp() override {
        Start(true, {"textures/splat.png", "materials/blob-splat.json"});
        if (HasFatalFailure()) return;
        character = player->GetComponent<BlobCharacter>();
        ASSERT_NE(character, nullptr);
    }
    // Steps until the thrown blob's slide has ended (at most 5 s).
    void UntilLanded(int landings) {
        for (int i = 0; i < 300 && look->Landings() < landings; ++i) world.rt->Step();
        ASSERT_EQ(look->Landings(), landings) << "no landing within 5 s";
    }
    float Weight(int shape) const { return character->Eyes()->GetBlendShapeWeight(shape); }

    BlobCharacter* character = nullptr;
};

TEST_F(BlobCharacterTest, FaceSitsOnTheCameraSideAndItsPupilsFollowThePull) {
    ASSERT_NE(character->Face(), nullptr);
    for (const Component* piece :
         {static_cast<const Component*>(character->Eyes()), static_cast<const Component*>(character->Trail()),
          static_cast<const Component*>(character->Confetti())})
        EXPECT_EQ(piece->GetSceneObject().GetComponentInChildren<Collider>(true), nullptr);
    const Mesh* eyes = character->Eyes()->sharedMesh.Get();
    ASSERT_NE(eyes, nullptr);
    for (const char* shape : {"Blink", "LookRight", "LookLeft", "LookUp", "LookDown"})
        EXPECT_GE(eyes->BlendShapeIndex(shape), 0) << shape;
    // At rest the face looks at the camera, in front of the blob's centre.
    const Vec3 centre = player->GetTransform().Position();
    const Vec3 face = character->Face()->GetTransform().Position();
    const Vec3 camera = Camera::Main()->GetTransform().Position();
    EXPECT_LT(glm::distance(face, camera), glm::distance(centre, camera) - 0.2f);
    EXPECT_EQ(character->LookDirection(), Vec3(0));

    world.TheLevel().OnGameStarted();
    Pull(150, false);  // held: the aim points to +x (screen right)
    EXPECT_GT(character->LookDirection().x, 0.5f);
    // The pupils move toward the face's side that lies to +x, and not to the other.
    const Vec3 right = character->Face()->GetTransform().Rotation() * Vec3(1, 0, 0);
    const int toward = right.x > 0 ? BlobCharacter::LOOK_RIGHT : BlobCharacter::LOOK_LEFT;
    const int away = right.x > 0 ? BlobCharacter::LOOK_LEFT : BlobCharacter::LOOK_RIGHT;
    EXPECT_GT(Weight(toward), 30);
    EXPECT_EQ(Weight(away), 0);
}

TEST_F(BlobCharacterTest, HardLandingSquashesSplatsAndShakesOnlyThePicture) {
    world.TheLevel().OnGameStarted();
    Camera* cam = Camera::Main();
    const Vec3 camPosition = cam->GetTransform().Position();
    const Vec3 probe(0, 0, 0);
    const Vec3 probeOnScreen = cam->WorldToScreenPoint(probe);

    Pull(300);
    bool trailed = false;
    for (int i = 0; i < 300 && look->Landings() < 1; ++i) {
        world.rt->Step();
        trailed = trailed || character->Trail()->PositionCount() > 2;
    }
    ASSERT_EQ(look->Landings(), 1);
    EXPECT_TRUE(trailed) << "a sliding blob lays a trail";
    ASSERT_EQ(look->StrongLandings(), 1) << "a full pull lands hard";
    // The splat: on the floor where the slide ended, in the side's colour.
    SceneObject* splat = look->Splat();
    ASSERT_NE(splat, nullptr);
    EXPECT_TRUE(splat->ActiveInHierarchy());
    EXPECT_NEAR(splat->GetTransform().Position().y, 0.015f, 0.02f);
    const Material* m = splat->GetComponent<MeshRenderer>()->SharedMaterial().Get();
    EXPECT_FLOAT_EQ(m->color.r, world.TheLevel().playerColor.r);
    // The view shakes: the picture's eye moves, the camera and its screen points stay.
    LandingShake* shake = cam->GetComponent<LandingShake>();
    ASSERT_NE(shake, nullptr);
    world.rt->Step();
    EXPECT_TRUE(shake->Shaking());
    EXPECT_GT(glm::length(cam->drawOffset), 0.0f);
    EXPECT_EQ(cam->GetTransform().Position(), camPosition);
    EXPECT_EQ(cam->WorldToScreenPoint(probe), probeOnScreen);
    // And the drawn body squashes, then everything settles.
    EXPECT_NE(character->Squash(), 0.0f);
    EXPECT_NE(player->GetComponent<SoftBodySkin>()->stretch, 1.0f);
    world.Seconds(2);
    EXPECT_FALSE(shake->Shaking());
    EXPECT_EQ(cam->drawOffset, Vec3(0));
    EXPECT_FALSE(splat->ActiveSelf());
    EXPECT_NEAR(character->Squash(), 0.0f, 0.01f);
}

TEST_F(BlobCharacterTest, SoftLandingNeitherSplatsNorShakes) {
    world.TheLevel().OnGameStarted();
    Pull(90);
    UntilLanded(1);
    EXPECT_EQ(look->StrongLandings(), 0);
    EXPECT_FALSE(look->Splat()->ActiveSelf());
    EXPECT_EQ(Camera::Main()->GetComponent<LandingShake>(), nullptr);
}

TEST_F(BlobCharacterTest, OnlyTheWinnersBlobHopsAndThrowsConfetti) {
    BlobCharacter* computer = world.TheLevel().ai->GetComponent<BlobCharacter>();
    ASSERT_NE(computer, nullptr);
    KestBehaviour::TriggerLevelFinished(true);
    EXPECT_TRUE(character->Celebrating());
    EXPECT_FALSE(computer->Celebrating());
    EXPECT_GT(character->Confetti()->ParticleCount(), 0);
    EXPECT_EQ(computer->Confetti()->ParticleCount(), 0);
    float most = 0;
    for (int i = 0; i < 60; ++i) {
        world.rt->Step();
        most = std::max(most, std::abs(character->Squash()));
    }
    EXPECT_GT(most, 0.05f) << "the winner hops";
    EXPECT_GT(Weight(BlobCharacter::BLINK), 50) << "with its eyes shut happily";
}

}  // namespace
