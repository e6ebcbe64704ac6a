// ContentOverrides: changes to the computer's authored thrower content for one run, without editing
// the asset files: for a level, which thrower template it uses (`ai`, the level's Level.AIIndex), and
// on that template the throw strength (`force`, AIController.forceDuplicator), the brush (`brush`, the
// width in pixels of its stamp textures/brush-N) and the blob's reaction to a throw (`friction`, its
// SoftBody.friction: how soon a flung blob stops sliding). Only content changes; the computer's logic
// stays as written.
//
// Forms, all read here and checked with messages that name the level and the knob:
//   text  "3:ai=2,force=1.2;8:brush=52"  (--override on the command line; also what a replay keeps)
//   JSON  {"levels": {"3": {"ai": 2, "force": 1.2}, "8": {"brush": 52}}}  (--override-file, the tuner's
//         patch, and scripts/level_tuning.json, where the level generator takes the tuned values from)
//
// Install hands the store a document editor: a level with thrower knobs beyond `ai` is pointed at a
// thrower template of its own, "ai/" + (kOwnThrowerBase + level), made from its base template with the
// knobs written in; so two levels that share a template can be changed apart. Set it up before the
// first load (BootRuntime does, before scene 0).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "games/GameTable.h"

namespace kest {
class ResourceStore;
}

// The knobs of one level's computer thrower; the tuner reaches them through the game table.
using ThrowerKnobs = TunerKnobs;

class ContentOverrides {
public:
    // Brush widths that have a stamp texture (scripts/make_brush.py writes textures/brush-N for each).
    static constexpr int kBrushSizes[] = {36, 40, 44, 48, 52, 56, 58, 60, 64, 68};
    static constexpr float kMinForce = 0.1f, kMaxForce = 10.0f;
    static constexpr int kMaxTemplate = 99;
    static constexpr int kMaxLevel = 10000;
    // A level's own thrower template is "ai/" + (kOwnThrowerBase + level).
    static constexpr int kOwnThrowerBase = 100;

    std::map<int, ThrowerKnobs> levels;

    bool Empty() const;
    bool operator==(const ContentOverrides&) const = default;

    // The text form; false with `error` naming the part that is wrong. An empty text is no override.
    static bool Parse(std::string_view text, ContentOverrides& out, std::string& error);
    // The JSON form, from a document or a file.
    static bool FromJson(const nlohmann::json& doc, ContentOverrides& out, std::string& error);
    static bool ReadFile(const std::filesystem::path& file, ContentOverrides& out, std::string& error);

    // The canonical text (levels in order, knobs in the order ai, force, brush, friction); Parse reads
    // it back to the same overrides.
    std::string Text() const;
    nlohmann::json ToJson() const;
    // `other`'s knobs replace these, knob by knob.
    void Merge(const ContentOverrides& other);

    void Install(kest::ResourceStore& store) const;

    // The knobs the level's files give its computer thrower: its template, and that template's
    // strength, brush and friction (`resources` is the asset folder's). The brush is left unset when
    // it is not one of the widths a knob can take; the template when it is a level's own.
    static bool ReadLevelKnobs(const std::filesystem::path& resources, int level, ThrowerKnobs& k,
                               std::string& error);
    // The knobs as the tuner reaches them, through the game's table entry.
    static const GameTuning& Tuning();

    // The command line's overrides: the file's (if any), then each text in turn, merged knob by knob
    // into `canonical` (Text()). False with `error` naming the file or text that is wrong.
    static bool FromCommandLine(const std::filesystem::path& file, const std::vector<std::string>& texts,
                                std::string& canonical, std::string& error);
};
