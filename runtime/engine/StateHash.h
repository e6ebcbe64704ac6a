// StateHash: a fingerprint of a run's state, made of named parts (each a 64-bit FNV-1a hash), so that
// a replay can check it reproduces the recorded run and, when it does not, say which part differs.
// The runtime contributes the parts it knows (the rigid and soft bodies, the active scene); a game
// adds its own (its drawing texture, its counts, its save records) with AddPart. Parts are computed in
// the order they were added, and each walks its data in a fixed order (scene order for components,
// never an unordered container), so the same state always gives the same numbers.
// Called by the replay session of the host between frames; never changes what it reads.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"

namespace kest {

class Runtime;

// 64-bit FNV-1a over bytes. Floats are hashed by their bits, with -0 folded into +0 so that two equal
// values never differ. Large blocks (a texture) go through Block, which folds in eight bytes a step:
// not FNV any more, but as sensitive to any changed byte and eight times faster.
class Hash64 {
public:
    void Block(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        U64(size);
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t word = 0;
            std::memcpy(&word, p + i, sizeof word);
            value = (value ^ word) * 0x100000001b3ull;
            value ^= value >> 29;
        }
        Bytes(p + i, size - i);
    }
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 0x100000001b3ull;
    }
    void U64(uint64_t v) { Bytes(&v, sizeof v); }
    void I64(int64_t v) { Bytes(&v, sizeof v); }
    void F32(float v) {
        if (v == 0.0f) v = 0.0f;
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    void V3(Vec3 v) {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void Text(std::string_view s) {
        U64(s.size());
        Bytes(s.data(), s.size());
    }
    uint64_t Value() const { return value; }

private:
    uint64_t value = 0xcbf29ce484222325ull;
};

class StateHasher {
public:
    using Part = std::function<void(Hash64&)>;

    // Adds a part; a second part with a name already used is logged and skipped.
    void AddPart(std::string name, Part part);
    // The runtime's parts: "bodies" (every rigid body's position, rotation and velocities and every
    // soft body's centre of mass and mean velocity, active objects in scene order) and "scene" (the
    // active scene's name and build index).
    void AddRuntimeParts(Runtime& rt);

    const std::vector<std::string>& Names() const { return names; }
    // One value per part, in the order of Names().
    std::vector<uint64_t> Compute() const;

private:
    std::vector<std::string> names;
    std::vector<Part> parts;
};

// The parts of a runtime, as AddRuntimeParts hashes them.
void HashBodies(Runtime& rt, Hash64& h);
void HashActiveScene(Runtime& rt, Hash64& h);

}  // namespace kest
