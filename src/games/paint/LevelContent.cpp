#include "games/paint/LevelContent.h"

#include <algorithm>
#include <cmath>

#include "runtime/assets/ContentRefusal.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/core/Component.h"
#include "runtime/core/Log.h"

namespace LevelContent {
namespace {

std::string& Record() {
    static std::string refusal;
    return refusal;
}

bool Finite(kest::Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

std::optional<Problem> CheckGridFloor(const std::vector<std::string>& layout, float cellSize) {
    if (!std::isfinite(cellSize) || !(cellSize >= MIN_CELL_SIZE && cellSize <= MAX_CELL_SIZE))
        return Problem{"GridFloor.cellSize", kest::Str("must be a number from ", MIN_CELL_SIZE, " to ",
                                                       MAX_CELL_SIZE, " (found ", cellSize, ")")};
    if (std::all_of(layout.begin(), layout.end(), [](const std::string& row) { return row.empty(); }))
        return Problem{"GridFloor.layout", "is empty: a floor needs at least one row of cells"};
    const size_t columns = layout.front().size();
    if (layout.size() > MAX_GRID_SIDE || columns > MAX_GRID_SIDE)
        return Problem{"GridFloor.layout",
                       kest::Str("is ", columns, " x ", layout.size(), " cells, larger than ", MAX_GRID_SIDE,
                                 " x ", MAX_GRID_SIDE)};
    for (size_t row = 1; row < layout.size(); ++row)
        if (layout[row].size() != columns)
            return Problem{"GridFloor.layout",
                           kest::Str("has ragged rows: row ", row, " is ", layout[row].size(),
                                     " cells wide where row 0 is ", columns)};
    return std::nullopt;
}

std::optional<Problem> CheckSpawnPoint(std::string_view field, kest::Vec3 position) {
    const std::string at = kest::Str("(", position.x, ", ", position.y, ", ", position.z, ")");
    if (!Finite(position))
        return Problem{std::string(field), kest::Str("is at ", at, ", which is not finite")};
    if (glm::length(position) > MAX_SPAWN_DISTANCE)
        return Problem{std::string(field),
                       kest::Str("is at ", at, ", beyond ", MAX_SPAWN_DISTANCE, " units from the origin")};
    return std::nullopt;
}

std::string SourceOf(const kest::Component& component) {
    const std::string& building = kest::ObjectTemplate::Building();
    if (!building.empty()) return kest::Str("level template \"", building, "\"");
    return kest::Str("object \"", component.Name(), "\"");
}

void Refuse(std::string_view source, const Problem& problem) {
    std::string message = kest::Str("Bad level content in ", source, ": ");
    if (!problem.field.empty()) message += problem.field + " ";
    message += problem.message;
    kest::Log::Error(message);
    kest::RecordContentRefusal(message);
    Record() = std::move(message);
}

const std::string& LastRefusal() {
    return Record();
}

void Clear() {
    Record().clear();
}

}  // namespace LevelContent
