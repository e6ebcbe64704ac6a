// RoutineScheduler: keeps the started timed routines and resumes them once per frame (the Runtime
// calls ResumeAll at its place in the frame order). Each routine belongs to a component; it is
// dropped when the component is destroyed or its object leaves the active hierarchy.
// Stopping a routine while it runs (from inside itself) only marks it; its frame is freed once it
// has suspended again, so no coroutine frame is destroyed while it executes.
#pragma once

#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Routine.h"

namespace kest {

class Component;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine at once up to its first wait, then keeps it if it has not finished.
    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Component& owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const;

    void ResumeAll(double gameTime, double realTime);
    void Clear();

private:
    struct Entry {
        Routine::Handle frame;
        Ref<Component> owner;
        uint32_t generation = 0;
        bool running = false;   // inside resume right now
        bool stopped = false;   // stop requested while running
    };
    bool Ready(Entry& entry, double gameTime, double realTime) const;
    // Resumes one entry and frees it when it has finished or was stopped while running.
    void Resume(uint32_t index);
    void Free(uint32_t index);
    RoutineHandle Allocate(Routine::Handle frame, Component& owner);

    std::vector<Entry> entries;
    std::vector<uint32_t> freeSlots;
    std::vector<RoutineHandle> order;  // live entries in start order
    uint32_t nextGeneration = 1;
};

}  // namespace kest
