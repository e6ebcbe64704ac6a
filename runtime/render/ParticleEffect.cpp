/*
 * Simulates one emitter's particles on the CPU. Simulate ages and moves the living particles and
 * drops the expired ones, then turns the emission rate into a whole number of births, which pass
 * through Emit to Spawn. Spawn draws the starting values and appends to the vector that Simulate
 * walks. The playing and emitting flags are separate, because particles may outlive emission;
 * Simulate clears playing once emission is over and the vector is empty.
 */
#include "runtime/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/core/Runtime.h"
#include "runtime/core/Transform.h"
#include "runtime/render/RenderSystem.h"

namespace kest {
namespace {
constexpr Vec3 kGravity(0, -9.81f, 0);

// The effect's own stream when it has one, else the runtime's; none outside a runtime.
Random* SourceOf(std::optional<Random>& own) {
    if (own) return &*own;
    return Runtime::HasCurrent() ? &Runtime::Current().random : nullptr;
}

// The two ends may come in either order; without a random source the lower one is the answer.
float Draw(Random* random, Vec2 range) {
    const float lo = std::min(range.x, range.y), hi = std::max(range.x, range.y);
    // Equal ends take no number from the stream, so turning a constant into a real range shifts
    // all later draws from it.
    if (!random || lo == hi) return lo;
    return random->Range(lo, hi);
}
float Unit(Random* random) {
    return random ? random->Value() : 0.5f;
}
}  // namespace

void ParticleEffect::Play() {
    // A call during emission changes nothing. Once emission has ended, Play starts a new cycle and
    // keeps the particles still in flight.
    if (playing && emitting) return;
    playing = true;
    emitting = true;
    elapsed = 0;
    emissionDebt = 0;
}

void ParticleEffect::Stop(bool clearParticles) {
    playing = false;
    emitting = false;
    emissionDebt = 0;
    if (clearParticles) particles.clear();
}

void ParticleEffect::Emit(int count) {
    const int limit = ParticleLimit();
    // The count is read again after each spawn; births beyond the limit are dropped, and a
    // negative count spawns nothing.
    for (int i = 0; i < count && ParticleCount() < limit; ++i) Spawn();
}

void ParticleEffect::SetBudget(float fraction) {
    // clamp would let NaN through, and it would then reach the rounding in ParticleLimit.
    budget = std::isnan(fraction) ? 1.0f : std::clamp(fraction, 0.0f, 1.0f);
}

int ParticleEffect::ParticleLimit() const {
    if (budget >= 1) return maxParticles;
    // Returned before the minimum of one below, which would otherwise let an effect with a maximum
    // of 0 spawn.
    if (maxParticles <= 0) return maxParticles;
    // For example, 1000 at a budget of 0.45 gives 450, while 3 at 0.1 rounds to 0 and is raised to
    // 1.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(maxParticles) * budget)));
}

void ParticleEffect::UseOwnRandom(uint64_t seed) {
    ownRandom.emplace(seed);
}

void ParticleEffect::Spawn() {
    Random* random = SourceOf(ownRandom);
    // Direction and offset in the object's local frame.
    Vec3 direction, offset(0);
    if (shape == ParticleShape::Cone) {
        const float pi = std::numbers::pi_v<float>;
        const float maxTilt = std::clamp(shapeAngle, 0.0f, 180.0f) * pi / 180.0f;
        // Uniform over the spherical cap: cos(tilt) uniform between cos(maxTilt) and 1.
        const float cosTilt = 1.0f - Unit(random) * (1.0f - std::cos(maxTilt));
        // Rounding can push the difference just below zero, where sqrt gives NaN. With a 90 degree
        // cone and a draw of 0.5, cosTilt is 0.5 and sinTilt about 0.866, a tilt of 60 degrees.
        const float sinTilt = std::sqrt(std::max(0.0f, 1.0f - cosTilt * cosTilt));
        const float around = 2.0f * pi * Unit(random);
        direction = Vec3(sinTilt * std::cos(around), cosTilt, sinTilt * std::sin(around));
        if (shapeRadius > 0) {
            const Vec2 disc = random ? random->InsideUnitCircle() : Vec2(0);
            offset = Vec3(disc.x, 0, disc.y) * shapeRadius;
        }
    } else {
        // One point in the ball gives both direction and offset, so a particle starts on the line
        // it flies outward along.
        Vec3 v = random ? random->InsideUnitSphere() : Vec3(0, 1, 0);
        const float len = glm::length(v);
        // A point at the centre has no direction to normalise, so it goes up.
        direction = len > 1e-6f ? v / len : Vec3(0, 1, 0);
        offset = v * std::max(shapeRadius, 0.0f);
    }
    Particle p;
    const float speed = Draw(random, startSpeed);
    if (simulationSpace == ParticleSpace::World) {
        const Transform& t = GetTransform();
        p.position = t.TransformPoint(offset);
        p.velocity = t.TransformDirection(direction) * speed;
    } else {
        p.position = offset;
        p.velocity = direction * speed;
    }
    p.color = startColor;
    p.size = Draw(random, startSize);
    // A negative lifetime becomes 0; such a particle stays until the next Simulate removes it.
    p.lifetime = std::max(Draw(random, startLifetime), 0.0f);
    particles.push_back(p);
}

void ParticleEffect::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Age and move the living first, so particles born this step start at age 0.
    Vec3 gravity = kGravity * gravityModifier;
    // Local velocities need gravity in the object's axes, or particles of a tilted object would
    // not fall straight down in the world.
    if (simulationSpace == ParticleSpace::Local) gravity = glm::inverse(GetTransform().Rotation()) * gravity;
    for (auto& p : particles) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    // A little slack: sixty steps of 1/60 s add up to just under 1 s in floats, and a particle of
    // 1 s must die on the sixtieth frame, not the sixty-first.
    std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime - 1e-5f; });

    if (emitting) {
        float emitTime = dt;
        // The last step emits only for the time left: at 4.95 s of 5, a step of 0.1 s counts as
        // 0.05 s.
        if (!looping && elapsed + dt >= duration) emitTime = std::max(duration - elapsed, 0.0f);
        emissionDebt += std::max(emissionRate, 0.0f) * emitTime;
        const int due = static_cast<int>(emissionDebt);
        // The fraction is carried over: at 10 per second, a 1/60 s step adds about 0.17, so a
        // birth falls due about every sixth step. Births that Emit refuses at the limit are also
        // paid off here and not made up later.
        emissionDebt -= static_cast<float>(due);
        Emit(due);
        elapsed += dt;
        if (looping) {
            // Keeps the overshoot, so 5.02 s of a 5 s cycle becomes 0.02. A duration of 0 is
            // skipped because fmod by zero gives NaN.
            if (duration > 0) elapsed = std::fmod(elapsed, duration);
        } else if (elapsed >= duration) {
            emitting = false;
            elapsed = duration;
        }
    }
    if (playing && !emitting && particles.empty()) playing = false;
}

Vec3 ParticleEffect::WorldPosition(const Particle& p) const {
    return simulationSpace == ParticleSpace::World ? p.position : GetTransform().TransformPoint(p.position);
}

void ParticleEffect::OnEnable() {
    // Without a render system the effect stays unregistered until RenderSystem::Install adopts it.
    if (RenderSystem* rs = RenderSystem::Current()) rs->Register(*this);
    if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(*this);
    Stop(true);
}

}  // namespace kest
