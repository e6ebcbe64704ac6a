// ParticlesHolder: a group of particle effects set in an object template (the celebration confetti,
// a pickup burst) that callers play, emit and stop as one. Only the listed effects are touched, not
// their children. Missing (destroyed) entries are skipped.
#pragma once

#include <vector>

#include "runtime/core/Component.h"
#include "runtime/render/ParticleEffect.h"

class ParticlesHolder : public kest::Component {
public:
    std::vector<kest::Ref<kest::ParticleEffect>> particles;

    int Length() const { return static_cast<int>(particles.size()); }
    kest::ParticleEffect* operator[](int index) const {
        return index >= 0 && index < Length() ? particles[static_cast<size_t>(index)].Get() : nullptr;
    }
    // True while any listed effect still has live particles or is emitting.
    bool IsPlaying() const;
    void Play();
    void Emit(int count);
    void Stop(bool clearParticles);
};

// Lowers the rendering quality one step when the game's frame rate stays low. The level flow calls
// Update every frame with the game time; samples are taken every _checkTime seconds of game time, and
// the average over every sample since start-up (or the last lowering) decides.
class AutoQualityDecreaser {
public:
    static inline float _lowFPSThreshold = 30;
    static inline float _checkTime = 0.1f;
    static inline int _totalCheckCount = 60;
    static inline float _totalFPS = 0;
    static inline int _addedFPS = 0;
    static inline float _timestamp = 0;

    static void Update(float t);
    // Back to the start-up state (tests, and a new run in the same process).
    static void Reset();
};
