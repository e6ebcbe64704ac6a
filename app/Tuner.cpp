#include "app/Tuner.h"

#include <spawn.h>
#include <stb/stb_image_write.h>
#include <sys/wait.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>

#include "app/CommandLine.h"
#include "app/SimulationReport.h"
#include "app/Simulator.h"
#include "games/GameTable.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"

extern char** environ;

namespace kest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The strength search's first factor, and the strengths it keeps within.
constexpr float kForceStep = 1.3f;
constexpr float kMinForce = 0.3f, kMaxForce = 3.0f;

// The tuned game and its knobs, reached through its table entry; RunTune sets both before anything
// below reads or writes a knob. The search works on them as the game's content overrides.
const GameEntry* tunedGame = nullptr;
const GameTuning* tuning = nullptr;

using ThrowerKnobs = TunerKnobs;

struct ContentOverrides {
    static constexpr int kMaxLevel = 10000;  // the simulator's highest level number

    TunerLevels levels;

    std::string Text() const { return tuning->text(levels); }
    json ToJson() const { return tuning->toJson(levels); }
    // `other`'s knobs replace these, knob by knob.
    void Merge(const ContentOverrides& other) {
        for (const auto& [level, k] : other.levels) levels[level].Merge(k);
    }
    static bool Parse(std::string_view text, ContentOverrides& out, std::string& error) {
        return tuning->parse(text, out.levels, error);
    }
    static bool ReadFile(const fs::path& file, ContentOverrides& out, std::string& error) {
        return tuning->readFile(file, out.levels, error);
    }
    static bool FromCommandLine(const fs::path& file, const std::vector<std::string>& texts,
                                std::string& canonical, std::string& error) {
        return tunedGame->readOverrides(file, texts, canonical, error);
    }
};

struct TuneOptions {
    std::string target;
    std::string levels;
    int runs = 100;
    uint64_t seed = 1;
    std::vector<float> botSkills;  // bot checks before and after, not tuned against
    int jobs = 0;
    std::string cluster;
    fs::path out = "tuning";
    fs::path assetDir;
    bool apply = false;
    bool resume = false;
    int budget = 8;  // candidates per level, the start included
    double maxLevelSeconds = 300;
    std::string overrides;         // where the search starts from (--override), beside the files
    std::string workerExecutable;  // tests: the kest-paint the studies' workers run
};

struct Measure {
    int wins = 0, played = 0;
    double low = 0, high = 1, median = 0;
    double Rate() const { return played > 0 ? static_cast<double>(wins) / played : 0; }
};

struct Candidate {
    ThrowerKnobs knobs;
    Measure measure;
};

bool Within(const Measure& m, const TargetLevel& t) {
    constexpr double kSlack = 1e-9;
    return m.played > 0 && m.low >= t.win - t.tolerance - kSlack && m.high <= t.win + t.tolerance + kSlack;
}

std::string Percent(double share) {
    return Str(std::lround(share * 100), "%");
}

std::string KnobText(const ThrowerKnobs& k) {
    ContentOverrides one;
    one.levels[1] = k;
    const std::string text = one.Text();
    return text.size() > 2 ? text.substr(2) : "-";
}

// One level's search. The brush first: a wider stamp paints more with every slide, so the win rate
// falls as the brush widens; it moves a width at a time toward the target until the target is crossed
// or the widths end. Then the strength, whose effect has no fixed sign (a stronger throw paints farther
// but lands in a hole more often): a pattern search around the best candidate so far, a factor of
// kForceStep up and down, the factor narrowed when neither side is better.
struct LevelSearch {
    TargetLevel target;
    std::vector<Candidate> tried;
    ThrowerKnobs next;
    bool done = false;
    std::string outcome;
    bool brushPhase = true;
    double step = kForceStep;

    double Distance(const Candidate& c) const { return std::fabs(c.measure.Rate() - target.win); }
    const Candidate& Best() const {
        for (auto it = tried.rbegin(); it != tried.rend(); ++it)
            if (Within(it->measure, target)) return *it;
        return *std::min_element(tried.begin(), tried.end(), [&](const Candidate& a, const Candidate& b) {
            return Distance(a) < Distance(b);
        });
    }
    bool Tried(const ThrowerKnobs& k) const {
        return std::any_of(tried.begin(), tried.end(), [&](const Candidate& c) { return c.knobs == k; });
    }

    // After the last candidate's measure: the next candidate, or done.
    void Step(int budget) {
        const Candidate& last = tried.back();
        if (Within(last.measure, target)) return Finish("within the tolerance");
        if (static_cast<int>(tried.size()) >= budget) return Finish("budget spent");
        if (brushPhase) {
            const bool tooEasy = last.measure.Rate() > target.win;
            const bool crossed =
                tried.size() > 1 && (tried[tried.size() - 2].measure.Rate() > target.win) != tooEasy;
            ThrowerKnobs k = last.knobs;
            if (!crossed && MoveBrush(k, tooEasy)) {
                next = k;
                return;
            }
            brushPhase = false;
        }
        const ThrowerKnobs& best = Best().knobs;
        for (; step >= 1.03; step = std::sqrt(step)) {
            for (const double factor : {step, 1 / step}) {
                ThrowerKnobs k = best;
                const double f =
                    std::clamp(k.force.value_or(1.0f) * factor, double(kMinForce), double(kMaxForce));
                k.force = static_cast<float>(std::round(f * 1000) / 1000);
                if (!Tried(k)) {
                    next = k;
                    return;
                }
            }
        }
        Finish("the strength cannot be set finer");
    }

    void Finish(const char* why) {
        done = true;
        outcome = why;
    }

    // A wider brush when the level is too easy, a narrower one when too hard. False at the end of the
    // widths (or for a brush that is not one of them).
    static bool MoveBrush(ThrowerKnobs& k, bool wider) {
        const auto* sizes = tuning->brushSizes.data();
        const auto* end = sizes + tuning->brushSizes.size();
        const auto* at = std::find(sizes, end, k.brush.value_or(0));
        if (at == end || (wider ? at + 1 == end : at == sizes)) return false;
        k.brush = *(wider ? at + 1 : at - 1);
        return true;
    }
};

// The knobs the level's files give its computer thrower, as the game reads them.
bool ReadLevelKnobs(const fs::path& resources, int level, ThrowerKnobs& k, std::string& error) {
    return tuning->readLevelKnobs(resources, level, k, error);
}

Measure MeasureLevel(const std::vector<RunRow>& rows, int level) {
    Measure m;
    std::vector<double> times;
    for (const RunRow& r : rows) {
        if (r.level != level) continue;
        if (r.winner != "player" && r.winner != "computer" && r.winner != "undecided") continue;
        ++m.played;
        if (r.winner == "player") ++m.wins;
        if (r.winner != "undecided") times.push_back(r.gameSeconds);
    }
    WilsonInterval(m.wins, m.played, m.low, m.high);
    m.median = Quantile(times, 0.5);
    return m;
}

// One simulate study into `out`; its rows, or false (the simulator has said why).
bool Study(const TuneOptions& o, const fs::path& out, const std::vector<int>& levels,
           const ContentOverrides& overrides, const std::string& player, float botSkill,
           std::vector<RunRow>& rows) {
    std::string list;
    for (int level : levels) list += (list.empty() ? "" : ",") + std::to_string(level);
    std::vector<std::string> args = {"simulate",
                                     "--game",
                                     std::string(tunedGame->name),
                                     "--levels",
                                     list,
                                     "--runs",
                                     Str(o.runs),
                                     "--seed",
                                     Str(o.seed),
                                     "--player",
                                     player,
                                     "--bot-skill",
                                     Str(botSkill),
                                     "--max-level-seconds",
                                     Str(o.maxLevelSeconds),
                                     "--out",
                                     out.string()};
    const auto add = [&](const char* option, const std::string& value) {
        if (value.empty()) return;
        args.push_back(option);
        args.push_back(value);
    };
    add("--override", overrides.Text());
    add("--cluster", o.cluster);
    add("--jobs", o.jobs > 0 ? Str(o.jobs) : "");
    add("--asset-dir", o.assetDir.string());
    add("--worker-executable", o.workerExecutable);
    if (o.resume) args.push_back("--resume");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    const int code = RunSimulate(static_cast<int>(argv.size()), argv.data());
    if (code != 0 && code != 1)
        return false;  // 1: some runs failed; their rows say so and count as not played
    std::string error;
    rows.clear();
    if (!ReadCsvRows(out / "results.csv", rows, error, /*header=*/true)) {
        std::fprintf(stderr, "tune: %s\n", error.c_str());
        return false;
    }
    return true;
}

// ---- the picture ---------------------------------------------------------------------------------

struct Canvas {
    int width, height;
    std::vector<uint8_t> rgba;
    Canvas(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 255) {}
    void Put(int x, int y, const uint8_t* c, float alpha = 1) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(p[i] + (c[i] - p[i]) * alpha);
    }
    void Fill(int x0, int y0, int x1, int y1, const uint8_t* c, float alpha = 1) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Put(x, y, c, alpha);
    }
    void Line(int x0, int y0, int x1, int y1, const uint8_t* c, int thick = 1) {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
        for (int i = 0; i <= steps; ++i) {
            const int x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
            Fill(x - thick / 2, y - thick / 2, x + (thick - 1) / 2, y + (thick - 1) / 2, c);
        }
    }
    // Digits and '%' in a 3x5 pixel font, `scale` pixels a font pixel.
    void Text(int x, int y, const std::string& text, const uint8_t* c, int scale = 2) {
        static const std::map<char, const char*> glyphs = {
            {'0', "111101101101111"}, {'1', "010110010010111"}, {'2', "111001111100111"},
            {'3', "111001111001111"}, {'4', "101101111001001"}, {'5', "111100111001111"},
            {'6', "111100111101111"}, {'7', "111001010010010"}, {'8', "111101111101111"},
            {'9', "111101111001111"}, {'%', "101001010100101"}};
        for (char ch : text) {
            const auto g = glyphs.find(ch);
            if (g != glyphs.end())
                for (int i = 0; i < 15; ++i)
                    if (g->second[i] == '1')
                        Fill(x + (i % 3) * scale, y + (i / 3) * scale, x + (i % 3) * scale + scale - 1,
                             y + (i / 3) * scale + scale - 1, c);
            x += 4 * scale;
        }
    }
};

struct Series {
    std::vector<Measure> byLevel;  // one per target level
    uint8_t color[3];
    int offset;   // pixels beside the level's column
    bool joined;  // drawn as a line through the points too
};

bool WriteCurve(const fs::path& file, const std::vector<TargetLevel>& target,
                const std::vector<Series>& series) {
    const int w = 900, h = 500, left = 70, right = 30, top = 30, bottom = 50;
    Canvas c(w, h);
    const uint8_t ink[3] = {40, 40, 48}, grid[3] = {225, 225, 232}, band[3] = {150, 200, 150};
    const auto X = [&](size_t i) {
        return left + static_cast<int>((i + 0.5) * (w - left - right) / std::max<size_t>(1, target.size()));
    };
    const auto Y = [&](double share) { return top + static_cast<int>((1 - share) * (h - top - bottom)); };
    for (int p = 0; p <= 100; p += 20) {
        c.Line(left, Y(p / 100.0), w - right, Y(p / 100.0), grid);
        c.Text(left - 50, Y(p / 100.0) - 5, Str(p, "%"), ink);
    }
    c.Line(left, top, left, h - bottom, ink);
    c.Line(left, h - bottom, w - right, h - bottom, ink);
    const int half = (w - left - right) / std::max<int>(1, static_cast<int>(target.size())) / 2 - 4;
    for (size_t i = 0; i < target.size(); ++i) {
        const TargetLevel& t = target[i];
        c.Fill(X(i) - half, Y(std::min(1.0, t.win + t.tolerance)), X(i) + half,
               Y(std::max(0.0, t.win - t.tolerance)), band, 0.35f);
        c.Line(X(i) - half, Y(t.win), X(i) + half, Y(t.win), band, 2);
        c.Text(X(i) - 6, h - bottom + 14, std::to_string(t.level), ink);
    }
    for (const Series& s : series) {
        for (size_t i = 0; i < s.byLevel.size() && i < target.size(); ++i) {
            const Measure& m = s.byLevel[i];
            if (m.played == 0) continue;
            const int x = X(i) + s.offset;
            c.Line(x, Y(m.low), x, Y(m.high), s.color, 2);
            c.Fill(x - 4, Y(m.Rate()) - 4, x + 4, Y(m.Rate()) + 4, s.color);
            if (s.joined && i > 0 && s.byLevel[i - 1].played > 0)
                c.Line(X(i - 1) + s.offset, Y(s.byLevel[i - 1].Rate()), x, Y(m.Rate()), s.color);
        }
    }
    return stbi_write_png(file.string().c_str(), w, h, 4, c.rgba.data(), w * 4) != 0;
}

// ---- applying ------------------------------------------------------------------------------------

// The tuned knobs as the generator's input: one line a level, in level order.
std::string TuningFileText(const ContentOverrides& all) {
    std::string text = "{\"levels\": {\n";
    size_t n = 0;
    for (const auto& [level, k] : all.levels) {
        ContentOverrides one;
        one.levels[level] = k;
        const json knobs = one.ToJson()["levels"][std::to_string(level)];
        text += Str(" \"", level, "\": ", knobs.dump(), ++n < all.levels.size() ? ",\n" : "\n");
    }
    return text + "}}\n";
}

// Merges `chosen` into scripts/level_tuning.json beside the asset folder and runs the level
// generator, which writes the level and thrower templates from it.
bool Apply(const fs::path& assetDir, const ContentOverrides& chosen, std::string& error) {
    const fs::path scripts = fs::absolute(assetDir).lexically_normal().parent_path() / "scripts";
    const fs::path tuningFile = scripts / "level_tuning.json", generator = scripts / "make_levels.py";
    std::error_code ec;
    if (!fs::is_regular_file(generator, ec)) {
        error = Str("--apply needs the level generator of the source tree, ", generator.string(),
                    " (the tuned knobs are in tuning.json; copy them into scripts/level_tuning.json there)");
        return false;
    }
    ContentOverrides all;
    if (fs::exists(tuningFile, ec) && !ContentOverrides::ReadFile(tuningFile, all, error)) return false;
    all.Merge(chosen);
    std::ofstream out(tuningFile);
    out << TuningFileText(all);
    out.close();
    if (!out) {
        error = Str("cannot write ", tuningFile.string());
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The browser's C library starts no processes (and a page has no python3 to start).
    error = "--apply runs the level generator, which the browser build cannot start (the tuned knobs are in "
            "tuning.json and scripts/level_tuning.json)";
    return false;
#else
    std::vector<std::string> args = {"python3", generator.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
        error = "cannot start python3 for the level generator";
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = Str(generator.string(), " failed (status ", status, ")");
        return false;
    }
    return true;
#endif
}

std::string ReportMarkdown(const TuneOptions& o, const TuneTarget& target,
                           const std::vector<LevelSearch>& searches,
                           const std::vector<std::pair<float, std::pair<Series, Series>>>& checks) {
    std::ostringstream md;
    md << "# Tuning to " << o.target << "\n\n"
       << "Player: " << target.player << "; " << o.runs << " runs a candidate on seeds " << o.seed << " to "
       << o.seed + static_cast<uint64_t>(o.runs) - 1 << " (the same for every candidate); up to " << o.budget
       << " candidates a level. Win rates are of the runs played, with their 95% Wilson interval; a level is "
          "done when its interval lies within the target's tolerance. Knobs: ai (the thrower template), "
          "force "
          "(its strength), brush (its stamp's width), friction (how soon its blob stops sliding).\n\n"
       << "curve.png: the green band is each level's target and tolerance; blue is before, orange after, "
          "each "
          "with its interval.\n\n"
       << "| level | target | before | before knobs | after | after knobs | median s (wanted) | candidates | "
          "outcome |\n|---|---|---|---|---|---|---|---|---|\n";
    for (const LevelSearch& s : searches) {
        const Candidate& first = s.tried.front();
        const Candidate& best = s.Best();
        const auto shown = [](const Measure& m) {
            return Str(Percent(m.Rate()), " (", Percent(m.low), "-", Percent(m.high), ")");
        };
        std::string median = Str(std::lround(best.measure.median));
        if (s.target.medianLow >= 0) {
            const bool inRange =
                best.measure.median >= s.target.medianLow && best.measure.median <= s.target.medianHigh;
            median += Str(" (", s.target.medianLow, "-", s.target.medianHigh, inRange ? ")" : ", outside)");
        }
        md << "| " << s.target.level << " | " << Percent(s.target.win) << " +- "
           << Percent(s.target.tolerance) << " | " << shown(first.measure) << " | " << KnobText(first.knobs)
           << " | " << shown(best.measure) << " | " << KnobText(best.knobs) << " | " << median << " | "
           << s.tried.size() << " | " << s.outcome << " |\n";
    }
    md << "\n## Candidates\n\n";
    for (const LevelSearch& s : searches) {
        md << "- level " << s.target.level << ":";
        for (const Candidate& c : s.tried)
            md << " " << KnobText(c.knobs) << " " << Percent(c.measure.Rate()) << " ("
               << Percent(c.measure.low) << "-" << Percent(c.measure.high) << ");";
        md << "\n";
    }
    if (!checks.empty()) {
        md << "\n## The bot, before and after (checked, not tuned against)\n\n| level |";
        for (const auto& [skill, pair] : checks)
            md << " skill " << skill << " before | skill " << skill << " after |";
        md << "\n|---|";
        for (size_t i = 0; i < checks.size(); ++i) md << "---|---|";
        md << "\n";
        for (size_t i = 0; i < searches.size(); ++i) {
            md << "| " << searches[i].target.level << " |";
            for (const auto& [skill, pair] : checks)
                md << " " << Percent(pair.first.byLevel[i].Rate()) << " | "
                   << Percent(pair.second.byLevel[i].Rate()) << " |";
            md << "\n";
        }
    }
    md << "\nThe chosen knobs are in tuning.json ("
       << (o.apply ? "applied to scripts/level_tuning.json" : "apply with --apply")
       << "); replay a study of them with `kest-paint simulate --override-file tuning.json`.\n";
    return md.str();
}

}  // namespace

bool ReadTuneTarget(const std::string& file, TuneTarget& out, std::string& error) {
    json doc;
    if (ReadJsonFile(file, doc) != JsonFileStatus::Ok) {
        error = Str("cannot read the target ", file, " as JSON");
        return false;
    }
    const auto fail = [&](const std::string& where, const std::string& what) {
        error = Str(file, ": ", where, ": ", what);
        return false;
    };
    if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array() || doc["levels"].empty())
        return fail("/",
                    "expected {\"player\": \"casual\", \"levels\": [{\"level\": 1, \"win\": 0.95, "
                    "\"tolerance\": 0.05}, ...]}");
    TuneTarget t;
    t.player = doc.value("player", "casual");
    if (t.player != "casual" && t.player != "bot") return fail("/player", "is casual or bot");
    for (size_t i = 0; i < doc["levels"].size(); ++i) {
        const json& e = doc["levels"][i];
        const std::string where = Str("/levels/", i);
        const auto number = [&](const char* key, double low, double high, double& value) {
            if (!e.contains(key) || !e[key].is_number())
                return fail(where, Str("needs \"", key, "\", a number"));
            value = e[key].get<double>();
            if (!(value >= low && value <= high))
                return fail(where + "/" + key, Str("needs a number in ", low, "..", high));
            return true;
        };
        TargetLevel l;
        double level = 0;
        if (!e.is_object() || !number("level", 1, ContentOverrides::kMaxLevel, level) ||
            !number("win", 0, 1, l.win) || !number("tolerance", 0.001, 1, l.tolerance))
            return error.empty() ? fail(where, "expected an object") : false;
        l.level = static_cast<int>(level);
        if (e.contains("median")) {
            const json& m = e["median"];
            if (!m.is_array() || m.size() != 2 || !m[0].is_number() || !m[1].is_number() || m[0] > m[1] ||
                m[0] < 0)
                return fail(where + "/median", "needs [LOW, HIGH] in game seconds");
            l.medianLow = m[0].get<double>();
            l.medianHigh = m[1].get<double>();
        }
        for (const TargetLevel& earlier : t.levels)
            if (earlier.level == l.level) return fail(where, Str("level ", l.level, " is there twice"));
        t.levels.push_back(l);
    }
    out = std::move(t);
    return true;
}

int RunTune(int argc, char** argv) {
    CLI::App app{
        "Tunes the levels' computer throwers to a target difficulty curve with the balance simulator"};
    app.name("kest-paint tune");
    TuneOptions o;
    std::vector<std::string> overrideTexts;
    fs::path overrideFile;
    std::string seedText, gameName;
    app.add_option("--game", gameName,
                   Str("The game whose levels are tuned (default ",
                       Games().empty() ? std::string() : std::string(Games().front()->name), ")"));
    app.add_option("--target", o.target, "The target curve (default: assets/balance/target.json)")
        ->check(CheckNotEmpty);
    app.add_option("--levels", o.levels,
                   "Levels to tune, such as 1-10 or 2,5 (default: every level of the target)");
    app.add_option("--runs", o.runs, "Runs of each candidate (default 100)")->check(CLI::Range(1, 1000000));
    app.add_option("--seed", seedText, "The first run's seed of every candidate (default 1)");
    app.add_option("--bot-skill", o.botSkills,
                   "Check the bot at these skills before and after (not tuned against)")
        ->check([](const std::string& text) { return CheckNumberInRange(text, 0, 1); });
    app.add_option("--jobs", o.jobs, "Local worker processes (default: the cores this process may run on)")
        ->check(CLI::Range(1, 4096));
    app.add_option("--cluster", o.cluster, "Run the studies on the Dask scheduler at tcp://HOST:PORT")
        ->excludes("--jobs");
    app.add_option("--out", o.out, "Folder for the report, the curve and the patch (default tuning)")
        ->check(CheckNotEmpty);
    app.add_flag("--apply", o.apply,
                 "Write the chosen knobs into scripts/level_tuning.json and run make_levels.py");
    app.add_flag("--resume", o.resume, "Keep what an interrupted tune of the same --out finished");
    app.add_option("--budget", o.budget, "Candidates a level at most, the start included (default 8)")
        ->check(CLI::Range(1, 100));
    app.add_option("--max-level-seconds", o.maxLevelSeconds,
                   "Game seconds after which a run is undecided (default 300)")
        ->check([](const std::string& text) { return CheckNumberInRange(text, 1, 86400); });
    app.add_option("--override", overrideTexts, "Start the search from these knobs, LEVEL:knob=value,...");
    app.add_option("--override-file", overrideFile, "The same from a JSON file")->check(CheckNotEmpty);
    app.add_option("--asset-dir", o.assetDir,
                   "Folder holding scenes/ and resources/ (default: the built-in one)")
        ->check(CheckNotEmpty);
    app.add_option("--worker-executable", o.workerExecutable)->group("");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitOk : kExitUsage;
    }
    tunedGame = gameName.empty() ? (Games().empty() ? nullptr : Games().front()) : FindGame(gameName);
    if (!tunedGame) {
        std::fprintf(stderr, "tune: --game %s: there is no such game in this build (%s)\n", gameName.c_str(),
                     GameNames().c_str());
        return kExitUsage;
    }
    tuning = tunedGame->tuning;
    if (!tuning || !tunedGame->trial || !tunedGame->readOverrides) {
        std::fprintf(stderr, "tune: the game %s has no tunable knobs\n",
                     std::string(tunedGame->name).c_str());
        return kExitUsage;
    }
    if (!seedText.empty()) {
        const auto seed = ParseWholeNumber(seedText, 0, UINT64_MAX - 1000000);
        if (!seed) {
            std::fprintf(stderr, "tune: %s\n",
                         WholeNumberMessage("--seed", seedText, 0, UINT64_MAX - 1000000).c_str());
            return kExitUsage;
        }
        o.seed = *seed;
    }
    const fs::path assets = o.assetDir.empty() ? fs::path(KEST_DEFAULT_ASSET_DIR) : o.assetDir;
    if (o.target.empty()) o.target = (assets / "balance" / "target.json").string();
    TuneTarget target;
    std::string error;
    ContentOverrides start;
    if (!ReadTuneTarget(o.target, target, error) ||
        !ContentOverrides::FromCommandLine(overrideFile, overrideTexts, o.overrides, error) ||
        !ContentOverrides::Parse(o.overrides, start, error)) {
        std::fprintf(stderr, "tune: %s\n", error.c_str());
        return kExitUsage;
    }
    std::vector<LevelSearch> searches;
    for (const TargetLevel& t : target.levels) {
        if (!o.levels.empty()) {
            // The same list syntax as simulate's, read by a study of no runs would be overkill: a
            // level is tuned when its number is in the list's ranges.
            bool listed = false;
            std::stringstream parts(o.levels);
            for (std::string part; std::getline(parts, part, ',');) {
                int a = 0, b = 0;
                const int n = std::sscanf(part.c_str(), "%d-%d", &a, &b);
                if (n == 1) b = a;
                if (n >= 1 && t.level >= a && t.level <= b) listed = true;
            }
            if (!listed) continue;
        }
        LevelSearch s;
        s.target = t;
        ThrowerKnobs k;
        if (!ReadLevelKnobs(assets / "resources", t.level, k, error)) {
            std::fprintf(stderr, "tune: level %d: %s\n", t.level, error.c_str());
            return kExitUsage;
        }
        ContentOverrides chosen;
        chosen.levels[t.level] = k;
        if (start.levels.count(t.level)) {
            ContentOverrides given;
            given.levels[t.level] = start.levels[t.level];
            chosen.Merge(given);
        }
        s.next = chosen.levels[t.level];
        searches.push_back(s);
    }
    if (searches.empty()) {
        std::fprintf(stderr, "tune: --levels %s names no level of the target %s\n", o.levels.c_str(),
                     o.target.c_str());
        return kExitUsage;
    }
    std::error_code ec;
    fs::create_directories(o.out / "studies", ec);
    if (ec) {
        std::fprintf(stderr, "tune: cannot make %s: %s\n", o.out.string().c_str(), ec.message().c_str());
        return kExitUsage;
    }

    // Rounds: every level still searching plays its next candidate, all in one study.
    for (int round = 1;; ++round) {
        std::vector<int> levels;
        ContentOverrides candidates;
        for (const LevelSearch& s : searches)
            if (!s.done) {
                levels.push_back(s.target.level);
                candidates.levels[s.target.level] = s.next;
            }
        if (levels.empty()) break;
        std::fprintf(stderr, "tune: round %d: %zu level(s): %s\n", round, levels.size(),
                     candidates.Text().c_str());
        std::vector<RunRow> rows;
        if (!Study(o, o.out / "studies" / Str("round-", round), levels, candidates, target.player, 0.5f,
                   rows)) {
            std::fprintf(stderr, "tune: the study of round %d did not finish; `--resume` goes on from it\n",
                         round);
            return kExitFailed;
        }
        for (LevelSearch& s : searches) {
            if (s.done) continue;
            s.tried.push_back({s.next, MeasureLevel(rows, s.target.level)});
            s.Step(o.budget);
        }
    }

    Series before{{}, {60, 110, 220}, -7, true}, after{{}, {240, 130, 30}, 7, true};
    ContentOverrides chosen, initial;
    for (const LevelSearch& s : searches) {
        before.byLevel.push_back(s.tried.front().measure);
        after.byLevel.push_back(s.Best().measure);
        chosen.levels[s.target.level] = s.Best().knobs;
        initial.levels[s.target.level] = s.tried.front().knobs;
    }
    // The bot's checks: before and after on the same seeds.
    std::vector<std::pair<float, std::pair<Series, Series>>> checks;
    std::vector<int> allLevels;
    for (const LevelSearch& s : searches) allLevels.push_back(s.target.level);
    for (float skill : o.botSkills) {
        Series b{{}, {120, 160, 230}, -3, false}, a{{}, {250, 180, 110}, 3, false};
        for (auto [series, knobs, name] :
             {std::tuple{&b, &initial, "before"}, std::tuple{&a, &chosen, "after"}}) {
            std::vector<RunRow> rows;
            if (!Study(o, o.out / "studies" / Str("bot-", skill, "-", name), allLevels, *knobs, "bot", skill,
                       rows))
                return kExitFailed;
            for (int level : allLevels) series->byLevel.push_back(MeasureLevel(rows, level));
        }
        checks.push_back({skill, {b, a}});
    }

    json patch = chosen.ToJson();
    for (const LevelSearch& s : searches) {
        json& entry = patch["levels"][std::to_string(s.target.level)];
        const Measure& m = s.Best().measure;
        entry["_target"] = s.target.win;
        entry["_measured"] = {m.Rate(), m.low, m.high};
        entry["_outcome"] = s.outcome;
    }
    std::ofstream(o.out / "tuning.json") << patch.dump(1) << "\n";
    std::vector<TargetLevel> tuned;
    for (const LevelSearch& s : searches) tuned.push_back(s.target);
    if (!WriteCurve(o.out / "curve.png", tuned, {before, after})) {
        std::fprintf(stderr, "tune: cannot write %s\n", (o.out / "curve.png").string().c_str());
        return kExitFailed;
    }
    std::ofstream report(o.out / "report.md");
    report << ReportMarkdown(o, target, searches, checks);
    report.close();
    if (o.apply && !Apply(assets, chosen, error)) {
        std::fprintf(stderr, "tune: %s\n", error.c_str());
        return kExitFailed;
    }
    std::printf("%s\n", (o.out / "report.md").string().c_str());
    const bool allWithin = std::all_of(searches.begin(), searches.end(), [](const LevelSearch& s) {
        return Within(s.Best().measure, s.target);
    });
    return allWithin ? kExitOk : kExitFailed;
}

}  // namespace kest
