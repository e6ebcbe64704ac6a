#include "kit/runner/RunnerPieces.h"

#include "kit/KitChecks.h"
#include "kit/animation/AnimatorBehavior.h"
#include "runtime/anim/Animator.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ObjectTemplate.h"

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
    r.AddComponentType<DamageRaycast>("DamageRaycast").Base<ShootRaycast>();
    r.AddComponentType<ShootRaycastSequence>("ShootRaycastSequence")
        .Field("animator", &ShootRaycastSequence::animator)
        .Field("shootRaycast", &ShootRaycastSequence::shootRaycast)
        .Field("preShootAnimDelay", &ShootRaycastSequence::preShootAnimDelay)
        .Field("postShootAnimDelay", &ShootRaycastSequence::postShootAnimDelay)
        .Check([](const nlohmann::json& f, kest::DecodeContext& ctx) {
            kitcheck::Required(f, ctx, "shootRaycast", "the sequence plays without shooting");
            kitcheck::NonNegative(f, ctx, "preShootAnimDelay", "no wait is made");
            kitcheck::NonNegative(f, ctx, "postShootAnimDelay", "no wait is made");
        });
}
