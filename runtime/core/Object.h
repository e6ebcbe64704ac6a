// Object: the identity every scene object, component and asset shares, and Ref<T>, the handle that
// everything outside the owner keeps instead of a pointer.
//
// Each live Object holds one slot in a process-wide table (index + generation, as handle systems in
// physics engines do). A Ref<T> stores the slot index and the generation it saw; once the object is
// destroyed the slot's generation moves on and every Ref to it reads as none. Refs are cheap to copy,
// never dangle, and are the only thing kept across frames. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace kest {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique for the run; never reused, unlike slot indices.
    uint64_t InstanceId() const { return instanceId; }
    uint32_t SlotIndex() const { return slot; }
    uint32_t SlotGeneration() const { return generation; }

private:
    uint64_t instanceId;
    uint32_t slot;
    uint32_t generation;
};

namespace detail {
Object* LookUpSlot(uint32_t slot, uint32_t generation);
}  // namespace detail

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            slot = target->SlotIndex();
            generation = target->SlotGeneration();
        }
    }
    template <typename U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    // The target, or nullptr once it has been destroyed (or for an empty Ref).
    T* Get() const {
        if (generation == 0) return nullptr;
        return static_cast<T*>(detail::LookUpSlot(slot, generation));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    // The target as a plain Object; usable where T is only declared.
    Object* GetObject() const { return generation == 0 ? nullptr : detail::LookUpSlot(slot, generation); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNone() const { return Get() == nullptr; }
    void Reset() { slot = 0, generation = 0; }

    // Two Refs are equal when they name the same object (both none counts as equal).
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

    // Downcast; none when the target is not a U.
    template <typename U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

private:
    uint32_t slot = 0;
    uint32_t generation = 0;  // 0 means empty; live generations start at 1
};

}  // namespace kest
