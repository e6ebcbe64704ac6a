#include "runtime/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace kest::detail {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool PoolWanted = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool PoolWanted = false;
#else
constexpr bool PoolWanted = true;
#endif
#else
constexpr bool PoolWanted = true;
#endif

constexpr size_t Granule = 16;           // block sizes are multiples of this, and so is their alignment
constexpr size_t LargestPooled = 4096;   // larger blocks (a blob's node array) go to the heap one by one
constexpr size_t ClassCount = LargestPooled / Granule + 1;
constexpr size_t ChunkBytes = 16 * 1024; // a chunk holds at least MinBlocks blocks of its class
constexpr size_t MinBlocks = 8;
constexpr size_t LargeClass = 0;

struct Span {
    uintptr_t begin, end;
    size_t sizeClass;  // LargeClass for a single large block
};

class Pool {
public:
    void* Allocate(size_t size) {
        const std::lock_guard lock(mutex);
        ++stats.served;
        if (size > LargestPooled) return AllocateLarge(size);
        const size_t c = std::max<size_t>(1, (size + Granule - 1) / Granule);
        if (!free[c]) Grow(c);
        void* block = free[c];
        free[c] = *static_cast<void**>(block);
        return block;
    }

    void Free(void* p) {
        if (!p) return;
        const std::lock_guard lock(mutex);
        const uintptr_t at = reinterpret_cast<uintptr_t>(p);
        auto it = std::upper_bound(spans.begin(), spans.end(), at, [](uintptr_t a, const Span& s) { return a < s.begin; });
        if (it == spans.begin() || at >= std::prev(it)->end) {
            std::free(p);  // from the C heap, before the pool was installed
            return;
        }
        --it;
        if (it->sizeClass == LargeClass) {
            spans.erase(it);
            ::operator delete(p);
            return;
        }
        *static_cast<void**>(p) = free[it->sizeClass];
        free[it->sizeClass] = p;
    }

    BulletMemoryStats Stats() {
        const std::lock_guard lock(mutex);
        return stats;
    }

private:
    void* AllocateLarge(size_t size) {
        void* p = ::operator new(size);
        ++stats.largeBlocks;
        Insert({reinterpret_cast<uintptr_t>(p), reinterpret_cast<uintptr_t>(p) + size, LargeClass});
        return p;
    }

    void Grow(size_t c) {
        const size_t blockBytes = c * Granule;
        const size_t count = std::max(MinBlocks, ChunkBytes / blockBytes);
        auto* chunk = static_cast<unsigned char*>(::operator new(count * blockBytes));
        ++stats.chunks;
        stats.poolBytes += count * blockBytes;
        Insert({reinterpret_cast<uintptr_t>(chunk), reinterpret_cast<uintptr_t>(chunk) + count * blockBytes, c});
        // Threaded back to front, so blocks are handed out in address order.
        for (size_t i = count; i-- > 0;) {
            void* block = chunk + i * blockBytes;
            *static_cast<void**>(block) = free[c];
            free[c] = block;
        }
    }

    void Insert(const Span& s) {
        spans.insert(std::upper_bound(spans.begin(), spans.end(), s.begin, [](uintptr_t a, const Span& x) { return a < x.begin; }), s);
    }

    std::mutex mutex;
    std::array<void*, ClassCount> free{};
    std::vector<Span> spans;  // sorted by address: chunks and large blocks
    BulletMemoryStats stats;
};

// Never destroyed: Bullet objects of static lifetime may free their blocks during exit.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

void* PoolAllocate(size_t size) { return ThePool().Allocate(size); }
void PoolFree(void* p) { ThePool().Free(p); }

bool installed = false;

}  // namespace

void InstallBulletMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!PoolWanted) return;
        ThePool();
        // Bullet aligns within the block it asks for, so plain blocks are enough.
        btAlignedAllocSetCustom(&PoolAllocate, &PoolFree);
        installed = true;
    });
}

BulletMemoryStats GetBulletMemoryStats() {
    if (!installed) return {};
    BulletMemoryStats s = ThePool().Stats();
    s.installed = true;
    return s;
}

}  // namespace kest::detail
