#include "games/paint/ContentOverrides.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/NumberText.h"

using nlohmann::json;

namespace {

bool KnownBrush(int size) {
    return std::find(std::begin(ContentOverrides::kBrushSizes), std::end(ContentOverrides::kBrushSizes),
                     size) != std::end(ContentOverrides::kBrushSizes);
}

std::string BrushList() {
    std::string list;
    for (int size : ContentOverrides::kBrushSizes) list += (list.empty() ? "" : ", ") + std::to_string(size);
    return list;
}

// One knob's value, checked; `where` names the level ("level 3").
bool SetKnob(ThrowerKnobs& k, const std::string& name, double value, const std::string& where,
             std::string& error) {
    const auto fail = [&](const std::string& what) {
        error = kest::Str(where, ": ", name, " ", what);
        return false;
    };
    if (!std::isfinite(value)) return fail("needs a finite number");
    const bool whole = value == std::floor(value);
    if (name == "ai") {
        if (!whole || value < 0 || value > ContentOverrides::kMaxTemplate)
            return fail(kest::Str("needs a thrower template number 0..", ContentOverrides::kMaxTemplate,
                                  " (got ", value, ")"));
        k.ai = static_cast<int>(value);
    } else if (name == "force") {
        if (value < ContentOverrides::kMinForce || value > ContentOverrides::kMaxForce)
            return fail(kest::Str("needs a number in ", ContentOverrides::kMinForce, "..",
                                  ContentOverrides::kMaxForce, " (got ", value, ")"));
        k.force = static_cast<float>(value);
    } else if (name == "brush") {
        if (!whole || !KnownBrush(static_cast<int>(value)))
            return fail(kest::Str("needs one of the brush widths ", BrushList(), " (got ", value, ")"));
        k.brush = static_cast<int>(value);
    } else if (name == "friction") {
        if (value < 0 || value > 1) return fail(kest::Str("needs a number in 0..1 (got ", value, ")"));
        k.friction = static_cast<float>(value);
    } else {
        error = kest::Str(where, ": unknown knob \"", name, "\" (ai, force, brush or friction)");
        return false;
    }
    return true;
}

bool ParseLevelNumber(const std::string& text, int& level) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    level = std::stoi(text);
    return level >= 1 && level <= ContentOverrides::kMaxLevel;
}

// Every object of a template's tree, the root first.
template <typename Fn>
void EachObject(json& entry, const Fn& fn) {
    if (!entry.is_object()) return;
    fn(entry);
    if (auto it = entry.find("children"); it != entry.end() && it->is_array())
        for (json& child : *it) EachObject(child, fn);
}

json* ComponentFields(json& object, std::string_view type) {
    auto it = object.find("components");
    if (it == object.end() || !it->is_array()) return nullptr;
    for (json& c : *it)
        if (c.is_object() && c.value("type", "") == type) {
            if (!c.contains("fields") || !c["fields"].is_object()) c["fields"] = json::object();
            return &c["fields"];
        }
    return nullptr;
}

// The knobs written into a thrower template's document: on the object that holds the AIController.
void WriteKnobs(json& doc, const ThrowerKnobs& k) {
    if (!doc.is_object() || !doc.contains("root")) return;
    EachObject(doc["root"], [&](json& object) {
        json* controller = ComponentFields(object, "AIController");
        if (!controller) return;
        if (k.force) (*controller)["forceDuplicator"] = *k.force;
        if (json* painter = ComponentFields(object, "Painter"); painter && k.brush)
            (*painter)["brushTexture"] = {{"resource", kest::Str("textures/brush-", *k.brush)}};
        if (json* body = ComponentFields(object, "SoftBody"); body && k.friction)
            (*body)["friction"] = *k.friction;
    });
}

json* LevelFields(json& doc) {
    if (!doc.is_object() || !doc.contains("root")) return nullptr;
    return ComponentFields(doc["root"], "Level");
}

}  // namespace

bool ContentOverrides::Empty() const {
    return std::all_of(levels.begin(), levels.end(), [](const auto& l) { return l.second.Empty(); });
}

bool ContentOverrides::Parse(std::string_view text, ContentOverrides& out, std::string& error) {
    ContentOverrides result;
    std::stringstream parts{std::string(text)};
    for (std::string part; std::getline(parts, part, ';');) {
        if (part.empty()) continue;
        const size_t colon = part.find(':');
        int level = 0;
        if (colon == std::string::npos || !ParseLevelNumber(part.substr(0, colon), level)) {
            error = kest::Str("\"", part, "\" is not LEVEL:knob=value,... with a level of 1..", kMaxLevel);
            return false;
        }
        const std::string where = kest::Str("level ", level);
        ThrowerKnobs& knobs = result.levels[level];
        std::stringstream settings(part.substr(colon + 1));
        for (std::string one; std::getline(settings, one, ',');) {
            const size_t eq = one.find('=');
            if (eq == std::string::npos) {
                error = kest::Str(where, ": \"", one, "\" is not knob=value");
                return false;
            }
            const std::string name = one.substr(0, eq), value = one.substr(eq + 1);
            float number = 0;
            const char* end = kest::ParseFloat(value.data(), value.data() + value.size(), number);
            if (value.empty() || end != value.data() + value.size()) {
                error = kest::Str(where, ": ", name, " needs a number (got \"", value, "\")");
                return false;
            }
            if (!SetKnob(knobs, name, number, where, error)) return false;
        }
    }
    out = std::move(result);
    return true;
}

bool ContentOverrides::FromJson(const json& doc, ContentOverrides& out, std::string& error) {
    if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_object()) {
        error =
            "expected {\"levels\": {\"LEVEL\": {\"ai\": ..., \"force\": ..., \"brush\": ..., \"friction\": "
            "...}}}";
        return false;
    }
    ContentOverrides result;
    for (const auto& [key, knobs] : doc["levels"].items()) {
        int level = 0;
        if (!ParseLevelNumber(key, level)) {
            error = kest::Str("/levels/", key, ": not a level number 1..", kMaxLevel);
            return false;
        }
        const std::string where = kest::Str("/levels/", key);
        if (!knobs.is_object()) {
            error = where + ": expected an object of knobs";
            return false;
        }
        for (const auto& [name, value] : knobs.items()) {
            // Keys that start with "_" are notes for people (the tuner writes what it measured there).
            if (!name.empty() && name[0] == '_') continue;
            if (!value.is_number()) {
                error = kest::Str(where, ": ", name, " needs a number");
                return false;
            }
            if (!SetKnob(result.levels[level], name, value.get<double>(), where, error)) return false;
        }
    }
    out = std::move(result);
    return true;
}

bool ContentOverrides::ReadFile(const std::filesystem::path& file, ContentOverrides& out,
                                std::string& error) {
    json doc;
    if (kest::ReadJsonFile(file, doc) != kest::JsonFileStatus::Ok) {
        error = kest::Str("cannot read ", file.string(), " as JSON (the log says why)");
        return false;
    }
    if (!FromJson(doc, out, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

std::string ContentOverrides::Text() const {
    std::string text;
    for (const auto& [level, k] : levels) {
        if (k.Empty()) continue;
        std::string knobs;
        const auto add = [&](const char* name, const auto& value) {
            if (value) knobs += kest::Str(knobs.empty() ? "" : ",", name, "=", *value);
        };
        add("ai", k.ai);
        add("force", k.force);
        add("brush", k.brush);
        add("friction", k.friction);
        text += kest::Str(text.empty() ? "" : ";", level, ":", knobs);
    }
    return text;
}

// A knob's value as the short decimal it was given in ("0.4", not 0.4000000059604645): the float's
// shortest text read back as a double.
static double ShortNumber(float value) {
    return std::stod(kest::Str(value));
}

json ContentOverrides::ToJson() const {
    json levelsJson = json::object();
    for (const auto& [level, k] : levels) {
        if (k.Empty()) continue;
        json knobs = json::object();
        if (k.ai) knobs["ai"] = *k.ai;
        if (k.force) knobs["force"] = ShortNumber(*k.force);
        if (k.brush) knobs["brush"] = *k.brush;
        if (k.friction) knobs["friction"] = ShortNumber(*k.friction);
        levelsJson[std::to_string(level)] = knobs;
    }
    return {{"levels", levelsJson}};
}

void ContentOverrides::Merge(const ContentOverrides& other) {
    for (const auto& [level, k] : other.levels) levels[level].Merge(k);
}

bool ContentOverrides::FromCommandLine(const std::filesystem::path& file,
                                       const std::vector<std::string>& texts, std::string& canonical,
                                       std::string& error) {
    ContentOverrides all;
    if (!file.empty() && !ReadFile(file, all, error)) return false;
    for (const std::string& text : texts) {
        ContentOverrides one;
        if (!Parse(text, one, error)) {
            error = "--override " + error;
            return false;
        }
        all.Merge(one);
    }
    canonical = all.Text();
    return true;
}

void ContentOverrides::Install(kest::ResourceStore& store) const {
    // The level's base thrower template, by level, as its file (or the `ai` knob) names it; kept from
    // the level's own load, which always comes before its thrower's.
    auto bases = std::make_shared<std::map<int, int>>();
    kest::ResourceStore* storePtr = &store;
    store.SetDocumentEditor([levels = levels, bases, storePtr](const std::string& name, json& doc) {
        int level = 0;
        if (name.starts_with("level-") && ParseLevelNumber(name.substr(6), level) && doc.is_object()) {
            const auto it = levels.find(level);
            json* fields = LevelFields(doc);
            if (it == levels.end() || it->second.Empty() || !fields) return;
            const ThrowerKnobs& k = it->second;
            const int base = k.ai ? *k.ai : fields->value("AIIndex", 0);
            (*bases)[level] = base;
            const bool own = k.force || k.brush || k.friction;
            (*fields)["AIIndex"] = own ? kOwnThrowerBase + level : base;
            return;
        }
        // A level's own thrower is made from its base template with the knobs written in, whether or
        // not the generator wrote a file of that name (a tuned level's own thrower is one).
        if (!name.starts_with("ai/")) return;
        int index = 0;
        const std::string number = name.substr(3);
        if (number.empty() || number.size() > 9 ||
            number.find_first_not_of("0123456789") != std::string::npos)
            return;
        index = std::stoi(number);
        level = index - kOwnThrowerBase;
        const auto it = levels.find(level);
        const auto base = bases->find(level);
        if (it == levels.end() || base == bases->end()) return;
        json made;
        if (kest::ReadJsonFile(storePtr->FileOf(kest::Str("ai/", base->second)), made) !=
            kest::JsonFileStatus::Ok) {
            kest::Log::Error(kest::Str("Level ", level, "'s overrides start from the thrower template \"ai/",
                                       base->second, "\", which cannot be read"));
            return;
        }
        WriteKnobs(made, it->second);
        doc = std::move(made);
    });
}

bool ContentOverrides::ReadLevelKnobs(const std::filesystem::path& resources, int level, ThrowerKnobs& k,
                                      std::string& error) {
    using kest::Str;
    json doc;
    const std::filesystem::path levelFile = resources / Str("level-", level, ".json");
    if (kest::ReadJsonFile(levelFile, doc) != kest::JsonFileStatus::Ok) {
        error = Str("cannot read ", levelFile.string());
        return false;
    }
    int index = 0;
    for (const json& c : doc["root"].value("components", json::array()))
        if (c.value("type", "") == "Level") index = c.value("fields", json::object()).value("AIIndex", 0);
    if (index < kOwnThrowerBase) k.ai = index;
    const std::filesystem::path aiFile = resources / Str("ai/", index, ".json");
    if (kest::ReadJsonFile(aiFile, doc) != kest::JsonFileStatus::Ok) {
        error = Str("cannot read ", aiFile.string());
        return false;
    }
    k.force = 1.0f;
    k.friction = 0.5f;
    std::vector<const json*> objects = {&doc["root"]};
    while (!objects.empty()) {
        const json& o = *objects.back();
        objects.pop_back();
        if (o.contains("children") && o["children"].is_array())
            for (const json& child : o["children"]) objects.push_back(&child);
        const json components = o.value("components", json::array());
        const bool thrower = std::any_of(components.begin(), components.end(),
                                         [](const json& c) { return c.value("type", "") == "AIController"; });
        if (!thrower) continue;
        for (const json& c : components) {
            const json fields = c.value("fields", json::object());
            const std::string type = c.value("type", "");
            if (type == "AIController") k.force = fields.value("forceDuplicator", 1.0f);
            if (type == "SoftBody") k.friction = fields.value("friction", 0.5f);
            if (type == "Painter" && fields.contains("brushTexture")) {
                const std::string brush = fields["brushTexture"].value("resource", "");
                int width = 0;
                if (std::sscanf(brush.c_str(), "textures/brush-%d", &width) == 1 && KnownBrush(width))
                    k.brush = width;
            }
        }
    }
    return true;
}

const GameTuning& ContentOverrides::Tuning() {
    static const GameTuning tuning{
        .brushSizes = kBrushSizes,
        .parse =
            [](std::string_view text, TunerLevels& out, std::string& error) {
                ContentOverrides o;
                if (!Parse(text, o, error)) return false;
                out = std::move(o.levels);
                return true;
            },
        .text =
            [](const TunerLevels& levels) {
                ContentOverrides o;
                o.levels = levels;
                return o.Text();
            },
        .toJson =
            [](const TunerLevels& levels) {
                ContentOverrides o;
                o.levels = levels;
                return o.ToJson();
            },
        .readFile =
            [](const std::filesystem::path& file, TunerLevels& out, std::string& error) {
                ContentOverrides o;
                if (!ReadFile(file, o, error)) return false;
                out = std::move(o.levels);
                return true;
            },
        .readLevelKnobs = &ReadLevelKnobs,
    };
    return tuning;
}
