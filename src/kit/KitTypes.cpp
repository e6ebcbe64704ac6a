#include "kit/KitTypes.h"

#include "base/KitRecords.h"
#include "base/PointerEventListener.h"
#include "kit/ObjectPool.h"
#include "kit/animation/AnimatorBehavior.h"
#include "kit/effects/CharacterEffects.h"
#include "kit/events/GameEvents.h"
#include "kit/features/IdleUpgradeMonitor.h"
#include "kit/features/PowerUps.h"
#include "kit/input/Gestures.h"
#include "kit/runner/RunnerPieces.h"
#include "kit/screen/ScreenUtilities.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/tween/Ease.h"

namespace {
void RegisterRecords(kest::FieldRegistry& r) {
    // FloatRange and ColorRange are registered with the UI module's types, which use them first.
    r.AddRecordType<IntRange>("IntRange").Field("min", &IntRange::min).Field("max", &IntRange::max);
    using E = kest::Ease;
    // The strings are the names that data uses for an easing, so renaming one breaks data that
    // already contains it. A new easing needs an entry here before data can name it.
    r.AddEnum<E>("Ease", {{"Linear", E::Linear},          {"InQuad", E::InQuad},
                          {"OutQuad", E::OutQuad},        {"InOutQuad", E::InOutQuad},
                          {"InCubic", E::InCubic},        {"OutCubic", E::OutCubic},
                          {"InOutCubic", E::InOutCubic},  {"InQuart", E::InQuart},
                          {"OutQuart", E::OutQuart},      {"InOutQuart", E::InOutQuart},
                          {"InQuint", E::InQuint},        {"OutQuint", E::OutQuint},
                          {"InOutQuint", E::InOutQuint},  {"InSine", E::InSine},
                          {"OutSine", E::OutSine},        {"InOutSine", E::InOutSine},
                          {"InExpo", E::InExpo},          {"OutExpo", E::OutExpo},
                          {"InOutExpo", E::InOutExpo},    {"InCirc", E::InCirc},
                          {"OutCirc", E::OutCirc},        {"InOutCirc", E::InOutCirc},
                          {"InBack", E::InBack},          {"OutBack", E::OutBack},
                          {"InOutBack", E::InOutBack},    {"InElastic", E::InElastic},
                          {"OutElastic", E::OutElastic},  {"InOutElastic", E::InOutElastic},
                          {"InBounce", E::InBounce},      {"OutBounce", E::OutBounce},
                          {"InOutBounce", E::InOutBounce}});
}

void RegisterPools(kest::FieldRegistry& r) {
    // Only the authored fields are registered. The item's parked copies and instance ids are
    // filled while the game runs and do not belong in data.
    r.AddRecordType<ObjectPoolItem>("ObjectPoolItem")
        .Field("Object", &ObjectPoolItem::Object)
        .Field("Count", &ObjectPoolItem::Count);
    r.AddComponentType<ObjectPool>("ObjectPool")
        .Field("ObjectPoolItems", &ObjectPool::ObjectPoolItems)
        .Check([](const nlohmann::json& f, kest::DecodeContext& ctx) {
            // The presence test has to come first: indexing a const JSON object with a key it
            // lacks is undefined behaviour. A list that is absent or not an array ends the check
            // without a warning.
            if (!f.contains("ObjectPoolItems") || !f["ObjectPoolItems"].is_array()) return;
            kest::PathScope items(ctx, "ObjectPoolItems");
            const auto& list = f["ObjectPoolItems"];
            for (size_t i = 0; i < list.size(); ++i) {
                // The scopes nest while they are alive, so a warning about the third item is
                // placed under ObjectPoolItems, index 2.
                kest::PathScope at(ctx, i);
                const auto& item = list[i];
                // Without this test a plain number in the list would be reported as an item
                // lacking its Object, because contains answers false for a value that is not an
                // object.
                if (!item.is_object()) continue;
                if (!item.contains("Object") || item["Object"].is_null())
                    ctx.Warn("field Object: missing object template; the item pools nothing");
                // The type is tested before the conversion, which throws on a value that is not a
                // number. Reading a double also catches fractions such as -0.5; a Count of 0
                // passes without a warning.
                if (item.contains("Count") && item["Count"].is_number() && item["Count"].get<double>() < 0)
                    ctx.Warn("field Count: below 0; no copies are made at start-up");
            }
        });
}
}  // namespace

void RegisterKitTypes(kest::FieldRegistry& r) {
    RegisterRecords(r);
    RegisterPools(r);
    RegisterGestureTypes(r);
    PointerEventListener::RegisterFields(r);
    RegisterAnimatorDriverTypes(r);
    RegisterGameEventTypes(r);
    RegisterPowerUpTypes(r);
    RegisterIdleUpgradeTypes(r);
    RegisterCharacterEffectTypes(r);
    RegisterScreenUtilityTypes(r);
    RegisterRunnerPieceTypes(r);
}
