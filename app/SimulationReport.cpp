#include "app/SimulationReport.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "runtime/core/Log.h"
#include "runtime/core/Math.h"
#include "runtime/render/Texture.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

// Inverse of Hex. The length test rejects longer or shorter text that sscanf alone would accept,
// and c stays untouched on failure. Alpha is not part of the text, so it comes back as 1.
bool ParseHex(const std::string& text, Color& c) {
    unsigned r = 0, g = 0, b = 0;
    if (text.size() != 7 || std::sscanf(text.c_str(), "#%02x%02x%02x", &r, &g, &b) != 3) return false;
    c = {ByteToChannel(static_cast<uint8_t>(r)), ByteToChannel(static_cast<uint8_t>(g)),
         ByteToChannel(static_cast<uint8_t>(b)), 1};
    return true;
}

// Makes free text fit one CSV field: a quote inside is doubled, as SplitCsv expects, and a line
// break becomes a space because ReadCsvRows takes one row per line.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c == '\n' ? ' ' : c;
    }
    return out + "\"";
}

// Splits one CSV line; quoted fields may hold commas and doubled quotes.
std::vector<std::string> SplitCsv(const std::string& line) {
    // Starts with one empty field, so an empty line gives one field and a trailing comma gives an
    // empty last one. For example a,"b,""c""" splits into a and b,"c".
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // This pair must be tested before the single quote below, or the first half of a
            // doubled quote would end the field. The extra ++i steps over the second half.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// Reads the whole text as one value: 12 passes, while an empty field or 12x fails. Blanks after
// the number are accepted, because reading extra skips white space.
template <typename T>
bool Number(const std::string& text, T& out) {
    std::istringstream s(text);
    char extra = 0;
    return (s >> out) && !(s >> extra);
}

bool ValueReads(const std::string& text, GameTrialColumn::Kind kind) {
    long long count = 0;
    double number = 0;
    Color colour{};
    switch (kind) {
        case GameTrialColumn::Kind::Count:
            return Number(text, count);
        case GameTrialColumn::Kind::Number:
            return Number(text, number);
        case GameTrialColumn::Kind::Colour:
            return ParseHex(text, colour);
    }
    return false;
}

bool ParseRow(const std::string& line, RunRow& r, const GameTrial& trial) {
    const std::vector<std::string> f = SplitCsv(line);
    const size_t columns = trial.columns.size();
    if (f.size() != 6 + columns) return false;
    r.player = f[2];
    r.winner = f[3];
    r.values.assign(f.begin() + 5, f.begin() + 5 + static_cast<std::ptrdiff_t>(columns));
    r.note = f.back();
    for (size_t k = 0; k < columns; ++k)
        if (!ValueReads(r.values[k], trial.columns[k].kind)) return false;
    return Number(f[0], r.level) && r.level >= 1 && Number(f[1], r.seed) && Number(f[4], r.gameSeconds);
}

bool Decided(const RunRow& r, const GameTrial& t) {
    return r.winner == t.wonAs || r.winner == t.lostAs;
}
bool Played(const RunRow& r, const GameTrial& t) {
    return Decided(r, t) || r.winner == "undecided";
}

// The row's value of the game's column `name`, or none when the game has no such column.
const std::string* ValueOf(const RunRow& r, const GameTrial& t, std::string_view name) {
    for (size_t k = 0; k < t.columns.size() && k < r.values.size(); ++k)
        if (t.columns[k].name == name) return &r.values[k];
    return nullptr;
}

double NumberOf(const RunRow& r, const GameTrial& t, std::string_view name) {
    const std::string* text = ValueOf(r, t, name);
    return text ? std::strtod(text->c_str(), nullptr) : 0;
}

Color ColourOf(const RunRow& r, const GameTrial& t, std::string_view name) {
    Color c{};
    if (const std::string* text = ValueOf(r, t, name)) ParseHex(*text, c);
    return c;
}

// ---- pictures ------------------------------------------------------------------------------------

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

bool LoadPicture(const fs::path& file, Picture& p) {
    int w = 0, h = 0, channels = 0;
    // The last argument makes stb deliver four channels whatever the file holds, which is why the
    // size below is w * h * 4 and does not use channels.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data) return false;
    p.width = w;
    p.height = h;
    // The pixels are copied into the vector so that stb's buffer can be released here and Picture
    // owns its own memory.
    p.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

// Squared distance in colour, without the root: it serves to compare which of two colours is
// nearer, and the order is the same. Alpha is ignored.
float Distance(const uint8_t* px, const Color& c) {
    const float dr = ByteToChannel(px[0]) - c.r, dg = ByteToChannel(px[1]) - c.g, db = ByteToChannel(px[2]) - c.b;
    return dr * dr + dg * dg + db * db;
}

constexpr uint8_t kBackground = 32;  // the dark floor under the paint and under never-painted pixels
constexpr int kGap = 8;

// Writes one opaque pixel. There is no bounds check, so x must be below outWidth and y below the
// height that out was sized for.
void PutPixel(std::vector<uint8_t>& out, int outWidth, int x, int y, float r, float g, float b) {
    uint8_t* p = out.data() + (static_cast<size_t>(y) * static_cast<size_t>(outWidth) + static_cast<size_t>(x)) * 4;
    p[0] = ChannelToByte(r), p[1] = ChannelToByte(g), p[2] = ChannelToByte(b), p[3] = 255;
}

// Left: the median run's drawing texture over a dark floor. Right: each pixel's share of runs that
// ended with it the player's, from the computer's colour (0) to the player's (1); never painted: dark.
bool WriteLevelPicture(const fs::path& file, const std::vector<const SourcedRow*>& runs,
                       const GameTrial& trial, std::string& error) {
    std::vector<Picture> pictures;
    std::vector<const SourcedRow*> withPicture;
    for (const SourcedRow* r : runs) {
        Picture p;
        const fs::path png = r->dir / "runs" / (Str("level-", r->row.level, "-", r->row.player, "-seed-", r->row.seed) + ".png");
        if (!LoadPicture(png, p)) continue;
        if (!pictures.empty() && (p.width != pictures[0].width || p.height != pictures[0].height)) continue;
        pictures.push_back(std::move(p));
        withPicture.push_back(r);
    }
    if (pictures.empty()) return true;  // nothing to draw (every run failed): no picture, not an error
    const int W = pictures[0].width, H = pictures[0].height;
    const Color playerColor = ColourOf(withPicture[0]->row, trial, trial.playerColour);
    const Color aiColor = ColourOf(withPicture[0]->row, trial, trial.opponentColour);

    // The median run by time to decision.
    std::vector<size_t> order(pictures.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return withPicture[a]->row.gameSeconds < withPicture[b]->row.gameSeconds;
    });
    const Picture& median = pictures[order[order.size() / 2]];

    const int outWidth = 2 * W + kGap;
    std::vector<uint8_t> out(static_cast<size_t>(outWidth) * static_cast<size_t>(H) * 4, 255);
    const float floor = ByteToChannel(kBackground);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8_t* m = median.rgba.data() + (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
            const float a = ByteToChannel(m[3]);
            PutPixel(out, outWidth, x, y, floor + (ByteToChannel(m[0]) - floor) * a,
                     floor + (ByteToChannel(m[1]) - floor) * a, floor + (ByteToChannel(m[2]) - floor) * a);
            int player = 0, painted = 0;
            for (const Picture& p : pictures) {
                const uint8_t* px = p.rgba.data() + (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
                if (px[3] == 0) continue;
                ++painted;
                player += Distance(px, playerColor) < Distance(px, aiColor);
            }
            if (painted == 0) {
                PutPixel(out, outWidth, W + kGap + x, y, floor, floor, floor);
                continue;
            }
            const float s = static_cast<float>(player) / static_cast<float>(pictures.size());
            PutPixel(out, outWidth, W + kGap + x, y, aiColor.r + (playerColor.r - aiColor.r) * s,
                     aiColor.g + (playerColor.g - aiColor.g) * s, aiColor.b + (playerColor.b - aiColor.b) * s);
        }
    if (!stbi_write_png(file.string().c_str(), outWidth, H, 4, out.data(), outWidth * 4)) {
        error = Str("cannot write ", file.string());
        return false;
    }
    return true;
}

}  // namespace

std::string CsvHeader(const GameTrial& trial) {
    std::string header = Str("level,seed,player,", trial.outcomeColumn, ",game_seconds,");
    for (const GameTrialColumn& c : trial.columns) header += Str(c.name, ",");
    return header + "note";
}

std::string CsvRow(const RunRow& r, const GameTrial& trial) {
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%.2f", r.gameSeconds);
    std::string row = Str(r.level, ",", r.seed, ",", r.player, ",", r.winner, ",", seconds, ",");
    for (size_t k = 0; k < trial.columns.size(); ++k)
        row += Str(k < r.values.size() ? std::string_view(r.values[k]) : trial.columns[k].blank, ",");
    return row + Quoted(r.note);
}

const GameEntry* GameOfCsvHeader(const std::string& header) {
    for (const GameEntry* game : Games())
        if (game->trial && CsvHeader(*game->trial) == header) return game;
    return nullptr;
}

bool ReadCsvRows(const fs::path& file, std::vector<RunRow>& rows, std::string& error, bool header,
                 const GameEntry** game) {
    std::ifstream in(file);
    if (!in) {
        error = Str("cannot read ", file.string());
        return false;
    }
    const GameEntry* of = game && *game ? *game : nullptr;
    std::string line;
    int number = 0;
    if (header) {
        ++number;
        const GameEntry* named = std::getline(in, line) ? GameOfCsvHeader(line) : nullptr;
        if (!named || (of && named != of)) {
            error = Str(file.string(), ":1: not a results file of kest-paint simulate",
                        of ? Str(" for the game ", of->name) : std::string(), " (its header differs)");
            return false;
        }
        of = named;
    } else if (!of) {
        of = Games().empty() ? nullptr : Games().front();
    }
    if (!of || !of->trial) {
        error = Str(file.string(), ": no game of this build reads these rows");
        return false;
    }
    if (game) *game = of;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        RunRow r;
        if (!ParseRow(line, r, *of->trial)) {
            error = Str(file.string(), ":", number, ": a row that does not read as a simulated run");
            return false;
        }
        rows.push_back(r);
    }
    return true;
}

// Unlike a plain p plus or minus an error, this interval keeps a width when p is 0 or 1. For 10
// wins in 20, z2 is about 0.19, the centre 0.5 and half about 0.20, giving 0.30 to 0.70; for 0
// wins in 20 it runs from 0 to about 0.16.
void WilsonInterval(int wins, int n, double& low, double& high) {
    if (n <= 0) {
        low = 0, high = 1;
        return;
    }
    // z2 is z squared already divided by n, which is why n appears less often in the two formulas
    // below.
    const double z = 1.959964, p = static_cast<double>(wins) / n, z2 = z * z / n;
    const double centre = (p + z2 / 2) / (1 + z2);
    const double half = z / (1 + z2) * std::sqrt(p * (1 - p) / n + z2 / (4 * n));
    low = std::max(0.0, centre - half);
    high = std::min(1.0, centre + half);
}

// Takes the values by copy, since it sorts them. For 10, 20, 30, 40 and q = 0.9 the position is
// 0.9 * 3 = 2.7, so the result is 30 + 10 * 0.7 = 37.
double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(at));
    // At q = 1 below is already the last index; the limit keeps above inside the vector.
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

namespace {
using RowsByPlayer = std::map<std::string, std::map<int, std::vector<const RunRow*>>>;

// With more than one player kind: each level's win rate and median time for every kind, one row per
// level, so the players compare at a glance.
std::string SideBySide(const RowsByPlayer& byPlayer, const GameTrial& trial) {
    std::map<int, std::map<std::string, std::string>> cells;
    for (const auto& [player, levels] : byPlayer)
        for (const auto& [level, runs] : levels) {
            int wins = 0, played = 0;
            std::vector<double> times;
            for (const RunRow* r : runs) {
                wins += r->winner == trial.wonAs;
                played += Played(*r, trial);
                if (Decided(*r, trial)) times.push_back(r->gameSeconds);
            }
            cells[level][player] =
                Str(played > 0 ? std::lround(100.0 * wins / played) : 0, "% (",
                    times.empty() ? std::string("-") : Str(std::lround(Quantile(times, 0.5)), " s"), ")");
        }
    std::ostringstream md;
    md << "\n## Side by side: win rate (median time to decision)\n\n| level |";
    for (const auto& entry : byPlayer) md << " " << entry.first << " |";
    md << "\n|---|";
    for (size_t i = 0; i < byPlayer.size(); ++i) md << "---|";
    md << "\n";
    for (const auto& [level, byKind] : cells) {
        md << "| " << level << " |";
        for (const auto& entry : byPlayer) {
            const auto it = byKind.find(entry.first);
            md << " " << (it == byKind.end() ? std::string("-") : it->second) << " |";
        }
        md << "\n";
    }
    return md.str();
}
}  // namespace

std::string SummaryMarkdown(const std::vector<SourcedRow>& rows, const GameTrial& trial) {
    RowsByPlayer byPlayer;
    for (const SourcedRow& r : rows) byPlayer[r.row.player][r.row.level].push_back(&r.row);
    std::ostringstream md;
    md << "# Balance simulation\n\n"
       << rows.size() << " runs. Win rate: the player's wins among runs that were "
       << "played (decided or undecided at the cap), with its 95% Wilson interval. Times are game seconds "
       << "from the start of play to the decision, over decided runs.";
    if (!trial.summaryNote.empty()) md << " " << trial.summaryNote;
    md << "\n";
    if (byPlayer.size() > 1) md << SideBySide(byPlayer, trial);
    for (const auto& [player, levels] : byPlayer) {
        md << "\n## Player: " << player << "\n\n"
           << "| level | runs | " << trial.wonHeading << " | " << trial.lostHeading
           << " | undecided | failed | win rate | 95% interval | median s | p90 s |";
        for (const GameTrialFigure& f : trial.figures) md << " " << f.heading << " |";
        md << "\n|---|---|---|---|---|---|---|---|---|---|";
        for (size_t k = 0; k < trial.figures.size(); ++k) md << "---|";
        md << "\n";
        for (const auto& [level, runs] : levels) {
            int wins = 0, losses = 0, undecided = 0, failed = 0;
            double minutes = 0;
            std::vector<double> times, sums(trial.figures.size(), 0.0);
            for (const RunRow* r : runs) {
                wins += r->winner == trial.wonAs;
                losses += r->winner == trial.lostAs;
                undecided += r->winner == "undecided";
                failed += !Played(*r, trial);
                if (Decided(*r, trial)) times.push_back(r->gameSeconds);
                if (Played(*r, trial)) {
                    minutes += r->gameSeconds / 60.0;
                    for (size_t k = 0; k < trial.figures.size(); ++k)
                        sums[k] += NumberOf(*r, trial, trial.figures[k].column);
                }
            }
            const int played = wins + losses + undecided;
            double low = 0, high = 1;
            WilsonInterval(wins, played, low, high);
            char line[400];
            std::snprintf(line, sizeof line,
                          "| %d | %zu | %d | %d | %d | %d | %.0f%% | %.0f-%.0f%% | %s | %s |", level,
                          runs.size(), wins, losses, undecided, failed,
                          played > 0 ? 100.0 * wins / played : 0.0, 100 * low, 100 * high,
                          times.empty() ? "-" : Str(std::lround(Quantile(times, 0.5) * 10) / 10.0).c_str(),
                          times.empty() ? "-" : Str(std::lround(Quantile(times, 0.9) * 10) / 10.0).c_str());
            md << line;
            for (size_t k = 0; k < trial.figures.size(); ++k) {
                const GameTrialFigure& f = trial.figures[k];
                const double value = f.of == GameTrialFigure::Of::PerMinute
                                         ? (minutes > 0 ? sums[k] / minutes : 0.0)
                                     : played > 0 ? sums[k] / played
                                                  : 0.0;
                std::snprintf(line, sizeof line, " %.*f |", f.decimals, value);
                md << line;
            }
            md << "\n";
        }
    }
    return md.str();
}

bool WriteReport(const fs::path& out, const std::vector<SourcedRow>& rows, const GameTrial& trial,
                 std::string& error) {
    {
        std::ofstream csv(out / "results.csv");
        csv << CsvHeader(trial) << "\n";
        for (const SourcedRow& r : rows) csv << CsvRow(r.row, trial) << "\n";
        if (!csv) {
            error = Str("cannot write ", (out / "results.csv").string());
            return false;
        }
    }
    {
        std::ofstream md(out / "summary.md");
        md << SummaryMarkdown(rows, trial);
        if (!md) {
            error = Str("cannot write ", (out / "summary.md").string());
            return false;
        }
    }
    if (trial.playerColour.empty()) return true;  // the game gives no end picture
    std::map<std::pair<std::string, int>, std::vector<const SourcedRow*>> byLevel;
    for (const SourcedRow& r : rows)
        if (Played(r.row, trial)) byLevel[{r.row.player, r.row.level}].push_back(&r);
    for (const auto& [key, runs] : byLevel) {
        const std::string name = key.first == "bot" ? Str("level-", key.second, ".png")
                                                    : Str("level-", key.second, "-", key.first, ".png");
        if (!WriteLevelPicture(out / name, runs, trial, error)) return false;
    }
    return true;
}

}  // namespace kest
