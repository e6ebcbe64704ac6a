#include "runtime/core/Object.h"

#include <cassert>

namespace kest {
namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
struct SlotTable {
    std::vector<Slot> slots;
    std::vector<uint32_t> freeList;
    uint64_t nextId = 1;
};
SlotTable& Table() {
    static SlotTable table;
    return table;
}
}  // namespace

Object::Object() {
    SlotTable& t = Table();
    instanceId = t.nextId++;
    if (t.freeList.empty()) {
        slot = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    } else {
        slot = t.freeList.back();
        t.freeList.pop_back();
    }
    t.slots[slot].object = this;
    generation = t.slots[slot].generation;
}

Object::~Object() {
    SlotTable& t = Table();
    Slot& s = t.slots[slot];
    assert(s.object == this && "Object slot table corrupted");
    s.object = nullptr;
    // Generation 0 is reserved for empty Refs.
    if (++s.generation == 0) s.generation = 1;
    t.freeList.push_back(slot);
}

namespace detail {
Object* LookUpSlot(uint32_t slot, uint32_t generation) {
    const SlotTable& t = Table();
    if (slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}
}  // namespace detail

}  // namespace kest
