// IntegerTextLabel: writes an integer, optionally between a prefix and a postfix, into a text label
// through one shared 128-character buffer, so counters rewritten every frame build no text object
// (the label copies the characters into storage it reuses). A result longer than the buffer is cut
// at the buffer's end; the first cut is logged. Static, main thread only, not re-entrant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kest {
class Text;
}

namespace KestTemplateNamespace {

class IntegerTextLabel {
public:
    static constexpr size_t BUFFER_SIZE = 128;

    static void SetText(kest::Text& label, int32_t number);
    static void SetText(kest::Text& label, int64_t number);
    static void SetText(kest::Text& label, int32_t number, std::string_view prefix, std::string_view postfix);

private:
    static void Write(kest::Text& label, int64_t number, std::string_view prefix, std::string_view postfix);
    static void Append(std::string_view chars);

    static inline char arr[BUFFER_SIZE];
    static inline size_t charIndex = 0;
    static inline bool truncated = false;
    static inline bool reportedCut = false;
};

}  // namespace KestTemplateNamespace
