// Planted: the template never includes a game.
#pragma once
#include "games/alpha/Alpha.h"
