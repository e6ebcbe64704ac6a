// Runner, pickup and combat pieces of the kit: pickups and hazards that react to a collider entering
// their trigger volume (gold, damage, the level's end), damageable units, a crowd counter, a
// forward-running mover steered by swipes, a periodic area search for targets, and a raycast shot with
// its timed shooting sequence. Each is configured in an object template.
//
// Lifetime and order: trigger reactions run after a physics step (never inside it) and may destroy
// their own object (deferred to the end of the frame). Searches are repeating delayed calls
// (DelayManager), so a level change cancels them with every other pending call. References that a
// piece cannot work without are reported when its template loads (file, JSON path, field) and the
// piece stays inert.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <typeindex>
#include <vector>

#include "base/DelayManager.h"
#include "base/KestBehaviour.h"
#include "kit/KitRecords.h"
#include "kit/input/Gestures.h"
#include "kit/sequences/Sequence.h"
#include "runtime/assets/Asset.h"
#include "runtime/core/Component.h"
#include "runtime/core/Log.h"
#include "runtime/core/Math.h"
#include "runtime/core/SceneObject.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsTypes.h"
#include "runtime/physics/PhysicsWorld.h"

namespace kest {
class Animator;
class Collider;
class FieldRegistry;
class ObjectTemplate;
class Transform;
}  // namespace kest

class IDamager {
public:
    virtual ~IDamager() = default;
};
class ICrowdMember {
public:
    virtual ~ICrowdMember() = default;
};
class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual void TakeDamage(float damage) = 0;
};

class AddGoldOnCollision : public kest::Component {
public:
    IntRange coinCount{5, 10};
    kest::Ref<kest::ObjectTemplate> collectEffect;
    int32_t amount = 1;

    void OnTriggerEnter(kest::Collider& other) override;
};

class DamageOnCollision : public kest::Component {
public:
    bool destroySelf = false;
    kest::Ref<kest::ObjectTemplate> effectTemplate;
    kest::Ref<kest::Transform> effectContainer;

    void OnTriggerEnter(kest::Collider& other) override;
};

class EndGameOnCollision : public KestBehaviour {
public:
    void OnTriggerEnter(kest::Collider& other) override;
    void EndLevel(bool success);
};

class KestDamageableBehaviour : public KestBehaviour, public IDamageable {
public:
    // The base versions report that the derived class does not handle this form.
    void TakeDamage(float damage) override;
    virtual void TakeDamage(float damage, kest::Vec3 point);
    virtual void TakeDamage(float damage, kest::Vec3 point, IDamager* damageSource);
    int DamageCount() const { return damageCount; }

protected:
    int damageCount = 0;
};

class RunnerAnimator;

// The player: dies (animator death trigger) and announces the level's failure.
class DamageablePlayer : public KestDamageableBehaviour {
public:
    using KestDamageableBehaviour::TakeDamage;
    void TakeDamage(float damage) override;
};

// Any other unit: only dies.
class DamageableUnit : public KestDamageableBehaviour {
public:
    using KestDamageableBehaviour::TakeDamage;
    void TakeDamage(float damage) override;
};

class CrowdFormationStrategy : public kest::Asset {
public:
    virtual void HandleFormation(std::vector<ICrowdMember*>& members) { (void)members; }
};

class CrowdController : public kest::Component {
public:
    kest::Ref<CrowdFormationStrategy> formationStrategy;
    std::vector<ICrowdMember*> members;

    int32_t Size() const { return size; }
    // Takes the value as it is; only Remove stops at 0. Each change calls OnCrowdUpdate.
    void SetSize(int32_t value);
    void Add(int32_t amount);
    void Remove(int32_t amount);

protected:
    virtual void OnCrowdUpdate() {}
    int32_t size = 0;
};

class Movable : public kest::Component {
public:
    kest::Ref<RunnerAnimator> animator;

    virtual kest::Vec3 Velocity() const = 0;
    virtual void SetVelocity(kest::Vec3 value) = 0;
    virtual void AddVelocity(kest::Vec3 amount) = 0;
};

class SimpleTransformMovement : public Movable {
public:
    kest::Ref<kest::Transform> mainBody;
    float speed = 5;
    float horizontalSpeed = 5;
    FloatRange xRange{-2, 2};
    kest::Vec3 velocity{0};
    kest::Vec3 horizontalVelocity{0};

    kest::Vec3 Velocity() const override { return velocity; }
    void SetVelocity(kest::Vec3 value) override { velocity = value; }
    // Replaces the sideways direction (x only).
    void AddVelocity(kest::Vec3 amount) override { horizontalVelocity = kest::Vec3(amount.x, 0, 0); }

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
};

class RunnerController : public KestBehaviour, public IInputListener {
public:
    kest::Ref<::InputManager> inputManager;
    kest::Ref<Movable> movementComponent;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLevelStarted() override;
    void OnLevelFinished(bool success) override;
    void OnSwipe(SwipeData data) override;
    void OnSlide(SlideData) override {}
};

class SearcherBehavior : public kest::Component {
public:
    kest::QueryTriggers queryTriggerInteraction = kest::QueryTriggers::Collide;
    uint32_t SearchLayerMask = 0xffffffffu;
    float Radius = 1;
    float SearchInterval = 1;
    float MaxDistance = 1;

    // Starts a repeating search for components of type T; false (logged) when T is searched already.
    template <typename T>
    bool StartSearch(std::function<void(const std::vector<T*>&)> callback, int hitLength);
    // One search now: the callback gets every T in front of or beside this object (none at all
    // when the sweep hit nothing).
    template <typename T>
    void Search(const std::function<void(const std::vector<T*>&)>& callback);

    void Awake() override;

private:
    std::map<std::type_index, std::vector<kest::RaycastHit>> hitListLookUp;
};

class ExampleSearcherBehavior : public SearcherBehavior {
public:
    void Awake() override;
};

class ShootRaycast : public kest::Component {
public:
    kest::Ref<kest::ObjectTemplate> muzzleTemplate;
    kest::Ref<kest::Transform> muzzleContainer;
    kest::Ref<kest::Transform> directionSource;
    kest::Ref<kest::Transform> shootingSource;
    float range = 20;
    uint32_t layerMask = 0xffffffffu;
    float damage = 1;

    void Execute();
    int ShotCount() const { return shots; }

protected:
    virtual void OnRaycastHit(const kest::RaycastHit& hit) = 0;

private:
    int shots = 0;
};

// A shot that hands `damage` to the IDamageable it hits.
class DamageRaycast : public ShootRaycast {
protected:
    void OnRaycastHit(const kest::RaycastHit& hit) override;
};

class ShootRaycastSequence : public SequencePlayer {
public:
    kest::Ref<kest::Animator> animator;
    kest::Ref<ShootRaycast> shootRaycast;
    float preShootAnimDelay = 0.2f;
    float postShootAnimDelay = 0.2f;

protected:
    void AddSteps() override;
};

void RegisterRunnerPieceTypes(kest::FieldRegistry& r);

// ---- template definitions -------------------------------------------------------------------------

template <typename T>
bool SearcherBehavior::StartSearch(std::function<void(const std::vector<T*>&)> callback, int hitLength) {
    const std::type_index key(typeid(T));
    if (hitListLookUp.contains(key)) {
        kest::Log::Error(
            kest::Str("SearcherBehavior on '", GetSceneObject().Name(),
                      "': a search for this component type is running already; the first one goes on"));
        return false;
    }
    hitListLookUp.emplace(key, std::vector<kest::RaycastHit>(static_cast<size_t>(std::max(1, hitLength))));
    kest::Ref<SearcherBehavior> self(this);
    DelayManager::WaitAndInvoke(
        [self, callback = std::move(callback)] {
            if (SearcherBehavior* s = self.Get())
                if (s->IsActiveAndEnabled()) s->Search<T>(callback);
        },
        SearchInterval, false, -1);
    return true;
}

template <typename T>
void SearcherBehavior::Search(const std::function<void(const std::vector<T*>&)>& callback) {
    auto found = hitListLookUp.find(std::type_index(typeid(T)));
    if (found == hitListLookUp.end()) return;
    kest::PhysicsWorld* world = kest::PhysicsWorld::Current();
    if (!world) return;
    std::vector<kest::RaycastHit>& buffer = found->second;
    const kest::Transform& self = GetTransform();
    const kest::Vec3 origin = self.Position();
    const int hits = world->SphereCast(origin, Radius, self.Up(), buffer, MaxDistance, SearchLayerMask,
                                       queryTriggerInteraction);
    if (hits <= 0) return;
    static std::vector<T*> collected;  // reused: searches run one at a time on the main thread
    collected.clear();
    const kest::Vec3 forward = self.Forward();
    for (int i = 0; i < hits; ++i) {
        kest::Collider* c = buffer[static_cast<size_t>(i)].GetCollider();
        if (!c) continue;
        T* target = c->GetSceneObject().template GetComponent<T>();
        if (!target || std::find(collected.begin(), collected.end(), target) != collected.end()) continue;
        const kest::Vec3 offset = target->GetTransform().Position() - origin;
        // In front or exactly beside; "exactly" allows for the rounding of a rotated axis.
        if (glm::dot(forward, offset) >= -1e-5f * glm::length(offset)) collected.push_back(target);
    }
    if (callback) callback(collected);
}
