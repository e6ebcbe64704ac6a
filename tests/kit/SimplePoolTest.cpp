#include "base/SimplePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"

namespace {

struct Counted {
    int created = 0, pushed = 0, popped = 0;
};

SimplePool<int*> IntPool(Counted& c, std::vector<std::unique_ptr<int>>& store, int initialSize,
                         bool noneFirst = false) {
    return SimplePool<int*>(
        initialSize,
        [&c, &store, noneFirst]() -> int* {
            // The creation count goes up once per call on either path: here as part of the
            // condition when the first result must be none, on the next line otherwise.
            if (noneFirst && c.created++ == 0) return nullptr;
            if (!noneFirst) ++c.created;
            // The pool holds plain pointers, so the integers sit behind unique_ptr and keep their
            // addresses when the vector grows.
            store.push_back(std::make_unique<int>(static_cast<int>(store.size())));
            return store.back().get();
        },
        [&c](int*&) { ++c.pushed; }, [&c](int*&) { ++c.popped; });
}

TEST(SimplePoolTest, PopulateFillsUpToCapacity) {
    kest::Engine rt;
    Counted c;
    std::vector<std::unique_ptr<int>> store;
    auto pool = IntPool(c, store, 3);
    EXPECT_EQ(pool.Count(), 3u);
    EXPECT_EQ(c.pushed, 3);
    pool.Populate(2);
    EXPECT_EQ(pool.Count(), 3u);
    // Populate takes a target count, not an amount to add: from 3 stored entries, 2 changes
    // nothing and 5 creates two more.
    pool.Populate(5);
    EXPECT_EQ(pool.Count(), 5u);
    EXPECT_EQ(c.created, 5);
}

TEST(SimplePoolTest, FirstCreationYieldingNoneAddsNothing) {
    kest::Engine rt;
    Counted c;
    std::vector<std::unique_ptr<int>> store;
    // The factory would return real integers from its second call on, so a count of 0 shows that
    // filling stops at the first none.
    auto pool = IntPool(c, store, 4, /*noneFirst=*/true);
    EXPECT_EQ(pool.Count(), 0u);
    EXPECT_EQ(c.pushed, 0);
}

TEST(SimplePoolTest, PopOnEmptyCreatesAndCallsOnPop_PushOfNoneDoesNothing) {
    kest::Engine rt;
    Counted c;
    std::vector<std::unique_ptr<int>> store;
    auto pool = IntPool(c, store, 0);
    int* p = pool.Pop();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(c.created, 1);
    EXPECT_EQ(c.popped, 1);
    pool.Push(nullptr);
    EXPECT_EQ(pool.Count(), 0u);
    EXPECT_EQ(c.pushed, 0);
    pool.Push(p);
    EXPECT_EQ(pool.Pop(), p);
}

TEST(SimplePoolTest, PopOfNoneFromCreationSkipsOnPop) {
    int popped = 0;
    SimplePool<int*> pool(
        0, [] { return static_cast<int*>(nullptr); }, nullptr, [&](int*&) { ++popped; });
    EXPECT_EQ(pool.Pop(), nullptr);
    EXPECT_EQ(popped, 0);  // a callback handed none would dereference it
}

TEST(SimplePoolTest, PushShufflesTheOrder) {
    kest::Engine rt;
    std::vector<std::unique_ptr<int>> store;
    for (int i = 0; i < 32; ++i) store.push_back(std::make_unique<int>(i));
    // No factory is needed because the loop below pops only while entries remain.
    SimplePool<int*> pool(0, nullptr);
    for (auto& p : store) pool.Push(p.get());
    std::vector<int> out;
    while (pool.Count()) out.push_back(*pool.Pop());
    std::vector<int> sorted = out;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 32; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);  // nothing lost or doubled
    std::vector<int> lifo(out.size());
    // Pushing 0 to 31 onto a plain stack would give 31 back first and 0 last.
    for (int i = 0; i < 32; ++i) lifo[static_cast<size_t>(i)] = 31 - i;
    EXPECT_NE(out, lifo);  // not handed back in plain stack order
}

TEST(SimplePoolTest, DestroyedObjectsAreSkippedAndDiscarded) {
    kest::Engine rt;
    int made = 0;
    SimplePool<kest::Ref<kest::SceneObject>> pool(0, [&] {
        ++made;
        return kest::Ref<kest::SceneObject>(&rt.CreateObject("fresh"));
    });
    auto& a = rt.CreateObject("a");
    auto& b = rt.CreateObject("b");
    auto& c = rt.CreateObject("c");
    for (auto* o : {&a, &b, &c}) pool.Push(kest::Ref<kest::SceneObject>(o));
    rt.Destroy(b);
    rt.Destroy(c);
    rt.EndOfFrame();
    EXPECT_EQ(pool.Pop()->Name(), "a");  // the only live one, wherever the shuffle put it
    rt.Destroy(a);
    rt.EndOfFrame();
    EXPECT_EQ(pool.Pop()->Name(), "fresh");  // every destroyed entry was dropped on the way
    EXPECT_EQ(pool.Count(), 0u);
    EXPECT_EQ(made, 1);
}

}  // namespace
