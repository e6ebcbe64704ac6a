// Planted: a folder of src/ outside the ranks (a game belongs in src/games/NAME).
#pragma once
#include "base/Base.h"
