// MenuTap: where a bot's finger taps to move through the level flow's menus. Both games' bots (the
// paint game's and the runner's) drive the real menus through the pointer, so they share the one
// rule of which button is on screen and reachable.
#pragma once

#include "runtime/core/Math.h"

namespace kest {
class Button;
}  // namespace kest

namespace KestTemplateNamespace {

// The centre of the first of the start, level-failed restart, level-completed next and bonus reward
// continue buttons that is active, interactable, laid out, and the topmost thing under its own centre
// (it or its child: a button a finger would reach). False when none is.
bool FindMenuButtonTap(kest::Vec2& at);

// The main menu's start button while the menu is shown and the button can be pressed, or none: what
// the simulator's trials press (its onClick, as a tap does) to start a level whoever plays.
kest::Button* PressableStartButton();

}  // namespace KestTemplateNamespace
