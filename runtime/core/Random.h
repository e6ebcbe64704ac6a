// The one random source of the run, seeded once (the command line's --seed, or a fixed default in
// headless runs) so that every draw of a run can be repeated. Owned by the Runtime.
#pragma once

#include <cstdint>
#include <random>

#include "runtime/core/Math.h"

namespace kest {

class Random {
public:
    explicit Random(uint64_t seed = 12345) { Seed(seed); }
    void Seed(uint64_t seed) {
        engine.seed(seed);
        seedValue = seed;
    }
    uint64_t SeedValue() const { return seedValue; }

    // Whole numbers in [minInclusive, maxExclusive); answers min when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Whole numbers in [min, max], both ends included.
    int RangeInclusive(int min, int max);
    // Floats in [min, max].
    float Range(float min, float max);
    // A float in [0, 1].
    float Value();
    // A point uniformly inside the unit circle.
    Vec2 InsideUnitCircle();
    Vec3 InsideUnitSphere();

private:
    std::mt19937_64 engine;
    uint64_t seedValue = 0;
};

}  // namespace kest
