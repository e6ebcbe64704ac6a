/*
 * Funnels the SetText overloads into Write, which builds prefix, sign, digits and postfix in the
 * shared buffer through Append and hands the result to the label. Append relies on charIndex and
 * truncated, so Write resets both before the first piece.
 */
#include "ui/IntegerTextLabel.h"

#include <algorithm>

#include "runtime/core/Log.h"
#include "runtime/ui/Text.h"

namespace KestTemplateNamespace {

void IntegerTextLabel::SetText(kest::Text& label, int32_t number) { Write(label, number, {}, {}); }
void IntegerTextLabel::SetText(kest::Text& label, int64_t number) { Write(label, number, {}, {}); }
void IntegerTextLabel::SetText(kest::Text& label, int32_t number, std::string_view prefix, std::string_view postfix) {
    Write(label, number, prefix, postfix);
}

void IntegerTextLabel::Append(std::string_view chars) {
    // charIndex never passes BUFFER_SIZE, so this cannot wrap. At 120, a 10-character piece has 8
    // copied and sets truncated.
    const size_t room = BUFFER_SIZE - charIndex;
    const size_t n = std::min(room, chars.size());
    std::copy_n(chars.data(), n, arr + charIndex);
    charIndex += n;
    if (n < chars.size()) truncated = true;
}

void IntegerTextLabel::Write(kest::Text& label, int64_t number, std::string_view prefix, std::string_view postfix) {
    // Digits of the magnitude, in unsigned arithmetic so that the smallest 64-bit value has one too.
    char digits[20];
    size_t count = 0;
    // Casting before negating wraps modulo 2^64: -5 becomes 5, and the smallest value becomes
    // 2^63, which has 19 digits and fits.
    uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    // Fills from the back, lowest digit first; testing at the end lets 0 still produce one digit.
    do {
        digits[sizeof(digits) - 1 - count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    charIndex = 0;
    truncated = false;
    Append(prefix);
    if (number < 0) Append("-");
    Append(std::string_view(digits + sizeof(digits) - count, count));
    Append(postfix);
    if (truncated && !reportedCut) {
        reportedCut = true;
        kest::Log::Warning(kest::Str("IntegerTextLabel: text longer than ", BUFFER_SIZE,
                                     " characters was cut at the buffer's end (prefix '", prefix.substr(0, 32), "')"));
    }
    label.SetCharacters(arr, charIndex);
    charIndex = 0;
}

}  // namespace KestTemplateNamespace
