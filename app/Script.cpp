#include "app/Script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>

#include "app/Host.h"
#include "app/Printable.h"
#include "app/Replay.h"
#include "core/KestTemplate.h"
#include "persistence/SaveCodec.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/storage/FileIo.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "ui/UIElement.h"
#include "ui/UIModule.h"

namespace kest {
namespace {

using Kind = ScriptCommand::Kind;
using KestTemplateNamespace::UI_ELEMENT_TYPE_NAMES;
using KestTemplateNamespace::UIElementType;

constexpr double kDefaultTimeout = 10;
// The longest wait, wait-until timeout and drag a script may ask for: a mistyped or crafted number
// must end the load, not keep the run going until it is killed.
constexpr double kMaxWaitSeconds = 3600;
constexpr double kMaxDragSeconds = 60;
constexpr double kTapPatience = 1;  // real seconds a tap waits for its object to be on screen

const char* const kShopFields[] = {"coins", "unlockedItems", "equippedItems"};
const char* const kGalleryFields[] = {"activeLevelIndex", "stage", "checkpoint", "totalPlayedLevelCount",
                                      "passedLevels"};
const char* const kOperators[] = {"==", "!=", "<", "<=", ">", ">="};

template <typename List>
bool Contains(const List& list, std::string_view s) {
    for (const char* item : list)
        if (s == item) return true;
    return false;
}

bool Compare(double a, std::string_view op, double b) {
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    return a >= b;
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
        c.kind = Kind::WaitUntilVisible;
        if (args < 2 || args > 3 || w[1] != "visible") return "wait-until takes visible TYPE [TIMEOUT]";
        if (!(e = elementType(w[2])).empty()) return e;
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
            if (what == "save" && !Contains(kShopFields, c.name) && !Contains(kGalleryFields, c.name))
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

// The objects whose path in the scene ends with PATH's names (parent/child), in scene order.
std::vector<SceneObject*> FindByPath(Runtime& rt, std::string_view path) {
    std::vector<std::string> names;
    for (size_t at = 0; at <= path.size();) {
        const size_t slash = std::min(path.find('/', at), path.size());
        names.emplace_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    std::vector<SceneObject*> out;
    for (Scene* s : {&rt.ActiveScene(), &rt.KeptAliveScene()})
        for (const auto& o : s->Objects()) {
            const SceneObject* at = o.get();
            bool match = true;
            for (size_t i = names.size(); i-- > 0;) {
                if (!at || at->Name() != names[i]) {
                    match = false;
                    break;
                }
                const Transform* parent = at->GetTransform().Parent();
                at = parent ? &parent->GetSceneObject() : nullptr;
            }
            if (match) out.push_back(o.get());
        }
    return out;
}

// The first active match, else the first match.
SceneObject* FindOne(Runtime& rt, std::string_view path) {
    const std::vector<SceneObject*> all = FindByPath(rt, path);
    for (SceneObject* o : all)
        if (o->ActiveInHierarchy()) return o;
    return all.empty() ? nullptr : all.front();
}

std::string VisibleElements() {
    const auto* ui = KestTemplate::UI.Get();
    std::string out;
    if (ui)
        for (const auto& [name, type] : UI_ELEMENT_TYPE_NAMES)
            if (ui->IsVisible(type)) out += (out.empty() ? "" : ", ") + std::string(name);
    return out.empty() ? "no UI element visible" : "visible: " + out;
}

// A save field's value, or nullopt with `why`. A file not written yet reads as the fresh record the
// game would start from.
std::optional<double> SaveField(const std::filesystem::path& dataDir, const std::string& field,
                                std::string& why) {
    const bool shop = Contains(kShopFields, field);
    const std::filesystem::path file = dataDir / (shop ? "configuration.dat" : "levels.dat");
    std::error_code code;
    auto bytes = ReadFile(file, &why, &code);
    if (!bytes && !IsMissingFileError(code)) return std::nullopt;
    if (!bytes) {
        if (shop)
            return field == "coins" ? static_cast<double>(KestTemplateNamespace::ShopSaveData{}.coins) : 0.0;
        bytes = KestTemplateNamespace::EncodeGallery({});
    }
    if (shop) {
        const auto r = KestTemplateNamespace::DecodeShop(*bytes);
        if (!r.Ok()) return why = r.error, std::nullopt;
        if (field == "coins") return static_cast<double>(r.record->coins);
        if (field == "unlockedItems") return static_cast<double>(r.record->unlockedItems.size());
        return static_cast<double>(r.record->equippedItems.size());
    }
    const auto r = KestTemplateNamespace::DecodeGallery(*bytes);
    if (!r.Ok()) return why = r.error, std::nullopt;
    const auto& g = *r.record;
    if (field == "activeLevelIndex") return g.activeLevelIndex;
    if (field == "stage") return g.stage;
    if (field == "checkpoint") return g.checkpoint;
    if (field == "totalPlayedLevelCount") return g.totalPlayedLevelCount;
    return static_cast<double>(g.passedLevels.size());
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
        if (const auto bad = std::find_if(line.begin(), line.end(), [](char ch) { return ch != '\t' && IsControlByte(ch); });
            bad != line.end()) {
            out.errors.push_back(Str(lineNumber, ": ", Printable(c.source), ": the line holds the control byte ",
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

// The script's pointer: the host's source (the bot, the window) polled first, then the script's own
// events, one batch a frame.
class ScriptSession::Pointer : public InputSource {
public:
    explicit Pointer(std::unique_ptr<InputSource> inner) : inner(std::move(inner)) {}
    void Poll(const InputClock& clock, InputEvents& out) override {
        if (inner) inner->Poll(clock, out);
        if (batches.empty()) return;
        for (const InputEvent& e : batches.front()) out.Add(e);
        batches.pop_front();
    }
    bool Idle() const { return batches.empty(); }
    void Tap(Vec2 at) {
        batches.push_back({{InputEvent::Kind::PointerMove, at, 0}, {InputEvent::Kind::PointerDown, at, 0}});
        batches.push_back({{InputEvent::Kind::PointerUp, at, 0}});
    }
    void Drag(Vec2 from, Vec2 to, int frames) {
        batches.push_back(
            {{InputEvent::Kind::PointerMove, from, 0}, {InputEvent::Kind::PointerDown, from, 0}});
        for (int i = 1; i <= frames; ++i) {
            const Vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames));
            batches.push_back({{InputEvent::Kind::PointerMove, p, 0}});
        }
        batches.push_back({{InputEvent::Kind::PointerUp, to, 0}});
    }

private:
    std::unique_ptr<InputSource> inner;
    std::deque<std::vector<InputEvent>> batches;
};

ScriptSession::ScriptSession(std::filesystem::path file, std::vector<ScriptCommand> commands)
    : file(std::move(file)), commands(std::move(commands)) {}

ScriptSession::~ScriptSession() = default;

std::unique_ptr<InputSource> ScriptSession::Input(std::unique_ptr<InputSource> hostInput) {
    auto source = std::make_unique<Pointer>(std::move(hostInput));
    pointer = source.get();
    return source;
}

bool ScriptSession::Booted(Engine& rt) {
    std::vector<std::string> errors;
    for (const ScriptCommand& c : commands) {
        const bool path = c.kind == Kind::Tap || c.kind == Kind::ExpectText;
        if (path && FindByPath(rt, c.name).empty())
            errors.push_back(Str(file.string(), ":", c.line, ": ", c.source, ": no object at the path \"",
                                 c.name, "\" in the scene"));
    }
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    loadFailed = !errors.empty();
    return !loadFailed;
}

void ScriptSession::Fail(const ScriptCommand& c, const std::string& found) {
    if (!failure.empty()) return;
    failure = Str(file.string(), ":", c.line, ": ", c.source, ": ", found);
    std::printf("script failed at %s\n", failure.c_str());
    std::fflush(stdout);
    done = true;
}

bool ScriptSession::Step(Engine& rt, const ScriptCommand& c, const ScreenshotWriter& screenshot) {
    const bool first = !started;
    if (first) {
        started = true;
        startedAt = rt.time.time;
        startedReal = rt.time.unscaledTime;
    }
    const auto* ui = KestTemplate::UI.Get();
    const auto type = static_cast<UIElementType>(c.elementType);
    switch (c.kind) {
        case Kind::Wait:
            return rt.time.time - startedAt >= c.numbers[0] - 1e-9;
        case Kind::WaitUntilVisible:
            if (ui && ui->IsVisible(type)) return true;
            // Real time, so a paused game (time scale 0) cannot make the wait endless.
            if (rt.time.unscaledTime - startedReal >= c.numbers[0] - 1e-9)
                Fail(c, Str("timed out after ", Number(c.numbers[0]), " s; ", VisibleElements()));
            return !failure.empty();
        case Kind::Tap:
        case Kind::TapAt:
        case Kind::Drag: {
            if (gestureQueued) return pointer->Idle();
            const Vec2 screen(static_cast<float>(rt.screen.width), static_cast<float>(rt.screen.height));
            if (c.kind == Kind::Tap) {
                // A menu that was just shown is laid out in the coming frame; give it a moment.
                SceneObject* o = FindOne(rt, c.name);
                const RectTransform* rect = o ? RectTransform::Of(*o) : nullptr;
                const bool ready = o && o->ActiveInHierarchy() && rect && rect->HasLayout();
                if (!ready && rt.time.unscaledTime - startedReal < kTapPatience) return false;
                if (!o || !o->ActiveInHierarchy()) return Fail(c, "the object is not active"), true;
                if (!ready) return Fail(c, "the object has no place on the screen"), true;
                const Rect r = rect->ScreenRect();
                pointer->Tap({r.x + r.width / 2, r.y + r.height / 2});
            } else if (c.kind == Kind::TapAt) {
                pointer->Tap(Vec2(c.numbers[0], c.numbers[1]) * screen);
            } else {
                const float step = rt.Options().headlessStep;
                const int frames = std::max(1, static_cast<int>(std::lround(c.numbers[4] / step)));
                pointer->Drag(Vec2(c.numbers[0], c.numbers[1]) * screen,
                              Vec2(c.numbers[2], c.numbers[3]) * screen, frames);
            }
            gestureQueued = true;
            return false;
        }
        case Kind::ExpectVisible:
        case Kind::ExpectHidden: {
            const bool visible = ui && ui->IsVisible(type);
            if (visible != (c.kind == Kind::ExpectVisible)) Fail(c, VisibleElements());
            return true;
        }
        case Kind::ExpectText: {
            SceneObject* o = FindOne(rt, c.name);
            const Text* t = o ? o->GetComponentInChildren<Text>(true) : nullptr;
            if (!t)
                Fail(c, "the object has no text");
            else if (t->GetText() != c.text)
                Fail(c, Str("found \"", t->GetText(), "\""));
            return true;
        }
        case Kind::ExpectSave: {
            std::string why;
            const auto v = SaveField(rt.DataDir(), c.name, why);
            if (!v)
                Fail(c, Str("the save file cannot be read: ", why));
            else if (!Compare(*v, c.op, c.numbers[0]))
                Fail(c, Str("found ", Number(*v)));
            return true;
        }
        case Kind::ExpectPref: {
            std::string why;
            const auto bytes = ReadFile(rt.DataDir() / PreferenceStore::kFileName, &why);
            const auto values = bytes
                                    ? PreferenceStore::Parse(std::string(bytes->begin(), bytes->end()), &why)
                                    : std::nullopt;
            if (!values) return Fail(c, Str("the preferences cannot be read: ", why)), true;
            const auto it = values->find(c.name);
            if (it == values->end()) return Fail(c, "the key is not set"), true;
            const PreferenceStore::Value& v = it->second;
            if (const std::string* s = std::get_if<std::string>(&v)) {
                if ((c.op == "==") != (*s == c.text)) Fail(c, Str("found \"", *s, "\""));
                return true;
            }
            const double n = std::holds_alternative<int32_t>(v) ? std::get<int32_t>(v) : std::get<float>(v);
            if (c.numbers.empty())
                Fail(c, Str("found the number ", Number(n)));
            else if (!Compare(n, c.op, c.numbers[0]))
                Fail(c, Str("found ", Number(n)));
            return true;
        }
        case Kind::Screenshot:
            if (!screenshot)
                Fail(c, "this host has no OpenGL renderer");
            else if (!screenshot(c.name))
                Fail(c, "the screenshot could not be written");
            return true;
        case Kind::Quit:
            quit = true;
            return true;
    }
    return true;
}

void ScriptSession::Advance(Engine& rt, const ScreenshotWriter& screenshot) {
    while (!done && next < commands.size()) {
        if (!Step(rt, commands[next], screenshot)) return;
        started = false;
        gestureQueued = false;
        ++next;
        if (quit) done = true;
    }
    done = true;
}

bool ScriptSession::AfterFrame(Engine& rt, const ScreenshotWriter& screenshot) {
    Advance(rt, screenshot);
    return !done;
}

int ScriptSession::Finish(Engine& /*rt*/, int hostExitCode) {
    if (loadFailed) return kScriptLoadError;
    if (!done && next < commands.size()) Fail(commands[next], "the run ended before this command finished");
    if (!failure.empty()) return kScriptFailed;
    return hostExitCode;
}

int RunScript(const AppOptions& options) {
    std::string why;
    const auto bytes = ReadFile(options.scriptFile, &why);
    if (!bytes) {
        Log::Error(Str("Cannot read the script: ", why));
        return kScriptLoadError;
    }
    const bool gl = !options.headless;
    ScriptParse parsed = ParseScript(std::string(bytes->begin(), bytes->end()), gl);
    for (const std::string& e : parsed.errors)
        std::fprintf(stderr, "%s:%s\n", options.scriptFile.string().c_str(), e.c_str());
    if (!parsed.errors.empty()) return kScriptLoadError;
    ScriptSession script(options.scriptFile, std::move(parsed.commands));
    std::unique_ptr<RecordSession> record;
    std::unique_ptr<SessionPair> pair;
    RunSession* session = &script;
    if (!options.recordFile.empty()) {
        record = std::make_unique<RecordSession>(options, options.recordFile);
        pair = std::make_unique<SessionPair>(script, *record);
        session = pair.get();
    }
    return options.headless ? RunHeadless(options, session) : RunWindowed(options, session);
}

}  // namespace kest
