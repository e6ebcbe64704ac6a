// LevelContent: the checks that keep bad level content from building a broken level, and the record
// of the last refusal. GridFloor checks its layout and cell size before building its floor, Level its
// spawn points before spawning, LevelManager that the level template loaded; each refusal is logged
// as an error naming where the content came from (the level template being built) and the field, and
// recorded, so the headless host can end a run on a level that cannot be played instead of playing
// an empty level until its time cap.
// Lifetime: the record is cleared when LevelManager starts building the next level; main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"

namespace kest {
class Component;
}  // namespace kest

namespace LevelContent {

// A floor of more cells a side is refused: it is beyond what a level needs, and far larger layouts
// build meshes the physics cannot index.
constexpr int MAX_GRID_SIDE = 512;
// A cell is a hundredth of a unit at least (a smaller floor is too small for a blob to land on, and
// the surface's pixels would be finer than a float can place) and a hundred units at most.
constexpr float MIN_CELL_SIZE = 0.01f;
constexpr float MAX_CELL_SIZE = 100.0f;
// Spawn points farther than this from the origin are refused: no level is that large, and physics
// loses precision out there.
constexpr float MAX_SPAWN_DISTANCE = 10000.0f;

struct Problem {
    std::string field;    // "GridFloor.layout", "Level.playerSpawnPosition", ...
    std::string message;  // what is wrong with it
};

// A grid floor layout and cell size that cannot build a floor: an empty layout, more than
// MAX_GRID_SIDE rows or columns, rows of different lengths, a cell size outside
// MIN_CELL_SIZE..MAX_CELL_SIZE.
std::optional<Problem> CheckGridFloor(const std::vector<std::string>& layout, float cellSize);
// A spawn point position that is not finite or beyond MAX_SPAWN_DISTANCE; `field` names it.
std::optional<Problem> CheckSpawnPoint(std::string_view field, kest::Vec3 position);

// Where a component's content came from, for messages: `level template "level-3"` while a template
// is being built, else `object "Floor"`.
std::string SourceOf(const kest::Component& component);
// Logs "Bad level content in SOURCE: FIELD MESSAGE" (FIELD left out when empty) as an error and
// records it as the latest refusal.
void Refuse(std::string_view source, const Problem& problem);
// The latest refusal's message since the last Clear; empty when there is none.
const std::string& LastRefusal();
void Clear();

}  // namespace LevelContent
