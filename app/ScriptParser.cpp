#include "app/ScriptParser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "app/Printable.h"
#include "runtime/core/Log.h"
#include "ui/UIElement.h"

namespace kest {
namespace {

using Kind = ScriptCommand::Kind;
using KestTemplateNamespace::UI_ELEMENT_TYPE_NAMES;

constexpr double kDefaultTimeout = 10;
// The longest wait, wait-until timeout and drag a script may ask for: a mistyped or crafted number
// must end the load, not keep the run going until it is killed.
constexpr double kMaxWaitSeconds = 3600;
constexpr double kMaxDragSeconds = 60;
const char* const kOperators[] = {"==", "!=", "<", "<=", ">", ">="};

template <typename List>
bool Contains(const List& list, std::string_view s) {
    for (const char* item : list)
        if (s == item) return true;
    return false;
}

std::string Number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool ParseNumber(const std::string& word, double& out) {
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return !word.empty() && *end == '\0' && std::isfinite(out);
}

// The text after the first `skip` words of a line.
std::string RestAfter(std::string_view line, int skip) {
    size_t at = 0;
    for (int i = 0; i < skip; ++i) {
        at = line.find_first_not_of(" \t", at);
        at = line.find_first_of(" \t", at);
        if (at == std::string_view::npos) return {};
    }
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) return {};
    const size_t end = line.find_last_not_of(" \t");
    return std::string(line.substr(at, end + 1 - at));
}

// Parses one command line (comment removed, not blank); answers the error or an empty string.
std::string ParseLine(const std::string& line, bool gl, ScriptCommand& c) {
    const std::vector<std::string> w = Words(line);
    const std::string& verb = w[0];
    const size_t args = w.size() - 1;
    auto numbers = [&](size_t from, size_t count) -> std::string {
        for (size_t i = from; i < from + count; ++i) {
            double v = 0;
            if (!ParseNumber(w[i], v)) return Str("\"", w[i], "\" is not a number");
            c.numbers.push_back(v);
        }
        return {};
    };
    auto elementType = [&](const std::string& name) -> std::string {
        for (const auto& [n, t] : UI_ELEMENT_TYPE_NAMES)
            if (name == n) {
                c.elementType = static_cast<int32_t>(t);
                c.name = name;
                return {};
            }
        return Str("\"", name, "\" is not a UI element type");
    };
    auto arity = [&](size_t lo, size_t hi, const char* usage) -> std::string {
        if (args < lo || args > hi)
            return Str(verb == "expect" ? "expect " + (args ? w[1] : "") : verb, " takes ", usage);
        return {};
    };
    std::string e;
    if (verb == "wait") {
        c.kind = Kind::Wait;
        if (!(e = arity(1, 1, "SECONDS")).empty() || !(e = numbers(1, 1)).empty()) return e;
        if (c.numbers[0] < 0) return "the seconds are negative";
        if (c.numbers[0] > kMaxWaitSeconds) return Str("the seconds are more than ", Number(kMaxWaitSeconds));
        return {};
    }
    if (verb == "wait-until") {
        const bool tappable = args >= 1 && w[1] == "tappable";
        c.kind = tappable ? Kind::WaitUntilTappable : Kind::WaitUntilVisible;
        if (args < 2 || args > 3 || (w[1] != "visible" && !tappable))
            return "wait-until takes visible TYPE [TIMEOUT] or tappable PATH [TIMEOUT]";
        if (tappable)
            c.name = w[2];
        else if (!(e = elementType(w[2])).empty())
            return e;
        if (args == 3) {
            if (!(e = numbers(3, 1)).empty()) return e;
            if (c.numbers[0] <= 0) return "the timeout must be above 0";
            if (c.numbers[0] > kMaxWaitSeconds)
                return Str("the timeout is more than ", Number(kMaxWaitSeconds), " seconds");
        } else {
            c.numbers.push_back(kDefaultTimeout);
        }
        return {};
    }
    if (verb == "tap") {
        c.kind = Kind::Tap;
        if (!(e = arity(1, 1, "an object PATH")).empty()) return e;
        c.name = w[1];
        return {};
    }
    if (verb == "tap-at" || verb == "drag") {
        const bool drag = verb == "drag";
        c.kind = drag ? Kind::Drag : Kind::TapAt;
        if (!(e = arity(drag ? 5 : 2, drag ? 5 : 2, drag ? "X0 Y0 X1 Y1 SECONDS" : "X Y")).empty()) return e;
        if (!(e = numbers(1, args)).empty()) return e;
        for (size_t i = 0; i < (drag ? 4u : 2u); ++i)
            if (c.numbers[i] < 0 || c.numbers[i] > 1) return Str(w[i + 1], " is outside the screen (0..1)");
        if (drag && c.numbers[4] <= 0) return "the seconds must be above 0";
        if (drag && c.numbers[4] > kMaxDragSeconds)
            return Str("the seconds are more than ", Number(kMaxDragSeconds));
        return {};
    }
    if (verb == "screenshot") {
        c.kind = Kind::Screenshot;
        if (!(e = arity(1, 1, "a FILE")).empty()) return e;
        if (!gl) return "screenshot needs the OpenGL renderer (--offscreen or a window)";
        c.name = w[1];
        return {};
    }
    if (verb == "quit") {
        c.kind = Kind::Quit;
        return arity(0, 0, "no arguments");
    }
    if (verb == "expect") {
        if (args < 2)
            return "expect takes visible|hidden TYPE, text PATH VALUE, save FIELD OP NUMBER or pref KEY OP "
                   "VALUE";
        const std::string& what = w[1];
        if (what == "visible" || what == "hidden") {
            c.kind = what == "visible" ? Kind::ExpectVisible : Kind::ExpectHidden;
            if (!(e = arity(2, 2, "TYPE")).empty()) return e;
            return elementType(w[2]);
        }
        if (what == "text") {
            c.kind = Kind::ExpectText;
            if (args < 3) return "expect text takes PATH VALUE";
            c.name = w[2];
            c.text = RestAfter(line, 3);
            return {};
        }
        if (what == "save" || what == "pref") {
            c.kind = what == "save" ? Kind::ExpectSave : Kind::ExpectPref;
            if (args < 4 || (what == "save" && args != 4))
                return Str("expect ", what, " takes ", what == "save" ? "FIELD" : "KEY", " OP VALUE");
            c.name = w[2];
            c.op = w[3];
            if (!Contains(kOperators, c.op))
                return Str("\"", c.op, "\" is not a comparison (== != < <= > >=)");
            if (what == "save" && !Contains(kScriptShopFields, c.name) &&
                !Contains(kScriptGalleryFields, c.name))
                return Str("\"", c.name, "\" is not a field of configuration.dat or levels.dat");
            c.text = RestAfter(line, 4);
            double v = 0;
            if (ParseNumber(c.text, v)) {
                c.numbers.push_back(v);
            } else if (what == "save") {
                return Str("\"", c.text, "\" is not a number");
            } else if (c.op != "==" && c.op != "!=") {
                return Str("\"", c.op, "\" compares numbers; \"", c.text, "\" is text");
            }
            return {};
        }
        return Str("expect \"", what, "\": expected visible, hidden, text, save or pref");
    }
    return Str("unknown command \"", verb, "\"");
}
}  // namespace

ScriptParse ParseScript(std::string_view text, bool gl) {
    ScriptParse out;
    std::istringstream in{std::string(text)};
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (Words(line).empty()) continue;
        ScriptCommand c;
        c.line = lineNumber;
        c.source = RestAfter(line, 0);
        // A script is text: a NUL or an escape byte is a damaged or foreign file, refused and shown escaped.
        if (const auto bad = std::find_if(line.begin(), line.end(),
                                          [](char ch) { return ch != '\t' && IsControlByte(ch); });
            bad != line.end()) {
            out.errors.push_back(Str(lineNumber, ": ", Printable(c.source),
                                     ": the line holds the control byte ",
                                     Printable(std::string_view(&*bad, 1)), "; a script is plain text"));
            continue;
        }
        const std::string error = ParseLine(line, gl, c);
        if (!error.empty()) {
            out.errors.push_back(Str(lineNumber, ": ", c.source, ": ", error));
            continue;
        }
        out.commands.push_back(std::move(c));
    }
    return out;
}

}  // namespace kest
