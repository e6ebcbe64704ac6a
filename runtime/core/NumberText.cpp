/*
 * Converts floating-point numbers to and from text in a caller's character range, with nullptr as
 * the one failure signal. Where the library has floating-point to_chars and from_chars, or outside
 * Emscripten, the functions are thin wrappers. Otherwise Shortest tries rising digit counts until
 * the text reads back equal, and ParseFloat screens out forms that strtof would accept before
 * calling it. No terminator is written; callers use the returned end.
 */
#include "runtime/core/NumberText.h"

#if __has_include(<version>)
#include <version>
#endif

#if defined(__cpp_lib_to_chars) || !defined(__EMSCRIPTEN__)
#include <charconv>

namespace kest {

char* FormatShortest(char* first, char* last, double value) {
    const auto [end, ec] = std::to_chars(first, last, value);
    return ec == std::errc() ? end : nullptr;
}

char* FormatShortest(char* first, char* last, float value) {
    const auto [end, ec] = std::to_chars(first, last, value);
    return ec == std::errc() ? end : nullptr;
}

const char* ParseFloat(const char* first, const char* last, float& value) {
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    return ec == std::errc() ? end : nullptr;
}

}  // namespace kest

#else
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kest {
namespace {

template <typename T>
T ReadBack(const char* text) {
    // Floats are read with strtof directly, because going through double would round twice and
    // could give a neighbouring value.
    if constexpr (sizeof(T) == sizeof(float))
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// What to_chars writes: the fewest significant digits (up to the type's round-trip count) that read
// back as the same value, in fixed or scientific form, whichever is shorter (fixed on a tie).
template <typename T>
char* Shortest(char* first, char* last, T value, int maxDigits) {
    char scientific[48];
    int digits = 1;
    // The last count isn't tested, as maxDigits digits always round-trip; NaN equals nothing, so
    // it runs to the end.
    for (; digits < maxDigits; ++digits) {
        std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
        if (ReadBack<T>(scientific) == value) break;
    }
    int length = std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
    const char* text = scientific;
    char fixed[400];
    if (std::isfinite(value)) {
        const char* e = std::strchr(scientific, 'e');
        const int exponent = e ? std::atoi(e + 1) : 0;
        // For 1500, digits is 2 and the exponent 3, so decimals is 0 and "1500" beats "1.5e+03";
        // for 1e20 the 5-character scientific form wins.
        const int decimals = std::max(0, digits - 1 - exponent);
        const int fixedLength = std::snprintf(fixed, sizeof fixed, "%.*f", decimals, static_cast<double>(value));
        if (fixedLength > 0 && fixedLength <= length) {
            text = fixed;
            length = fixedLength;
        }
    }
    if (length <= 0 || length > last - first) return nullptr;
    std::memcpy(first, text, static_cast<std::size_t>(length));
    return first + length;
}

}  // namespace

char* FormatShortest(char* first, char* last, double value) {
    return Shortest(first, last, value, 17);
}

char* FormatShortest(char* first, char* last, float value) {
    return Shortest(first, last, value, 9);
}

const char* ParseFloat(const char* first, const char* last, float& value) {
    // strtof accepts what from_chars refuses (leading spaces, a '+') and reads "0x..." as
    // hexadecimal, where from_chars reads the "0" alone.
    const char* digits = first != last && *first == '-' ? first + 1 : first;
    if (digits == last || *digits == ' ' || (*digits >= '\t' && *digits <= '\r') || *digits == '+') return nullptr;
    if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        // "-0x1F" gives -0.0 and an end at the 'x'.
        value = digits == first ? 0.0f : -0.0f;
        return digits + 1;
    }
    // strtof needs a terminated string, which the range may not be.
    const std::string text(first, last);
    char* end = nullptr;
    // strtof sets errno on a range error but never clears it, so an old ERANGE would look like a
    // failure here.
    errno = 0;
    const float read = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || errno == ERANGE) return nullptr;
    value = read;
    return first + (end - text.c_str());
}

}  // namespace kest
#endif
