// SimplePool<T>: a generic in-memory pool filled through a creation callback. Objects come back out in
// a shuffled order: every Push lands at a random place. T is usually a handle (kest::Ref<X>) or a
// pointer; an element that reads as none (an empty handle, a destroyed runtime object, a null pointer)
// is never handed out. Use Ref<X> for runtime objects: a raw pointer cannot tell that its target died.
//
// The owner keeps the pool; the shuffling draws from the current runtime's random source (seeded, so
// runs repeat) or from a fixed local one when there is no runtime. Main thread only.
#pragma once

#include <functional>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/core/Runtime.h"

template <typename T>
class SimplePool {
public:
    using Create = std::function<T()>;
    using Callback = std::function<void(T&)>;

    Create CreateFunction;
    Callback OnPush;
    Callback OnPop;

    SimplePool(int initialSize, Create createFunction, Callback onPush = nullptr, Callback onPop = nullptr)
        : CreateFunction(std::move(createFunction)), OnPush(std::move(onPush)), OnPop(std::move(onPop)) {
        if (initialSize > 0) pool.reserve(static_cast<size_t>(initialSize));
        Populate(initialSize);
    }

    // Creates objects until the pool holds `capacity`; stops at once when the first creation yields none.
    void Populate(int capacity) {
        const int n = capacity - static_cast<int>(pool.size());
        if (n <= 0) return;
        T first = Make();
        if (IsNone(first)) return;
        Push(std::move(first));
        for (int i = 1; i < n; ++i) Push(Make());
    }

    // A pooled object, or a new one when none is left. Elements that read as none are dropped on the way.
    // OnPop runs only for a real object: a creation that yields none returns none untouched.
    T Pop() {
        while (!pool.empty()) {
            T candidate = std::move(pool.back());
            pool.pop_back();
            if (!IsNone(candidate)) return Popped(std::move(candidate));
        }
        return Popped(Make());
    }

    // Puts an object back at a random place; none is ignored.
    void Push(T obj) {
        if (IsNone(obj)) return;
        if (OnPush) OnPush(obj);
        if (pool.empty()) {
            pool.push_back(std::move(obj));
            return;
        }
        const size_t i = RandomIndex(pool.size());
        pool.push_back(std::move(pool[i]));
        pool[i] = std::move(obj);
    }

    size_t Count() const { return pool.size(); }
    const std::vector<T>& Items() const { return pool; }

    static bool IsNone(const T& obj) {
        if constexpr (std::is_pointer_v<T>)
            return obj == nullptr;
        else if constexpr (std::is_constructible_v<bool, const T&>)
            return !static_cast<bool>(obj);
        else
            return false;
    }

private:
    T Make() { return CreateFunction ? CreateFunction() : T{}; }

    T Popped(T obj) {
        if (OnPop && !IsNone(obj)) OnPop(obj);
        return obj;
    }

    static size_t RandomIndex(size_t size) {
        const int max = static_cast<int>(size);
        if (kest::Runtime::HasCurrent())
            return static_cast<size_t>(kest::Runtime::Current().random.Range(0, max));
        static std::minstd_rand fallback(12345);
        return std::uniform_int_distribution<size_t>(0, size - 1)(fallback);
    }

    std::vector<T> pool;
};
