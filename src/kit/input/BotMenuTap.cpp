#include "kit/input/BotMenuTap.h"

#include "ui/MenuTap.h"

bool PressMenuButton(kest::BotPointer& pointer) {
    kest::Vec2 at;
    if (!KestTemplateNamespace::FindMenuButtonTap(at)) return false;
    pointer.position = at;
    pointer.held = true;
    return true;
}
