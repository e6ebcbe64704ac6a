/*
 * Teaches the store's field registry to read a Curve from JSON; a parse error is passed to the
 * decode context and leaves the destination curve as it was.
 */
#include "runtime/assets/AssetTypes.h"

#include "runtime/assets/Curve.h"
#include "runtime/assets/ResourceStore.h"

namespace kest {
namespace {

void RegisterCurves(FieldRegistry& r) {
    r.RegisterValueType<Curve>("Curve", [](const nlohmann::json& j, Curve& out, DecodeContext& ctx) {
        CurveJsonResult result = Curve::FromJson(j, ctx.Path());
        if (!result.Ok()) {
            ctx.Fail(result.error);
            return false;
        }
        out = std::move(result.curve);
        return true;
    });
}

}  // namespace

void RegisterAssetTypes(ResourceStore& store) { RegisterCurves(store.Registry()); }

}  // namespace kest
