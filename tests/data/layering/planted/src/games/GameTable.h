// Planted: the game table declares the games' entry functions and includes no game.
#pragma once
#include "games/alpha/Alpha.h"
