// The script parser of --script FILE (app/Script.h describes the commands): text in, commands or
// "LINE: message" errors out, with no game, file or host involved, so it can be fuzzed on its own
// (fuzz/ScriptParserFuzz.cpp). Every number is bounded here, and a line holding a control byte is
// refused with the byte shown escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

// The fields `expect save` reads: of configuration.dat, and of levels.dat.
inline constexpr const char* kScriptShopFields[] = {"coins", "unlockedItems", "equippedItems"};
inline constexpr const char* kScriptGalleryFields[] = {"activeLevelIndex", "stage", "checkpoint",
                                                       "totalPlayedLevelCount", "passedLevels"};

struct ScriptCommand {
    enum class Kind {
        Wait,
        WaitUntilVisible,
        WaitUntilTappable,
        Tap,
        TapAt,
        Drag,
        ExpectVisible,
        ExpectHidden,
        ExpectText,
        ExpectSave,
        ExpectPref,
        Screenshot,
        Quit
    };
    Kind kind = Kind::Wait;
    int line = 0;
    std::string source;           // the line as written, without its comment
    std::vector<double> numbers;  // seconds, positions, the compared number
    std::string name;             // a UI element type, an object path, a field, a key, a file
    std::string op;               // expect save / pref
    std::string text;             // expect text's value, expect pref's text value
    int32_t elementType = 0;
};

struct ScriptParse {
    std::vector<ScriptCommand> commands;
    std::vector<std::string> errors;  // "LINE: message", in line order
};

// `gl`: the host can take screenshots.
ScriptParse ParseScript(std::string_view text, bool gl);

}  // namespace kest
