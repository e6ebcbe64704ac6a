// Floating-point numbers to and from text in the C locale's format, whatever the process locale is.
// Native builds use std::to_chars/from_chars; the WebAssembly build's standard library has only
// their integer forms, so there the same contract is met with printf/strtod (the shortest digits
// that read back the same value, and the same refusals: leading spaces, a '+', hexadecimal).
// Called by the analytics module and the ad provider's option parser; no state.
#pragma once

#include <cstddef>

namespace kest {

// Writes the shortest text that reads back as `value` into [first, last) and answers the end of
// what was written, or nullptr when the buffer is too small (32 characters always suffice).
char* FormatShortest(char* first, char* last, double value);
char* FormatShortest(char* first, char* last, float value);

// Reads a number in general (fixed or scientific) form from the start of [first, last). Answers
// the end of what was read, or nullptr when there is no number there or it is out of range.
const char* ParseFloat(const char* first, const char* last, float& value);

}  // namespace kest
