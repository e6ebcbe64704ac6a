// The runner game: a small runner built only from the template and the kit. The game scene
// ("Runner") holds RunnerFlow (the level flow: menus, analytics, gallery progress, scene reloads),
// the camera and RunnerLevelManager, which copies "runner/level-N" for the gallery's active level.
// A level template is self-contained: its input (a swipe detector and an InputManager), its HUD
// (crowd label, power-up labels, the one-time steering tutorial), the player (a swipe-steered
// runner with a crowd counter, a power-up user, a target scanner and a gun), and the track with
// coins, hazards, multiplier gates, a speed power-up, a target, a blinking swinging sign and the
// finish line.
//
// Lifetime: everything here belongs to the runner scene and is rebuilt on every level load;
// RunnerLevel::instance and RunnerFlow::Instance() read none in between.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/SingletonBehaviour.h"
#include "kit/events/GameEvents.h"
#include "kit/features/PowerUps.h"
#include "kit/runner/RunnerPieces.h"
#include "runtime/core/CallbackList.h"
#include "runtime/core/Component.h"

namespace kest {
class ResourceStore;
class Text;
class Transform;
}  // namespace kest

class RunnerFlow : public SingletonBehaviour<RunnerFlow> {
public:
    static constexpr const char* SCENE_NAME = "Runner";
    static constexpr const char* GALLERY_CONFIG = "runner/Gallery Config";

    bool GameStarted = false;

    void Awake() override;
    void Start() override;
    void OnLevelFinished(bool success) override;

    void StartLevel();
    void EndLevel(bool success);
    void LoadActiveLevel();

private:
    bool ended = false;
};

class RunnerLevelManager : public kest::Component {
public:
    int32_t levelCount = 3;
    void Start() override;
};

// The level root: announces the start of play to what its template binds (the tutorial) and keeps
// the run's figures for reports.
class RunnerLevel : public KestBehaviour {
public:
    static inline kest::Ref<RunnerLevel> instance;

    int32_t levelNumber = 1;
    kest::Ref<kest::Transform> player;
    VoidCallbackEvent onLevelStarted;
    BoolCallbackEvent onLevelFinished;  // with success
    kest::CallbackList<bool> finishEvent;

    void Awake() override;
    void OnLevelStarted() override;
    void OnLevelFinished(bool success) override;
    bool Playing() const { return playing; }
    double StartTime() const { return startTime; }

private:
    bool playing = false;
    bool finished = false;
    double startTime = 0;
};

// The crowd the player leads: gates change its size, and a HUD label shows it.
class RunnerCrowd : public CrowdController, public IMultipliable {
public:
    kest::Ref<kest::Text> label;
    int32_t startSize = 1;

    void Awake() override;
    void ApplyMultiplier(const Multiplier& multiplier) override;
    const std::string& LastGate() const { return lastGate; }

protected:
    void OnCrowdUpdate() override;

private:
    std::string lastGate;
};

// A timed speed-up: the runner's forward speed times `factor` while it lasts.
class SpeedBoost : public IPowerUp {
public:
    SpeedBoost(kest::Ref<SimpleTransformMovement> movement, float factor, float seconds);
    std::string EffectText() const override;
    void OnLoad() override;
    void OnUnload() override;
    bool Stopped() const override { return timer.Stopped(); }
    void Tick(float deltaTime) override { timer.Tick(deltaTime); }
    void Restart() override { timer.Restart(); }
    bool Equals(const IPowerUp& other) const override {
        return dynamic_cast<const SpeedBoost*>(&other) != nullptr;
    }
    bool Active() const { return loaded; }

private:
    kest::Ref<SimpleTransformMovement> movement;
    float factor;
    Timer timer;
    float baseSpeed = 0;
    bool loaded = false;
};

class RunnerPowerUpPickup : public kest::Component {
public:
    float factor = 1.5f;
    float seconds = 3;
    void Awake() override;
    void OnTriggerEnter(kest::Collider& other) override;

private:
    bool taken = false;
};

// Starts the player's target search and, on the first target found, aims the gun and lets its shot
// sequence run once.
class RunnerGunner : public kest::Component {
public:
    kest::Ref<SearcherBehavior> searcher;
    kest::Ref<ShootRaycastSequence> shot;
    kest::Ref<kest::Transform> aim;

    void Start() override;
    // Keeps the gun on the target while the shot sequence runs (the runner moves meanwhile).
    void Update() override;
    bool Fired() const { return fired; }

private:
    bool fired = false;
    kest::Ref<DamageableUnit> target;
};

// A target: dies (the object goes) when shot.
class RunnerTarget : public DamageableUnit {
public:
    void TakeDamage(float damage) override;
};

// Removes its object `seconds` of game time after it was made: a timed power-up's label goes when the
// power-up does.
class RunnerLabelLifetime : public kest::Component {
public:
    float seconds = 3;
    void Update() override;

private:
    float age = 0;
};

// Builds a simple mesh into the object's MeshFilter or SkinnedMeshRenderer: a flat strip (the track,
// a gate) or a ball (coins, the runner); a ball for a skinned renderer gets a "Blink" blend shape
// that squashes it flat.
class RunnerShape : public kest::Component {
public:
    enum class Kind { Plane, Ball };
    Kind kind = Kind::Ball;
    kest::Vec3 size{1, 1, 1};
    void Awake() override;
};

// Follows the current level's player (its x damped, its z exactly).
class RunnerCamera : public kest::Component {
public:
    kest::Vec3 offset{0, 6, -7};
    void LateUpdate() override;
};

void RegisterRunnerTypes(kest::ResourceStore& store);
