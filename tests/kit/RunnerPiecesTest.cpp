// Runner pieces: pickups and the end trigger react to the player only, damage, the crowd counter,
// the swipe-steered mover at the edges of its range, the area search in front of the searcher, and
// a shot that misses.
#include "kit/runner/RunnerPieces.h"

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "root/KestTemplate.h"
#include "runtime/core/SceneObject.h"
#include "runtime/physics/PhysicsWorld.h"
#include "shop/ShopModule.h"

using namespace kest;

namespace {

// Records the level phases it hears.
struct Hub : KestBehaviour {
    // Holds one entry per finish event in order, true for success. Tests compare the whole list,
    // so a repeated event fails them too.
    std::vector<bool> finished;
    void OnLevelFinished(bool success) override { finished.push_back(success); }
};

// Sets up the surroundings the pieces expect: physics, a shop, a listener for level events, and
// two colliders of which only the player's object carries the Player tag. The raw pointers refer
// to objects owned by the engine and stay valid for the whole test.
class RunnerPiecesTest : public test::KitFixture {
protected:
    RunnerPiecesTest() {
        rt.AddSystem(std::make_unique<PhysicsWorld>());
        auto& modules = rt.CreateObject("Modules");
        shop = &modules.AddComponent<KestTemplateNamespace::ShopModule>();
        // The shop is reached through a static pointer. The destructor clears it while the engine
        // still exists, so it never points at a destroyed module between tests.
        KestTemplate::Shop = shop;
        hub = &modules.AddComponent<Hub>();
        player = &rt.CreateObject("Player");
        player->SetTag("Player");
        playerCollider = &player->AddComponent<SphereCollider>();
        stranger = &rt.CreateObject("Stranger").AddComponent<SphereCollider>();
    }
    ~RunnerPiecesTest() override { KestTemplate::Shop = nullptr; }
    KestTemplateNamespace::ShopModule* shop = nullptr;
    Hub* hub = nullptr;
    SceneObject* player = nullptr;
    SphereCollider* playerCollider = nullptr;
    SphereCollider* stranger = nullptr;
};

TEST_F(RunnerPiecesTest, GoldAndTheFinishAnswerThePlayerOnly) {
    auto& coin = rt.CreateObject("Coin");
    auto& gold = coin.AddComponent<AddGoldOnCollision>();
    gold.amount = 7;
    const int64_t before = shop->Coins();
    // The trigger callbacks are called directly, so the results can be checked at once without
    // placing objects or stepping physics.
    gold.OnTriggerEnter(*stranger);
    EXPECT_EQ(shop->Coins(), before);
    EXPECT_FALSE(coin.IsBeingDestroyed());
    gold.OnTriggerEnter(*playerCollider);
    EXPECT_EQ(shop->Coins(), before + 7);
    // Destruction is only marked at this point; the coin stays valid until the frame ends, which
    // is why its reference can still be read.
    EXPECT_TRUE(coin.IsBeingDestroyed());

    auto& finish = rt.CreateObject("Finish");
    auto& volume = finish.AddComponent<BoxCollider>();
    volume.isTrigger = true;
    auto& end = finish.AddComponent<EndGameOnCollision>();
    end.OnTriggerEnter(*stranger);
    EXPECT_TRUE(hub->finished.empty());
    end.OnTriggerEnter(*playerCollider);
    EXPECT_EQ(hub->finished, std::vector<bool>{true});
    // The trigger switches off its own collider after the player arrives, so physics cannot report
    // a second arrival and finish the level twice.
    EXPECT_FALSE(volume.Enabled()) << "fires once";
}

TEST_F(RunnerPiecesTest, DamageReachesDamageablesOnlyAndThePlayersDeathFailsTheLevel) {
    auto& hazard = rt.CreateObject("Hazard").AddComponent<DamageOnCollision>();
    hazard.destroySelf = true;
    hazard.OnTriggerEnter(*stranger);  // no IDamageable: ignored, hazard stays
    EXPECT_FALSE(hazard.GetSceneObject().IsBeingDestroyed());
    auto& unitObject = rt.CreateObject("Unit");
    auto& unitCollider = unitObject.AddComponent<SphereCollider>();
    auto& unit = unitObject.AddComponent<DamageableUnit>();
    // The unit's collider and its damageable component share one object, which is how the hazard
    // gets from one to the other. With destroySelf set, the hazard goes only after a hit that
    // deals damage.
    hazard.OnTriggerEnter(unitCollider);
    EXPECT_EQ(unit.DamageCount(), 1);
    EXPECT_TRUE(hub->finished.empty()) << "a unit's death ends nothing";
    EXPECT_TRUE(hazard.GetSceneObject().IsBeingDestroyed());

    auto& dying = player->AddComponent<DamageablePlayer>();
    // One point of damage is enough to kill the player with default settings, and the death is
    // broadcast as a failed level.
    dying.TakeDamage(1);
    EXPECT_EQ(hub->finished, std::vector<bool>{false});
    LogCapture capture;
    // The overload that takes a point reports an error under the object's name. The capture starts
    // just before it, so the message must come from this call.
    dying.TakeDamage(1, Vec3(0));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Player: TakeDamage(damage, point) is not implemented"));
}

// Only Remove stops at 0; Add and the Size setter take the value as it is.
TEST_F(RunnerPiecesTest, OnlyRemovingFromTheCrowdStopsAtZero) {
    struct Case {
        const char* name;
        int32_t start;
        void (*change)(CrowdController&);
        int32_t size;
    };
    const Case cases[] = {
        {"Remove(10) of 4", 4, [](CrowdController& c) { c.Remove(10); }, 0},
        {"Remove(3) of 4", 4, [](CrowdController& c) { c.Remove(3); }, 1},
        {"Add(-3) to 2", 2, [](CrowdController& c) { c.Add(-3); }, -1},
        {"Size = -4", 0, [](CrowdController& c) { c.SetSize(-4); }, -4},
        {"Remove(2) of -1", -1, [](CrowdController& c) { c.Remove(2); }, 0},
    };
    auto& crowd = rt.CreateObject("Crowd").AddComponent<CrowdController>();
    for (const Case& c : cases) {
        crowd.SetSize(c.start);
        c.change(crowd);
        EXPECT_EQ(crowd.Size(), c.size) << c.name;
    }
}

TEST_F(RunnerPiecesTest, TheRunnerKeepsToItsRangeAndSwipesReplaceItsSidewaysDirection) {
    auto& inputObject = rt.CreateObjectUnderConstruction("Input");
    auto& input = inputObject.AddComponent<InputManager>();
    input.InputType = InputType::Swipe;
    rt.FinishConstruction(inputObject);
    auto& obj = rt.CreateObjectUnderConstruction("Runner");
    auto& move = obj.AddComponent<SimpleTransformMovement>();
    move.speed = 6;
    move.horizontalSpeed = 6;
    move.xRange = {-2, 2};
    // The mover starts disabled because the runner controller switches it on when the level starts
    // and off when it finishes.
    move.SetEnabled(false);
    auto& runner = obj.AddComponent<RunnerController>();
    runner.inputManager = &input;
    rt.FinishConstruction(obj);
    rt.Step();
    KestBehaviour::TriggerLevelStarted();
    EXPECT_TRUE(move.Enabled());
    // Starting on the right edge and swiping right tests the limit from the first frame. Thirty
    // frames are 0.5 s, so 6 units per second carry the runner 3 forward, while the same sideways
    // speed would take x from 2 to 5 without the range.
    obj.GetTransform().SetPosition(Vec3(2, 0, 0));
    SwipeDetector::OnSwipe.Invoke(SwipeData{{}, {}, SwipeDirection::Right});
    rt.RunFrames(30);
    EXPECT_FLOAT_EQ(obj.GetTransform().Position().x, 2) << "held at the right edge";
    EXPECT_NEAR(obj.GetTransform().Position().z, 3, 0.01) << "forward at speed for 0.5 s";
    SwipeDetector::OnSwipe.Invoke(SwipeData{{}, {}, SwipeDirection::Up});  // ignored
    // Left must replace Right, not add to it: a sum would cancel out and leave x at 2. Ten frames
    // at 6 units per second move it by 1, to x = 1.
    SwipeDetector::OnSwipe.Invoke(SwipeData{{}, {}, SwipeDirection::Left});
    rt.RunFrames(10);
    EXPECT_NEAR(obj.GetTransform().Position().x, 2 - 1, 0.01) << "left at horizontalSpeed";
    KestBehaviour::TriggerLevelFinished(true);
    EXPECT_FALSE(move.Enabled());
}

TEST_F(RunnerPiecesTest, SearchCollectsTargetsInFrontAndBesideButNotBehind) {
    auto& searcherObject = rt.CreateObject("Searcher");
    // The sweep and the facing test use different axes, so a target can lie on the sweep's path
    // and still be behind. With forward along -y, the dot products are 0 for Beside, 1 for InFront
    // and -1 for Behind, and those of 0 or more are kept.
    searcherObject.GetTransform().SetEulerAngles(Vec3(90, 0, 0));  // sweeps along +z, faces -y
    auto& searcher = searcherObject.AddComponent<SearcherBehavior>();
    searcher.Radius = 3;
    searcher.MaxDistance = 8;
    auto place = [&](const char* name, Vec3 at) -> DamageableUnit& {
        auto& o = rt.CreateObject(name);
        o.GetTransform().SetPosition(at);
        o.AddComponent<SphereCollider>().radius = 0.5f;
        return o.AddComponent<DamageableUnit>();
    };
    auto& beside = place("Beside", Vec3(0, 0, 5));   // offset along z only: dot with forward (-y) is 0
    auto& below = place("InFront", Vec3(1, -1, 5));  // in front (along -y)
    place("Behind", Vec3(-1, 1, 5));                 // behind: not collected
    // This collider has no damageable component, so it must not add an entry to the results.
    rt.CreateObject("Plain").AddComponent<SphereCollider>();

    std::vector<DamageableUnit*> found;
    int calls = 0;
    ASSERT_TRUE(searcher.StartSearch<DamageableUnit>(
        [&](const std::vector<DamageableUnit*>& units) {
            // The list arrives by reference, so it is copied for the checks made after the
            // callback returns.
            found = units;
            ++calls;
        },
        8));
    LogCapture capture;
    // The search already registered for this type makes the call fail, so the null callback is
    // never needed. The search for Member below is another type and is accepted.
    EXPECT_FALSE(searcher.StartSearch<DamageableUnit>(nullptr, 8)) << "one search per type";
    // 65 frames are about 1.08 s, enough for one search and too few for a second, as the call
    // count confirms.
    rt.RunFrames(65);  // the first search after 1 s
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(std::find(found.begin(), found.end(), &beside), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), &below), found.end());

    // Hits, but none carries the type: the callback gets an empty list.
    struct Member : Component, ICrowdMember {};
    // Starts false and turns true only for an empty list, so neither a missing call nor a list
    // with entries can pass.
    bool called = false;
    searcher.StartSearch<Member>([&](const std::vector<Member*>& m) { called = m.empty(); }, 4);
    rt.RunFrames(61);
    EXPECT_TRUE(called);
}

// Replaces the reaction to a hit with a counter, so the shot can be tested without a damageable
// target.
struct CountingShot : ShootRaycast {
    int hits = 0;
    void OnRaycastHit(const RaycastHit&) override { ++hits; }
};

TEST_F(RunnerPiecesTest, AShotThatMissesMakesTheMuzzleCopyAndHitsNothing) {
    Write("muzzle", R"({"type": "ObjectTemplate", "root": {"name": "Muzzle"}})");
    auto& gunObject = rt.CreateObject("Gun");
    auto& gun = gunObject.AddComponent<CountingShot>();
    gun.muzzleTemplate = rt.Resources().Load<ObjectTemplate>("muzzle");
    // Copies of the muzzle template become children of the gun, so the child count shows that one
    // was made even though the shot hit nothing.
    gun.muzzleContainer = &gunObject.GetTransform();
    gun.directionSource = &gunObject.GetTransform();
    gun.shootingSource = &gunObject.GetTransform();
    gun.range = 10;
    // The fixture's two sphere colliders were never moved and neither was the gun, so the shot
    // starts where they are; the hit count stays 0 even so.
    gun.Execute();
    EXPECT_EQ(gun.hits, 0);
    EXPECT_EQ(gunObject.GetTransform().ChildCount(), 1);
    auto& wall = rt.CreateObject("Wall");
    // Five units along +z, the unrotated gun's forward direction, is within its range of 10. The
    // shot finds the wall with no frame run in between.
    wall.GetTransform().SetPosition(Vec3(0, 0, 5));
    wall.AddComponent<BoxCollider>();
    gun.Execute();
    EXPECT_EQ(gun.hits, 1);
}

}  // namespace
