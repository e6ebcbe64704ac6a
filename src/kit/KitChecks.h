// Load-time checks of authored kit components: each reports a value the component cannot use, at
// the file and JSON path of the field, as a warning (the object loads; the component copes as its
// header says: it skips the value or stays inert). Used from the kit's type registrations.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "runtime/assets/FieldRegistry.h"

namespace kitcheck {

// A reference the component cannot work without: absent or null.
inline void Required(const nlohmann::json& f, kest::DecodeContext& ctx, std::string_view field,
                     std::string_view consequence) {
    if (f.contains(field) && !f.at(std::string(field)).is_null()) return;
    kest::PathScope at(ctx, field);
    ctx.Warn(kest::Str("field ", field, ": missing reference; ", consequence));
}

// A duration or distance that must not be negative.
inline void NonNegative(const nlohmann::json& f, kest::DecodeContext& ctx, std::string_view field,
                        std::string_view consequence) {
    if (!f.contains(field)) return;
    const nlohmann::json& v = f.at(std::string(field));
    if (!v.is_number() || v.get<double>() >= 0) return;
    kest::PathScope at(ctx, field);
    ctx.Warn(kest::Str("field ", field, ": ", v.dump(), " is below 0; ", consequence));
}

}  // namespace kitcheck
