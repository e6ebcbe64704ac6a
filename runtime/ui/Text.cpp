#include "runtime/ui/Text.h"

#include "runtime/core/Log.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/UIEventSystem.h"

namespace kest {

void Text::SetCharacters(const char* chars, size_t count) {
    ++revision;
    if (!chars && count > 0) {
        Log::Error(
            Str("Text on '", Name(), "': SetCharacters was given no buffer for ", count, " characters"));
        text.clear();
        return;
    }
    // assign keeps the string's capacity, so a label that has held this many characters does not allocate.
    text.assign(chars ? chars : "", count);
}

// Only labels outside every canvas are candidates for world-space drawing; a canvas label is drawn by
// the layout pass.
void Text::OnEnable() {
    if (Canvas::FindCanvas(GetSceneObject())) return;
    if (UIEventSystem* system = UIEventSystem::Current()) system->RegisterWorldText(*this);
}

void Text::OnDisable() {
    if (UIEventSystem* system = UIEventSystem::Current()) system->UnregisterWorldText(*this);
}

}  // namespace kest
