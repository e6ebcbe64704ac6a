// libFuzzer target for the script parser (--script FILE): any text must parse into commands or
// "LINE: message" errors without a crash, sanitizer report or hang; every parsed command keeps to the
// parser's bounds (finite numbers, waits of at most an hour, drags of at most a minute, positions on
// the screen) and no error message carries a control byte to the terminal. Built by
// fuzz/CMakeLists.txt, run by scripts/fuzz.
// With --make-seeds DIR it writes sample scripts to DIR as the seed corpus instead.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/ScriptParser.h"
#include "fuzz/FuzzSeeds.h"

using namespace kest;

namespace {

[[noreturn]] void Fault(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "%s %s\n", what, detail.c_str());
    std::abort();
}

void Check(const ScriptParse& p) {
    for (const std::string& e : p.errors) {
        for (char c : e)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') Fault("control byte in an error:", e);
        if (e.empty() || e[0] < '1' || e[0] > '9') Fault("error without a line number:", e);
    }
    using Kind = ScriptCommand::Kind;
    for (const ScriptCommand& c : p.commands) {
        for (double v : c.numbers)
            if (!std::isfinite(v)) Fault("a number that is not finite", c.source);
        if (c.kind == Kind::Wait && !(c.numbers.size() == 1 && c.numbers[0] >= 0 && c.numbers[0] <= 3600))
            Fault("wait out of bounds", c.source);
        if ((c.kind == Kind::WaitUntilVisible || c.kind == Kind::WaitUntilTappable) &&
            !(c.numbers.size() == 1 && c.numbers[0] > 0 && c.numbers[0] <= 3600))
            Fault("wait-until timeout out of bounds", c.source);
        if (c.kind == Kind::Drag) {
            if (c.numbers.size() != 5 || !(c.numbers[4] > 0 && c.numbers[4] <= 60))
                Fault("drag out of bounds", c.source);
            for (int i = 0; i < 4; ++i)
                if (c.numbers[i] < 0 || c.numbers[i] > 1) Fault("drag off the screen", c.source);
        }
        if (c.kind == Kind::TapAt)
            for (double v : c.numbers)
                if (v < 0 || v > 1) Fault("tap-at off the screen", c.source);
    }
}

}  // namespace

void fuzz::MakeSeeds(const std::string& dir) {
    fuzz::WriteSeed(
        dir, "menus",
        "# start a level\nwait-until visible MainMenu 5\nwait-until tappable MainMenu/StartButton 2\n"
        "tap MainMenu/StartButton\nwait 1.5\n"
        "expect hidden MainMenu\nexpect save coins >= 0\nexpect pref AudioEnabled == 1\n");
    fuzz::WriteSeed(dir, "gestures",
                    "tap-at 0.5 0.2\ndrag 0.5 0.3 0.5 0.1 0.4\nexpect text HUD/Level Level 1\n"
                    "screenshot out.png\nquit\n");
    fuzz::WriteSeed(dir, "bad",
                    "wait 1e308\nwait-until visible Nope\ndrag 0 0 1 1 100000\nexpect save x > y\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(ParseScript(text, true));
    Check(ParseScript(text, false));
    return 0;
}
