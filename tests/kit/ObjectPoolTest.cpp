/*
 * Drives the object pool inside a running engine, from the parked copies made at startup to the
 * loss of the pool itself. Spawn and Despawn are static and find the current pool through shared
 * state, so a test builds its pool with MakePool before calling them. Spawn takes an object the
 * pool already knows, uses it to find the item, and hands out the top parked copy or a new one.
 * Despawn deactivates a copy and puts it back under the pool.
 */
#include "kit/ObjectPool.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/core/Runtime.h"
#include "runtime/core/Transform.h"
#include "runtime/engine/Engine.h"

namespace {

// An object template that names its copies; stands in for the object-template layer.
struct NamedTemplate : kest::Object {
    std::string name;
    explicit NamedTemplate(std::string n) : name(std::move(n)) {}
};

class ObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook is static and captures this fixture, so TearDown has to clear it or a later
        // pool would call into a destroyed object. The cast holds because MakePool registers
        // nothing but NamedTemplate objects.
        ObjectPool::TemplateInstantiator = [this](kest::Object& t) -> kest::SceneObject* {
            return &rt.CreateObject(static_cast<NamedTemplate&>(t).name);
        };
    }
    void TearDown() override { ObjectPool::TemplateInstantiator = nullptr; }

    ObjectPool& MakePool(int coins, int sparks) {
        // The copies are made while construction finishes, so the items must be filled in first. A
        // pool added to a finished object would start with an empty list.
        auto& obj = rt.CreateObjectUnderConstruction("Pool");
        auto& pool = obj.AddComponent<ObjectPool>();
        // Tests rely on this order: item 0 holds the coins and item 1 the sparks.
        pool.ObjectPoolItems.resize(2);
        pool.ObjectPoolItems[0].Object = kest::Ref<kest::Object>(&coin);
        pool.ObjectPoolItems[0].Count = coins;
        pool.ObjectPoolItems[1].Object = kest::Ref<kest::Object>(&spark);
        pool.ObjectPoolItems[1].Count = sparks;
        rt.FinishConstruction(obj);
        return pool;
    }

    kest::Engine rt;
    NamedTemplate coin{"Coin"};
    NamedTemplate spark{"Spark"};
};

TEST_F(ObjectPoolTest, StartUpParksCountInactiveCopiesUnderThePool) {
    ObjectPool& pool = MakePool(3, 1);
    EXPECT_EQ(ObjectPool::Instance(), &pool.GetSceneObject());
    // The static accessor exposes the pool's own list rather than a copy, hence the comparison of
    // addresses.
    ASSERT_EQ(ObjectPool::SpawnedObjectPoolItems(), &pool.ObjectPoolItems);
    const ObjectPoolItem& coins = pool.ObjectPoolItems[0];
    ASSERT_EQ(coins.poolObjects.size(), 3u);
    EXPECT_EQ(coins.poolObjectsID.size(), 3u);
    for (const auto& copy : coins.poolObjects) {
        EXPECT_EQ(copy->Name(), "Coin(Pooling)");
        EXPECT_FALSE(copy->ActiveSelf());
        EXPECT_EQ(copy->GetTransform().Parent(), &pool.GetSceneObject().GetTransform());
    }
    EXPECT_EQ(pool.ObjectPoolItems[1].poolObjects.size(), 1u);
}

TEST_F(ObjectPoolTest, SpawnAndDespawnRoundTrip) {
    ObjectPool& pool = MakePool(1, 0);
    kest::SceneObject* parked = pool.ObjectPoolItems[0].poolObjects.back().Get();
    auto& holder = rt.CreateObject("Holder");

    // Only one copy is parked, so the object passed in to identify the item is also the one handed
    // out.
    kest::SceneObject* copy = ObjectPool::Spawn(parked, &holder.GetTransform());
    ASSERT_EQ(copy, parked);
    EXPECT_TRUE(copy->ActiveSelf());
    EXPECT_EQ(copy->GetTransform().Parent(), &holder.GetTransform());
    EXPECT_TRUE(pool.ObjectPoolItems[0].poolObjects.empty());

    // Empty stack: a fresh registered copy.
    kest::SceneObject* fresh = ObjectPool::Spawn(copy);
    // The argument is already in use here and serves only to find its item, since ids remain
    // registered while copies are out.
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, copy);
    EXPECT_EQ(ObjectPool::FindObjectPoolItem(fresh), &pool.ObjectPoolItems[0]);

    ObjectPool::Despawn(copy);
    ObjectPool::Despawn(copy);  // parked once only
    EXPECT_EQ(pool.ObjectPoolItems[0].poolObjects.size(), 1u);
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_EQ(copy->GetTransform().Parent(), &pool.GetSceneObject().GetTransform());
}

TEST_F(ObjectPoolTest, ForeignObjectsAndTemplatesAreLeftAlone) {
    MakePool(1, 0);
    auto& stranger = rt.CreateObject("Stranger");
    ObjectPool::Despawn(&stranger);
    EXPECT_TRUE(stranger.ActiveSelf());
    EXPECT_EQ(stranger.GetTransform().Parent(), nullptr);
    // An object whose id no item holds yields null instead of a copy, and Despawn above leaves its
    // parent and active state alone.
    EXPECT_EQ(ObjectPool::Spawn(&stranger), nullptr);
    EXPECT_EQ(ObjectPool::Spawn(nullptr), nullptr);
    ObjectPool::Despawn(nullptr);
}

TEST_F(ObjectPoolTest, DestroyedParkedCopiesAreSkipped) {
    ObjectPool& pool = MakePool(2, 0);
    auto& item = pool.ObjectPoolItems[0];
    kest::SceneObject* bottom = item.poolObjects[0].Get();
    // The list is used as a stack, so the last element would be handed out first.
    kest::SceneObject* top = item.poolObjects[1].Get();
    rt.Destroy(*top);
    // Destroy takes effect at the end of the frame. Spawn then meets the dead reference on top,
    // drops it and goes on to the one below.
    rt.EndOfFrame();
    EXPECT_EQ(ObjectPool::Spawn(bottom), bottom);
    EXPECT_EQ(item.poolObjectsID.size(), 2u);  // the destroyed copy's id stays behind
}

TEST_F(ObjectPoolTest, DelayedDespawnWaitsForGameTime) {
    ObjectPool& pool = MakePool(1, 0);
    kest::SceneObject* copy = ObjectPool::Spawn(pool.ObjectPoolItems[0].poolObjects.back().Get());
    ObjectPool::Despawn(copy, 0.5f);
    // Twenty frames are about 0.33 s, short of the 0.5 s delay; the next twenty bring it to about
    // 0.67 s.
    rt.RunFrames(20);
    EXPECT_TRUE(copy->ActiveSelf());
    rt.RunFrames(20);
    EXPECT_FALSE(copy->ActiveSelf());

    kest::SceneObject* again = ObjectPool::Spawn(copy);
    ObjectPool::Despawn(again, 0);  // no delay: parked at once
    EXPECT_FALSE(again->ActiveSelf());
}

TEST_F(ObjectPoolTest, OperationsStopOnceThePoolIsDestroyed) {
    ObjectPool& pool = MakePool(1, 0);
    auto& holder = rt.CreateObject("Holder");  // out of the pool's subtree, so it outlives the pool
    kest::SceneObject* copy =
        ObjectPool::Spawn(pool.ObjectPoolItems[0].poolObjects.back().Get(), &holder.GetTransform());
    rt.Destroy(pool.GetSceneObject());
    rt.EndOfFrame();
    EXPECT_EQ(ObjectPool::Instance(), nullptr);
    ObjectPool::Despawn(copy);
    // With no pool to return to, Despawn leaves the copy active.
    EXPECT_TRUE(copy->ActiveSelf());
}

}  // namespace
