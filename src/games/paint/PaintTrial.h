// PaintTrial: one paint level played headless from start to decision, as the balance simulator's
// worker processes run it. The app boots the run; this loads the asked-for level in place of the
// gallery's, presses the main menu's start button the way a tap does, and plays with the bot, the
// casual human model (HumanPlayer) or nobody touching the screen until a side wins or the game-time
// cap runs out. It counts what the designers tune by: the time to the decision, both bars, the
// player's throws and each side's falls, and hands back the drawing texture at the end.
#pragma once

#include "games/GameTable.h"

// The paint game's trial for its table entry: its result columns, summary figures and picture.
const GameTrial& PaintTrial();
