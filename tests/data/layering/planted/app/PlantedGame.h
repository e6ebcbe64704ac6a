// Planted: the app reaches a game only through the game table.
#pragma once
#include "games/alpha/Alpha.h"
