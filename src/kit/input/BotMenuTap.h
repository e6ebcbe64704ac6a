// BotMenuTap: a bot's way through the level flow's menus. When a menu button a finger would reach is
// up (FindMenuButtonTap: start, restart, next level, the bonus menu's continue), it presses the bot's
// pointer on that button's centre; the bot lets go on a later poll, and the release is the tap.
#pragma once

#include "runtime/input/BotInputSource.h"

// True when it pressed `pointer` on a menu button (position set, held); the pointer is untouched
// when no button is up.
bool PressMenuButton(kest::BotPointer& pointer);
