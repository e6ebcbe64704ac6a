// Text read from a file the user handed us (a replay, a script), made safe to print: control bytes,
// DEL and the backslash are shown as \xNN, so a NUL cannot cut a message short and an escape byte
// cannot drive the terminal. Other bytes (UTF-8 text) pass unchanged.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kest {

inline bool IsControlByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7f;
}

inline std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (!IsControlByte(c) && c != '\\') {
            out += c;
            continue;
        }
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
        out += hex;
    }
    return out;
}

}  // namespace kest
