// RunnerTrial: one runner level played headless from start to decision, as the balance simulator's
// worker processes run it. The app boots the run; this has the scene's LevelLoader build the asked-for
// level in place of the gallery's, presses the main menu's start button the way a tap does, and plays
// with the runner's bot or with nobody steering until the level is completed or failed, or the
// game-time cap runs out. Its row holds what the runner's result line does: the time, the crowd and
// the coins at the finish. It gives no picture.
#pragma once

#include "games/GameTable.h"

// The runner's trial for its table entry.
const GameTrial& RunnerTrial();
