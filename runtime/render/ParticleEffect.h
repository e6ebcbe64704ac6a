// ParticleEffect: a CPU-simulated particle emitter (confetti of the celebration, the throwers'
// splashes). The effects step (EffectsSystem, after LateUpdate) advances every effect on an active
// object once per frame, by the frame's game time, or by its real time when `useUnscaledTime` is set
// so that an effect can run while the game time scale is 0 (the celebration plays over a paused game).
//
// States: stopped -> Play -> playing (emitting at `emissionRate` per second; a non-looping effect
// stops emitting after `duration`) -> Stop (emission ends at once; with clear the live particles go
// too). IsPlaying is true from Play until Stop, or for a non-looping effect until its duration has
// passed and its last particle has died. IsAlive is true while the effect will still emit or any
// particle is alive, so it stays true after Stop(false) until the last particle dies.
// Emit(n) spawns particles at once in any state. Deactivating the object stops the effect and clears
// its particles (it is not simulated while inactive, so they would otherwise never die); with
// `playOnAwake` it plays again each time it is enabled.
// Random draws come from the runtime's random source, so a seeded run repeats exactly. An effect that
// must not shift the draws the game itself makes (a splash that plays only when something happens)
// takes its own seeded stream with UseOwnRandom.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/Random.h"
#include "runtime/render/Material.h"

namespace kest {

struct Particle {
    Vec3 position{0};  // in the effect's simulation space
    Vec3 velocity{0};
    Color color = Color::White();
    float size = 1;
    float age = 0;
    float lifetime = 1;
};

enum class ParticleSpace { Local, World };
enum class ParticleShape { Cone, Sphere };

class ParticleEffect : public Component {
public:
    // Ranges are (min, max), drawn uniformly per particle.
    Vec2 startLifetime{1, 1};
    Vec2 startSpeed{5, 5};
    Vec2 startSize{1, 1};
    Color startColor = Color::White();
    float emissionRate = 10;  // particles per second while emitting
    int maxParticles = 1000;
    bool looping = true;
    float duration = 5;         // seconds of one cycle
    float gravityModifier = 0;  // multiplies the world gravity (0, -9.81, 0)
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    ParticleSpace simulationSpace = ParticleSpace::Local;
    // Cone: directions within `shapeAngle` degrees of the object's up axis, from a disc of
    // `shapeRadius` in the object's XZ plane. Sphere: any direction, from inside a ball of that radius.
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25;
    float shapeRadius = 0;
    Ref<Material> material;

    void Play();
    // Ends emission; with clearParticles the live particles are removed as well.
    void Stop(bool clearParticles = false);
    void Clear() { particles.clear(); }
    void Emit(int count);
    // Draws from a stream of its own, seeded with `seed`, from now on (the runtime's stays untouched).
    void UseOwnRandom(uint64_t seed);

    bool IsPlaying() const { return playing; }
    bool IsEmitting() const { return emitting; }
    bool IsAlive() const { return emitting || !particles.empty(); }
    int ParticleCount() const { return static_cast<int>(particles.size()); }
    const std::vector<Particle>& Particles() const { return particles; }
    // Seconds into the current cycle.
    float Time() const { return elapsed; }
    // A particle's world position (particles of a local-space effect follow the object).
    Vec3 WorldPosition(const Particle& p) const;

    // Advances the simulation by dt seconds (called by the effects step with game or real time).
    void Simulate(float dt);

    // The share of maxParticles that may live at once (the quality level's particle budget, set by the
    // effects step each frame; 0..1, at least one particle is always allowed).
    void SetBudget(float fraction);
    // How many particles may live at once: maxParticles scaled by the budget.
    int ParticleLimit() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Spawn();
    std::vector<Particle> particles;
    std::optional<Random> ownRandom;
    bool playing = false;
    bool emitting = false;
    float elapsed = 0;
    float emissionDebt = 0;  // fractional particles owed by the emission rate
    float budget = 1;
};

}  // namespace kest
