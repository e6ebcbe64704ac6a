/*
 * Recycles coroutine frames by size and keeps the started routines in reusable slots. Start takes
 * over a routine's frame, files it under a slot and a fresh generation and runs it to its first
 * wait; ResumeAll later walks the routines in start order, tests their waits and resumes those
 * that are due. A handle matches its slot only while the generations agree, so a finished
 * routine's handle doesn't reach the slot's next user. A routine may start or stop others while it
 * runs, so Resume works by index and looks its entry up again afterwards.
 */
#include "runtime/core/RoutineScheduler.h"

#include <array>
#include <new>

#include "runtime/core/Component.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"

namespace kest {

// ---- coroutine frame pool --------------------------------------------------------------------------
namespace detail {
namespace {
constexpr std::size_t kClassSize = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are pooled
struct FramePool {
    std::array<std::vector<void*>, kClasses> free;
    ~FramePool() {
        for (auto& list : free)
            for (void* p : list) ::operator delete(p);
    }
};
FramePool& Pool() {
    static FramePool pool;
    return pool;
}
// Rounds up to whole 64-byte classes: a 100-byte frame gives (100 + 63) / 64 = 2, a 128-byte
// block.
std::size_t ClassOf(std::size_t size) { return (size + kClassSize - 1) / kClassSize; }
}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    auto& list = Pool().free[c];
    // A fresh block gets the full class size, not the requested one, because it may later serve a
    // larger frame of the same class.
    if (list.empty()) return ::operator new(c * kClassSize);
    void* p = list.back();
    list.pop_back();
    return p;
}

void FreeRoutineFrame(void* frame, std::size_t size) {
    // Must come to the same class as the allocation did, or a block would land in a list of the
    // wrong size.
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) {
        ::operator delete(frame);
        return;
    }
    Pool().free[c].push_back(frame);
}
}  // namespace detail

// ---- scheduler -----------------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
    for (uint32_t i = 0; i < entries.size(); ++i)
        if (entries[i].frame && !entries[i].running) Free(i);
    order.clear();
}

RoutineHandle RoutineScheduler::Allocate(Routine::Handle frame, Component& owner) {
    uint32_t index;
    if (freeSlots.empty()) {
        index = static_cast<uint32_t>(entries.size());
        entries.emplace_back();
    } else {
        index = freeSlots.back();
        freeSlots.pop_back();
    }
    Entry& e = entries[index];
    e.frame = frame;
    e.owner = Ref<Component>(&owner);
    e.generation = nextGeneration++;
    // Zero is kept for empty handles and free slots, so the counter skips it when it wraps.
    if (nextGeneration == 0) nextGeneration = 1;
    e.running = false;
    e.stopped = false;
    order.push_back({index, e.generation});
    return {index, e.generation};
}

void RoutineScheduler::Free(uint32_t index) {
    Entry& e = entries[index];
    if (e.frame) e.frame.destroy();
    e.frame = {};
    e.owner.Reset();
    e.generation = 0;
    e.stopped = false;
    freeSlots.push_back(index);
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    // Takes the frame out of the routine object, whose destructor would otherwise destroy it on
    // return.
    Routine::Handle frame = routine.Release();
    if (!frame) return {};
    const RoutineHandle handle = Allocate(frame, owner);
    // The entry may be gone after this (finished during its first run); the handle then reads as ended.
    Resume(handle.index);
    return handle;
}

void RoutineScheduler::Resume(uint32_t index) {
    Entry* e = &entries[index];
    e->running = true;
    e->frame.promise().waitKind = WaitKind::None;
    Routine::Handle frame = e->frame;
    frame.resume();
    e = &entries[index];  // starting routines inside may have grown the vector
    e->running = false;
    // The promise stays readable after the body ends because final_suspend suspends; the frame
    // lives until Free destroys it.
    if (frame.promise().error) {
        try {
            std::rethrow_exception(frame.promise().error);
        } catch (const std::exception& ex) {
            Log::Error(Str("Exception in a timed routine: ", ex.what()));
        } catch (...) {
            Log::Error("Unknown exception in a timed routine");
        }
        frame.promise().error = nullptr;
        e->stopped = true;
    }
    if (frame.done() || e->stopped) Free(index);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    if (!handle || handle.index >= entries.size()) return false;
    const Entry& e = entries[handle.index];
    // A routine marked as stopped counts as ended at once, even while its frame is still
    // executing.
    return e.generation == handle.generation && e.frame && !e.stopped;
}

size_t RoutineScheduler::Count() const {
    size_t n = 0;
    for (const auto& e : entries) n += e.frame && !e.stopped;
    return n;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!IsRunning(handle)) return;
    Entry& e = entries[handle.index];
    if (e.running)
        e.stopped = true;  // freed when it suspends
    else
        Free(handle.index);
}

void RoutineScheduler::StopAllOf(const Component& owner) {
    for (uint32_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        if (!e.frame || e.owner.Get() != &owner) continue;
        if (e.running)
            e.stopped = true;
        else
            Free(i);
    }
}

bool RoutineScheduler::Ready(Entry& e, double gameTime, double realTime) const {
    auto& p = e.frame.promise();
    switch (p.waitKind) {
        case WaitKind::None:
        case WaitKind::NextFrame: return true;
        // A WaitSeconds{0.5f} begun at 10.0 stores 10.5 and resumes in the first frame whose time
        // has reached it.
        case WaitKind::GameTime: return gameTime >= p.waitUntil;
        case WaitKind::RealTime: return realTime >= p.waitUntil;
        // A handle that is empty or stale isn't running, so waiting on it ends at the next check.
        case WaitKind::Routine: return !IsRunning(p.waitRoutine);
        case WaitKind::Condition: return !p.condition || p.condition();
        case WaitKind::Custom: return !p.custom || !p.custom->KeepWaiting();
    }
    return true;
}

void RoutineScheduler::ResumeAll(double gameTime, double realTime) {
    // Routines started during this pass already ran up to their first wait; they resume next frame.
    const size_t count = order.size();
    for (size_t k = 0; k < count; ++k) {
        const RoutineHandle h = order[k];
        Entry& e = entries[h.index];
        if (!e.frame || e.generation != h.generation) continue;
        Component* owner = e.owner.Get();
        // A routine whose owner is gone or inactive is dropped even if its wait isn't over.
        if (!owner || owner->IsBeingDestroyed() || !owner->GetSceneObject().ActiveInHierarchy()) {
            Free(h.index);
            continue;
        }
        if (!Ready(e, gameTime, realTime)) continue;
        Resume(h.index);
    }
    // Keep the live ones in start order.
    size_t w = 0;
    // A slot freed and taken again can appear twice in the list; only the pair with the current
    // generation survives. Compacting after the walk keeps the positions used above steady.
    for (const RoutineHandle h : order) {
        const Entry& e = entries[h.index];
        if (e.frame && e.generation == h.generation) order[w++] = h;
    }
    order.resize(w);
}

}  // namespace kest
