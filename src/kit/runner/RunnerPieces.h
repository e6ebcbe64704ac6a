// The runner, pickup and combat pieces of the kit, each configured in an object template: pickups and
// the finish (Pickups.h), damage (Damage.h), the crowd (Crowd.h), movement (RunnerMovement.h), the area
// search (Searcher.h) and the shot (Shooting.h). This header registers their types with the field
// registry (KitTypes.cpp calls it) and includes them all, for a game that uses the whole set.
// References that a piece cannot work without are reported when its template loads (file, JSON path,
// field) and the piece stays inert.
#pragma once

#include "kit/runner/Crowd.h"
#include "kit/runner/Damage.h"
#include "kit/runner/Pickups.h"
#include "kit/runner/RunnerMovement.h"
#include "kit/runner/Searcher.h"
#include "kit/runner/Shooting.h"

namespace kest {
class FieldRegistry;
}  // namespace kest

void RegisterRunnerPieceTypes(kest::FieldRegistry& r);
