#include "kit/runner/RunnerPieces.h"

#include <algorithm>
#include <cstdint>

#include "kit/KitChecks.h"
#include "kit/animation/AnimatorBehavior.h"
#include "root/KestTemplate.h"
#include "runtime/anim/Animator.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Time.h"
#include "runtime/render/Camera.h"
#include "shop/ShopModule.h"
#include "ui/UIModule.h"

namespace {
// Gives null when the object has no RunnerAnimator. Callers test for that, so a unit without one
// still counts its damage and a player without one still ends the level.
RunnerAnimator* AnimatorOf(const kest::Component& c) {
    return c.GetComponent<RunnerAnimator>();
}
}  // namespace

// ---- pickups and hazards --------------------------------------------------------------------------

void AddGoldOnCollision::OnTriggerEnter(kest::Collider& other) {
    // Destroy is deferred, so a second player collider can still enter before the pickup is gone;
    // the IsBeingDestroyed test keeps the gold from being paid twice.
    if (!other.CompareTag(Tags::PLAYER) || GetSceneObject().IsBeingDestroyed()) return;
    if (KestTemplateNamespace::ShopModule* shop = KestTemplate::Shop.Get())
        shop->IncrementCoins(amount, true);
    // The credit above does not depend on this display: without a UI module or a main camera the
    // coins still count. coinCount goes to the display alone and does not change the amount
    // credited.
    if (KestTemplateNamespace::UIModule* ui = KestTemplate::UI.Get())
        if (const kest::Camera* camera = kest::Camera::Main()) {
            const kest::Vec3 screen = camera->WorldToScreenPoint(other.GetTransform().Position());
            ui->SpawnCollectedCoins({screen.x, screen.y}, coinCount.Value(), amount, 1, 30);
        }
    if (const kest::ObjectTemplate* effect = collectEffect.Get())
        effect->Instantiate(GetTransform().Position(), kest::Quat(1, 0, 0, 0));
    kest::Runtime::Current().Destroy(GetSceneObject());
}

void DamageOnCollision::OnTriggerEnter(kest::Collider& other) {
    // Matters when destroySelf is set: until the deferred removal happens another collider may
    // enter, and it must not be hurt too.
    if (GetSceneObject().IsBeingDestroyed()) return;
    IDamageable* target = other.GetSceneObject().GetComponent<IDamageable>();
    if (!target) return;
    target->TakeDamage(1);
    if (const kest::ObjectTemplate* effect = effectTemplate.Get()) effect->Instantiate(effectContainer.Get());
    // Without destroySelf the hazard stays and deals damage again at the next entry.
    if (destroySelf) kest::Runtime::Current().Destroy(GetSceneObject());
}

void EndGameOnCollision::OnTriggerEnter(kest::Collider& other) {
    // Reaching the volume counts as success, whatever happened before it.
    if (other.CompareTag(Tags::PLAYER)) EndLevel(true);
}

void EndGameOnCollision::EndLevel(bool success) {
    // Disabled first, so a listener that reacts by touching the volume again cannot end it twice.
    if (kest::Collider* own = GetComponent<kest::Collider>()) own->SetEnabled(false);
    KestBehaviour::TriggerLevelFinished(success);
}

// ---- damage ---------------------------------------------------------------------------------------

void KestDamageableBehaviour::TakeDamage(float) {
    kest::Log::Error(kest::Str(GetSceneObject().Name(), ": TakeDamage(damage) is not implemented"));
}
// DamageablePlayer and DamageableUnit override the one-argument form alone, so a call with a point
// or a source ends in these versions: an error is logged and damageCount stays as it was.
void KestDamageableBehaviour::TakeDamage(float, kest::Vec3) {
    kest::Log::Error(kest::Str(GetSceneObject().Name(), ": TakeDamage(damage, point) is not implemented"));
}
void KestDamageableBehaviour::TakeDamage(float, kest::Vec3, IDamager*) {
    kest::Log::Error(
        kest::Str(GetSceneObject().Name(), ": TakeDamage(damage, point, source) is not implemented"));
}

// There is no health to subtract from: the amount is ignored, a single call of any size is a
// death, and damageCount counts calls rather than points.
void DamageablePlayer::TakeDamage(float) {
    ++damageCount;
    if (RunnerAnimator* a = AnimatorOf(*this)) a->SetDead();
    KestBehaviour::TriggerLevelFinished(false);
}

void DamageableUnit::TakeDamage(float) {
    ++damageCount;
    if (RunnerAnimator* a = AnimatorOf(*this)) a->SetDead();
}

void CrowdController::SetSize(int32_t value) {
    size = value;
    OnCrowdUpdate();
}

void CrowdController::Add(int32_t amount) {
    // Wraps like the kit's other 32-bit arithmetic instead of overflowing.
    SetSize(static_cast<int32_t>(static_cast<uint32_t>(size) + static_cast<uint32_t>(amount)));
}

void CrowdController::Remove(int32_t amount) {
    const int64_t left = static_cast<int64_t>(size) - amount;
    SetSize(static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX)));
}

// ---- movement -------------------------------------------------------------------------------------

void SimpleTransformMovement::Update() {
    kest::Transform* body = mainBody.Get();
    if (!body) return;
    const float dt = kest::Time::DeltaTime();
    // Forward is the world's z axis, whichever way the body faces. With speed and horizontalSpeed
    // at 5 and a frame of 0.02 s, the body moves 0.1 along z and, after a right swipe, 0.1 along
    // x.
    kest::Vec3 p =
        body->Position() + kest::Vec3(0, 0, 1) * speed * dt + horizontalVelocity * horizontalSpeed * dt;
    // std::clamp is undefined when its lower bound is above the upper one, hence the inner max: a
    // range of 3 to 1 becomes 3 to 3 and holds the body at 3. At an edge only x stops; the forward
    // run goes on.
    p.x = std::clamp(p.x, xRange.min, std::max(xRange.min, xRange.max));
    body->SetPosition(p);
}

void SimpleTransformMovement::OnEnable() {
    // Update does nothing without a body, so the component's own transform stands in when the
    // template names none.
    if (!mainBody) mainBody = kest::Ref<kest::Transform>(&GetTransform());
    // The run animation follows the enabled state, so RunnerController switches movement and
    // animation together by enabling or disabling the mover.
    if (RunnerAnimator* a = animator.Get()) a->SetSpeed(1);
}

void SimpleTransformMovement::OnDisable() {
    if (RunnerAnimator* a = animator.Get()) a->SetSpeed(0);
}

void RunnerController::Start() {
    if (!movementComponent) movementComponent = kest::Ref<Movable>(GetComponent<Movable>());
    if (!movementComponent)
        kest::Log::Warning(
            kest::Str("RunnerController on '", GetSceneObject().Name(), "': no Movable; it cannot run"));
}

void RunnerController::OnEnable() {
    // Paired with the Unsubscribe in OnDisable, so a disabled controller does not stay on the
    // manager's listener list.
    if (::InputManager* m = inputManager.Get()) m->Subscribe(this);
}

void RunnerController::OnDisable() {
    if (::InputManager* m = inputManager.Get()) m->Unsubscribe(this);
}

void RunnerController::OnLevelStarted() {
    // The lookup from Start is repeated so that starting the level does not depend on Start having
    // run first.
    if (!movementComponent) movementComponent = kest::Ref<Movable>(GetComponent<Movable>());
    if (Movable* m = movementComponent.Get()) m->SetEnabled(true);
}

// The result is ignored: the runner stops after a win and a loss alike.
void RunnerController::OnLevelFinished(bool) {
    if (Movable* m = movementComponent.Get()) m->SetEnabled(false);
}

void RunnerController::OnSwipe(SwipeData data) {
    Movable* m = movementComponent.Get();
    if (!m) return;
    // With SimpleTransformMovement these calls set the direction and do not add up: left after
    // right gives -1, not 0. The runner then keeps drifting until the opposite swipe or the edge
    // of xRange. Other swipe directions change nothing.
    if (data.Direction == SwipeDirection::Right) m->AddVelocity(kest::Vec3(1, 0, 0));
    if (data.Direction == SwipeDirection::Left) m->AddVelocity(kest::Vec3(-1, 0, 0));
}

// ---- search and shots -----------------------------------------------------------------------------

void SearcherBehavior::Awake() {
    // Written as a negated comparison so that NaN, for which every comparison with 0 is false, is
    // reported along with 0 and negative values.
    if (!(SearchInterval > 0)) {
        kest::Log::Warning(kest::Str("SearcherBehavior on '", GetSceneObject().Name(), "': SearchInterval ",
                                     SearchInterval, " is not above 0; it never searches"));
    }
}

void ExampleSearcherBehavior::Awake() {
    SearcherBehavior::Awake();
    // The buffer has room for 10 hits, and one unit with several colliders can use up more than
    // one of them, though it appears once in the list. DamageableUnit ignores the amount, so 100
    // counts as one hit, and a unit still in reach is hit again at the next search. The list is
    // shared by later searches for the same type, so a callback must not keep a reference to it.
    StartSearch<DamageableUnit>(
        [](const std::vector<DamageableUnit*>& units) {
            for (DamageableUnit* u : units) u->TakeDamage(100);
        },
        10);
}

// The count and the muzzle effect come before the tests, so a shot with no source, no direction or
// no physics world still counts and still flashes, but casts no ray. The ray starts at
// shootingSource and follows the forward axis of directionSource, which may be two different
// transforms.
void ShootRaycast::Execute() {
    ++shots;
    if (const kest::ObjectTemplate* muzzle = muzzleTemplate.Get()) muzzle->Instantiate(muzzleContainer.Get());
    const kest::Transform* from = shootingSource.Get();
    const kest::Transform* aim = directionSource.Get();
    kest::PhysicsWorld* world = kest::PhysicsWorld::Current();
    if (!from || !aim || !world) return;
    kest::RaycastHit hit;
    if (world->Raycast(from->Position(), aim->Forward(), hit, range, layerMask)) OnRaycastHit(hit);
}

void DamageRaycast::OnRaycastHit(const kest::RaycastHit& hit) {
    kest::Collider* c = hit.GetCollider();
    if (!c) return;
    // IDamageable is looked up on the object that holds the collider; a hit on anything without
    // one has no effect.
    if (IDamageable* d = c->GetSceneObject().GetComponent<IDamageable>()) d->TakeDamage(damage);
}

// With the default delays the animation starts at 0 s, the shot falls at about 0.2 s and the
// animation stops at about 0.4 s. PlayAnimation and StopAnimation share one BoolAnimation, so the
// stop acts on the same flag that the play set.
void ShootRaycastSequence::AddSteps() {
    auto shoot = std::make_shared<BoolAnimation>(animator, "Shoot");
    kest::Ref<ShootRaycast> gun = shootRaycast;
    sequence.AddStep(std::make_unique<PlayAnimation>(shoot));
    sequence.AddStep(std::make_unique<WaitForDuration>(std::max(0.0f, preShootAnimDelay)));
    // The reference is resolved when the step runs, not when it is built: if the gun is unset or
    // gone by then, the shot is skipped and the remaining steps still follow.
    sequence.AddStep(std::make_unique<ExecuteAction>([gun] {
        if (ShootRaycast* g = gun.Get()) g->Execute();
    }));
    sequence.AddStep(std::make_unique<WaitForDuration>(std::max(0.0f, postShootAnimDelay)));
    sequence.AddStep(std::make_unique<StopAnimation>(shoot));
}

void RegisterRunnerPieceTypes(kest::FieldRegistry& r) {
    r.AddComponentType<AddGoldOnCollision>("AddGoldOnCollision")
        .Field("coinCount", &AddGoldOnCollision::coinCount)
        .Field("collectEffect", &AddGoldOnCollision::collectEffect)
        .Field("amount", &AddGoldOnCollision::amount);
    r.AddComponentType<DamageOnCollision>("DamageOnCollision")
        .Field("destroySelf", &DamageOnCollision::destroySelf)
        .Field("effectTemplate", &DamageOnCollision::effectTemplate)
        .Field("effectContainer", &DamageOnCollision::effectContainer);
    r.AddComponentType<EndGameOnCollision>("EndGameOnCollision");
    r.AddComponentType<DamageablePlayer>("DamageablePlayer");
    r.AddComponentType<DamageableUnit>("DamageableUnit");
    r.AddAssetType<CrowdFormationStrategy>("CrowdFormationStrategy");
    r.AddComponentType<CrowdController>("CrowdController")
        .Field("formationStrategy", &CrowdController::formationStrategy);
    r.AddComponentType<Movable>("Movable").Field("animator", &Movable::animator);
    r.AddComponentType<SimpleTransformMovement>("SimpleTransformMovement")
        .Base<Movable>()
        .Field("mainBody", &SimpleTransformMovement::mainBody)
        .Field("speed", &SimpleTransformMovement::speed)
        .Field("horizontalSpeed", &SimpleTransformMovement::horizontalSpeed)
        .Field("xRange", &SimpleTransformMovement::xRange)
        .Field("Velocity", &SimpleTransformMovement::velocity)
        .Check([](const nlohmann::json& f, kest::DecodeContext& ctx) {
            kitcheck::NonNegative(f, ctx, "speed", "the runner runs backwards");
            // value() throws on JSON that is not an object, so is_object has to be tested first.
            // Equal bounds pass without a warning, since they simply fix x at one place. The
            // warning's wording matches the clamp in SimpleTransformMovement::Update.
            if (f.contains("xRange") && f["xRange"].is_object() &&
                f["xRange"].value("min", 0.0) > f["xRange"].value("max", 0.0)) {
                kest::PathScope at(ctx, "xRange");
                ctx.Warn("field xRange: min is above max; the runner is held at min");
            }
        });
    r.AddComponentType<RunnerController>("RunnerController")
        .Field("inputManager", &RunnerController::inputManager)
        .Field("movementComponent", &RunnerController::movementComponent)
        .Check([](const nlohmann::json& f, kest::DecodeContext& ctx) {
            // movementComponent is not required here, because RunnerController looks for a Movable
            // on its own object when the field is empty.
            kitcheck::Required(f, ctx, "inputManager", "swipes do not steer the runner");
        });
    r.AddEnum<kest::QueryTriggers>("QueryTriggers", {{"Collide", kest::QueryTriggers::Collide},
                                                     {"Ignore", kest::QueryTriggers::Ignore}});
    r.AddComponentType<SearcherBehavior>("SearcherBehavior")
        .Field("queryTriggerInteraction", &SearcherBehavior::queryTriggerInteraction)
        .Field("SearchLayerMask", &SearcherBehavior::SearchLayerMask)
        .Field("Radius", &SearcherBehavior::Radius)
        .Field("SearchInterval", &SearcherBehavior::SearchInterval)
        .Field("MaxDistance", &SearcherBehavior::MaxDistance)
        .Check([](const nlohmann::json& f, kest::DecodeContext& ctx) {
            kitcheck::NonNegative(f, ctx, "SearchInterval", "it never searches");
            kitcheck::NonNegative(f, ctx, "Radius", "it never finds anything");
            kitcheck::NonNegative(f, ctx, "MaxDistance", "it never finds anything");
        });
    r.AddComponentType<ExampleSearcherBehavior>("ExampleSearcherBehavior").Base<SearcherBehavior>();
    r.AddComponentType<ShootRaycast>("ShootRaycast")
        .Field("muzzleTemplate", &ShootRaycast::muzzleTemplate)
        .Field("muzzleContainer", &ShootRaycast::muzzleContainer)
        .Field("directionSource", &ShootRaycast::directionSource)
        .Field("shootingSource", &ShootRaycast::shootingSource)
        .Field("range", &ShootRaycast::range)
        .Field("layerMask", &ShootRaycast::layerMask)
        .Field("damage", &ShootRaycast::damage)
        .Method("Execute", &ShootRaycast::Execute)
        .Check([](const nlohmann::json& f, kest::DecodeContext& ctx) {
            kitcheck::Required(f, ctx, "directionSource", "the shot goes nowhere");
            kitcheck::Required(f, ctx, "shootingSource", "the shot goes nowhere");
            kitcheck::NonNegative(f, ctx, "range", "the shot hits nothing");
        });
    // Has no fields of its own to list: damage, range and the rest are declared on ShootRaycast,
    // named here as its base.
    r.AddComponentType<DamageRaycast>("DamageRaycast").Base<ShootRaycast>();
    r.AddComponentType<ShootRaycastSequence>("ShootRaycastSequence")
        .Field("animator", &ShootRaycastSequence::animator)
        .Field("shootRaycast", &ShootRaycastSequence::shootRaycast)
        .Field("preShootAnimDelay", &ShootRaycastSequence::preShootAnimDelay)
        .Field("postShootAnimDelay", &ShootRaycastSequence::postShootAnimDelay)
        .Check([](const nlohmann::json& f, kest::DecodeContext& ctx) {
            kitcheck::Required(f, ctx, "shootRaycast", "the sequence plays without shooting");
            // The messages for the delays describe AddSteps, where a negative delay is raised to
            // 0: -0.5 makes the shot follow the animation's start without a wait.
            kitcheck::NonNegative(f, ctx, "preShootAnimDelay", "no wait is made");
            kitcheck::NonNegative(f, ctx, "postShootAnimDelay", "no wait is made");
        });
}
