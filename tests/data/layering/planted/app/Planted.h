// Planted: the app never includes the tests.
#pragma once
#include "tests/game/GameWorld.h"
