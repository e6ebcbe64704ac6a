// BulletMemory: where Bullet's memory comes from. Bullet allocates and frees small blocks inside every
// step whatever the scene does: a soft body's cluster scratch arrays (twice per step, even with no
// clusters), the cells of its sparse distance field as blobs move, the extruded shapes of the floor
// triangles a blob touches. Through this pool a freed block is kept by size class and handed out
// again, so a steady step takes nothing from the heap, and nothing Bullet computes changes.
// The first PhysicsWorld installs it (InstallBulletMemory) before it makes any Bullet object; it stays
// for the life of the process. A block Bullet took from the C heap before the install is recognised
// (it lies in none of the pool's chunks) and goes back to the C heap. Thread-safe. Address-sanitizer
// builds leave Bullet on the C heap, so that the sanitizer sees every block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kest::detail {

void InstallBulletMemory();

struct BulletMemoryStats {
    bool installed = false;
    uint64_t chunks = 0;      // heap allocations made for small blocks, each holding many
    uint64_t largeBlocks = 0; // heap allocations made for blocks too large to pool
    uint64_t served = 0;      // blocks handed to Bullet in all
    size_t poolBytes = 0;     // bytes held in chunks, in use or free
};
BulletMemoryStats GetBulletMemoryStats();

}  // namespace kest::detail
