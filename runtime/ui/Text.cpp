#include "runtime/ui/Text.h"

#include "runtime/core/Log.h"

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

}  // namespace kest
