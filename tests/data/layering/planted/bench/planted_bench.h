// Planted: a benchmark links no test framework.
#pragma once
#include "tests/game/GameWorld.h"
