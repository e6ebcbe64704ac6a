// Planted: a game never includes another (neither game is named anywhere in the check).
#pragma once
#include "games/alpha/Alpha.h"
