// MenuTap: where a bot's finger taps to move through the level flow's menus. Both games' bots (the
// paint game's and the runner's) drive the real menus through the pointer, so they share the one
// rule of which button is on screen and reachable.
#pragma once

#include "runtime/core/Math.h"

namespace KestTemplateNamespace {

// The centre of the first of the start, level-failed restart, level-completed next and bonus reward
// continue buttons that is active, interactable, laid out, and the topmost thing under its own centre
// (it or its child: a button a finger would reach). False when none is.
bool FindMenuButtonTap(kest::Vec2& at);

}  // namespace KestTemplateNamespace
