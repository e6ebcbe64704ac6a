#include "games/runner/RunnerGame.h"

#include "games/runner/RunnerCamera.h"
#include "games/runner/RunnerCombat.h"
#include "games/runner/RunnerCrowd.h"
#include "games/runner/RunnerLabelLifetime.h"
#include "games/runner/RunnerLevel.h"
#include "games/runner/RunnerPowerUps.h"
#include "games/runner/RunnerShape.h"
#include "kit/KitChecks.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/SceneObject.h"
#include "runtime/ui/Text.h"

void RegisterRunnerTypes(kest::ResourceStore& store) {
    kest::FieldRegistry& r = store.Registry();
    r.AddComponentType<RunnerLevel>("RunnerLevel")
        .Field("levelNumber", &RunnerLevel::levelNumber)
        .Field("player", &RunnerLevel::player)
        .Field("onLevelStarted", &RunnerLevel::onLevelStarted)
        .Field("onLevelFinished", &RunnerLevel::onLevelFinished);
    r.AddComponentType<RunnerLabelLifetime>("RunnerLabelLifetime")
        .Field("seconds", &RunnerLabelLifetime::seconds);
    r.AddComponentType<RunnerCrowd>("RunnerCrowd")
        .Base<CrowdController>()
        .Field("label", &RunnerCrowd::label)
        .Field("startSize", &RunnerCrowd::startSize);
    r.AddComponentType<RunnerPowerUpPickup>("RunnerPowerUpPickup")
        .Field("factor", &RunnerPowerUpPickup::factor)
        .Field("seconds", &RunnerPowerUpPickup::seconds)
        .Check([](const nlohmann::json& f, kest::DecodeContext& ctx) {
            kitcheck::NonNegative(f, ctx, "seconds", "the pickup gives nothing");
            kitcheck::NonNegative(f, ctx, "factor", "the pickup gives nothing");
        });
    r.AddComponentType<RunnerGunner>("RunnerGunner")
        .Field("searcher", &RunnerGunner::searcher)
        .Field("shot", &RunnerGunner::shot)
        .Field("aim", &RunnerGunner::aim);
    r.AddComponentType<RunnerTarget>("RunnerTarget");
    r.AddEnum<RunnerShape::Kind>("RunnerShape.Kind",
                                 {{"Plane", RunnerShape::Kind::Plane}, {"Ball", RunnerShape::Kind::Ball}});
    r.AddComponentType<RunnerShape>("RunnerShape")
        .Field("kind", &RunnerShape::kind)
        .Field("size", &RunnerShape::size);
    r.AddComponentType<RunnerCamera>("RunnerCamera").Field("offset", &RunnerCamera::offset);
}
