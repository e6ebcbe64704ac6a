#include "app/Script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>

#include "app/Host.h"
#include "app/Replay.h"
#include "persistence/SaveCodec.h"
#include "root/KestTemplate.h"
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

constexpr double kTapPatience = 1;  // real seconds a tap waits for its object to be on screen

template <typename List>
bool Contains(const List& list, std::string_view s) {
    // With a string_view on the left, == compares characters, not the addresses of the literals.
    for (const char* item : list)
        if (s == item) return true;
    return false;
}

// Expects an operator from kOperators, which ParseLine has checked: whatever is not one of the
// first five is taken as >=.
bool Compare(double a, std::string_view op, double b) {
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    return a >= b;
}

// For messages only. The stream's default format keeps them short: 10 prints as "10" and 0.5 as
// "0.5", where std::to_string would pad with zeros.
std::string Number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// The objects whose path in the scene ends with PATH's names (parent/child), in scene order.
std::vector<SceneObject*> FindByPath(Runtime& rt, std::string_view path) {
    std::vector<std::string> names;
    for (size_t at = 0; at <= path.size();) {
        // The last name has no slash after it, so its end is clamped to the path's length.
        // "MainMenu/StartButton" gives slash 8, then 20; `at` becomes 21, past the size of 20, and
        // the loop ends.
        const size_t slash = std::min(path.find('/', at), path.size());
        names.emplace_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    std::vector<SceneObject*> out;
    // The active scene comes first, so its objects win over kept-alive ones when FindOne takes the
    // first match.
    for (Scene* s : {&rt.ActiveScene(), &rt.KeptAliveScene()})
        for (const auto& o : s->Objects()) {
            const SceneObject* at = o.get();
            bool match = true;
            // Compares from the last name upwards, moving to the parent each round. Running out of
            // ancestors before names is a mismatch; ancestors left over are ignored, so a path
            // need only name the end of the chain. Testing i before the decrement keeps the
            // unsigned index from wrapping.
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
    // Inactive objects are kept as a fallback, so a caller can tell an object that is hidden from
    // one that does not exist.
    const std::vector<SceneObject*> all = FindByPath(rt, path);
    for (SceneObject* o : all)
        if (o->ActiveInHierarchy()) return o;
    return all.empty() ? nullptr : all.front();
}

// Text for failure messages, such as "visible: A, B". With no UI module it reads the same as with
// nothing visible.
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
    const bool shop = Contains(kScriptShopFields, field);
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

// The script's pointer: the host's source (the bot, the window) polled first, then the script's own
// events, one batch a frame.
class ScriptSession::Pointer : public InputSource {
public:
    explicit Pointer(std::unique_ptr<InputSource> inner) : inner(std::move(inner)) {}
    void Poll(const InputClock& clock, InputEvents& out) override {
        // The host's source is polled even when the script has nothing queued, and its events come
        // first within the frame.
        if (inner) inner->Poll(clock, out);
        if (batches.empty()) return;
        for (const InputEvent& e : batches.front()) out.Add(e);
        batches.pop_front();
    }
    bool Idle() const { return batches.empty(); }
    void Tap(Vec2 at) {
        // The move precedes the press so that the pointer is already at the spot when the button
        // goes down. The release is a batch of its own and so falls in the next frame.
        batches.push_back({{InputEvent::Kind::PointerMove, at, 0}, {InputEvent::Kind::PointerDown, at, 0}});
        batches.push_back({{InputEvent::Kind::PointerUp, at, 0}});
    }
    void Drag(Vec2 from, Vec2 to, int frames) {
        batches.push_back(
            {{InputEvent::Kind::PointerMove, from, 0}, {InputEvent::Kind::PointerDown, from, 0}});
        // Starts at 1, since the press already sits at `from`, and ends exactly on `to`. With 4
        // frames the moves are at 1/4, 2/4, 3/4 and 4/4 of the way; with press and release the
        // drag takes 6 batches.
        for (int i = 1; i <= frames; ++i) {
            const Vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames));
            batches.push_back({{InputEvent::Kind::PointerMove, p, 0}});
        }
        batches.push_back({{InputEvent::Kind::PointerUp, to, 0}});
    }

private:
    // May be null, when the host has no input of its own.
    std::unique_ptr<InputSource> inner;
    std::deque<std::vector<InputEvent>> batches;
};

ScriptSession::ScriptSession(std::filesystem::path file, std::vector<ScriptCommand> commands)
    : file(std::move(file)), commands(std::move(commands)) {}

ScriptSession::~ScriptSession() = default;

std::unique_ptr<InputSource> ScriptSession::Input(std::unique_ptr<InputSource> hostInput) {
    auto source = std::make_unique<Pointer>(std::move(hostInput));
    // A non-owning pointer to the source handed to the caller. Step uses it for gestures, so Input
    // must have been called and the source must still exist by then.
    pointer = source.get();
    return source;
}

bool ScriptSession::Booted(Engine& rt) {
    std::vector<std::string> errors;
    for (const ScriptCommand& c : commands) {
        // Only these two kinds look up an object. An inactive object passes, since a menu may be
        // opened later in the script. Every bad path is collected before the run is refused.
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
    // The first failure is the one that counts; later calls change nothing.
    if (!failure.empty()) return;
    failure = Str(file.string(), ":", c.line, ": ", c.source, ": ", found);
    std::printf("script failed at %s\n", failure.c_str());
    // Flushed at once so that the message is not held back in the buffer when stdout is a pipe or
    // file.
    std::fflush(stdout);
    done = true;
}

bool ScriptSession::Step(Engine& rt, const ScriptCommand& c, const ScreenshotWriter& screenshot) {
    // Step is called again after each frame until the command finishes, but its start times are
    // taken only on the first call.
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
            // Game time adds up in steps, and rounding can leave the sum just short: ten additions
            // of 0.1 give 0.9999999999999999. The tolerance keeps `wait 1` from costing an extra
            // frame there.
            return rt.time.time - startedAt >= c.numbers[0] - 1e-9;
        case Kind::WaitUntilVisible:
            // Tested before the timeout, so an element that appears in the very last frame still
            // passes.
            if (ui && ui->IsVisible(type)) return true;
            // Real time, so a paused game (time scale 0) cannot make the wait endless.
            if (rt.time.unscaledTime - startedReal >= c.numbers[0] - 1e-9)
                Fail(c, Str("timed out after ", Number(c.numbers[0]), " s; ", VisibleElements()));
            // True after a timeout, so that Advance moves on and sees `done`; false means look
            // again after the next frame.
            return !failure.empty();
        case Kind::Tap:
        case Kind::TapAt:
        case Kind::Drag: {
            // The gesture is finished once its last batch, the release, has been polled. Without
            // this check the same gesture would be queued again on every call.
            if (gestureQueued) return pointer->Idle();
            const Vec2 screen(static_cast<float>(rt.screen.width), static_cast<float>(rt.screen.height));
            if (c.kind == Kind::Tap) {
                // A menu that was just shown is laid out in the coming frame; give it a moment.
                SceneObject* o = FindOne(rt, c.name);
                const RectTransform* rect = o ? RectTransform::Of(*o) : nullptr;
                const bool ready = o && o->ActiveInHierarchy() && rect && rect->HasLayout();
                // Once the patience runs out, the two lines below tell an inactive object from one
                // without a layout.
                if (!ready && rt.time.unscaledTime - startedReal < kTapPatience) return false;
                if (!o || !o->ActiveInHierarchy()) return Fail(c, "the object is not active"), true;
                if (!ready) return Fail(c, "the object has no place on the screen"), true;
                const Rect r = rect->ScreenRect();
                pointer->Tap({r.x + r.width / 2, r.y + r.height / 2});
            } else if (c.kind == Kind::TapAt) {
                pointer->Tap(Vec2(c.numbers[0], c.numbers[1]) * screen);
            } else {
                const float step = rt.Options().headlessStep;
                // The seconds become a number of moves: 0.5 s at a step of 0.02 gives 25. At least
                // one move is needed for the pointer to reach the end point.
                const int frames = std::max(1, static_cast<int>(std::lround(c.numbers[4] / step)));
                pointer->Drag(Vec2(c.numbers[0], c.numbers[1]) * screen,
                              Vec2(c.numbers[2], c.numbers[3]) * screen, frames);
            }
            gestureQueued = true;
            return false;
        }
        case Kind::ExpectVisible:
        case Kind::ExpectHidden: {
            // Without a UI module nothing counts as visible, so `expect hidden` passes and `expect
            // visible` fails.
            const bool visible = ui && ui->IsVisible(type);
            if (visible != (c.kind == Kind::ExpectVisible)) Fail(c, VisibleElements());
            return true;
        }
        case Kind::ExpectText: {
            SceneObject* o = FindOne(rt, c.name);
            // The Text may sit on a child, as a button's label often does.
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
            // The stored type decides how to compare: against a string, even a value like 5 is
            // matched as text.
            if (const std::string* s = std::get_if<std::string>(&v)) {
                if ((c.op == "==") != (*s == c.text)) Fail(c, Str("found \"", *s, "\""));
                return true;
            }
            const double n = std::holds_alternative<int32_t>(v) ? std::get<int32_t>(v) : std::get<float>(v);
            // The preference is a number but the script gave text, so the check fails whichever
            // operator was used.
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
    // Commands that finish at once run back to back in the same frame, so a series of expects sees
    // a single game state. A command that must wait leaves `next` where it is and is stepped again
    // after the next frame.
    while (!done && next < commands.size()) {
        if (!Step(rt, commands[next], screenshot)) return;
        // Cleared for the next command, which may start in this same pass and needs its own start
        // times and gesture.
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
    // The host stopped before the script was through, so the command still waiting is reported as
    // the failure.
    if (!done && next < commands.size()) Fail(commands[next], "the run ended before this command finished");
    if (!failure.empty()) return kScriptFailed;
    // The host's own code counts only when the script loaded and nothing in it failed.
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
    // With recording on, the script and the recorder share the run through a pair. `session` is a
    // plain pointer to one of these locals, which all live until the host returns.
    if (!options.recordFile.empty()) {
        record = std::make_unique<RecordSession>(options, options.recordFile);
        pair = std::make_unique<SessionPair>(script, *record);
        session = pair.get();
    }
    return options.headless ? RunHeadless(options, session) : RunWindowed(options, session);
}

}  // namespace kest
