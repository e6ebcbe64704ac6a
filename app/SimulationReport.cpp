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
#include "runtime/render/Texture.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

std::string Hex(const Color& c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", ChannelToByte(c.r), ChannelToByte(c.g), ChannelToByte(c.b));
    return text;
}

bool ParseHex(const std::string& text, Color& c) {
    unsigned r = 0, g = 0, b = 0;
    if (text.size() != 7 || std::sscanf(text.c_str(), "#%02x%02x%02x", &r, &g, &b) != 3) return false;
    c = {ByteToChannel(static_cast<uint8_t>(r)), ByteToChannel(static_cast<uint8_t>(g)),
         ByteToChannel(static_cast<uint8_t>(b)), 1};
    return true;
}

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
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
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

template <typename T>
bool Number(const std::string& text, T& out) {
    std::istringstream s(text);
    char extra = 0;
    return (s >> out) && !(s >> extra);
}

bool ParseRow(const std::string& line, RunRow& r) {
    const std::vector<std::string> f = SplitCsv(line);
    if (f.size() != 13) return false;
    r.player = f[2];
    r.winner = f[3];
    r.note = f[12];
    return Number(f[0], r.level) && r.level >= 1 && Number(f[1], r.seed) && Number(f[4], r.gameSeconds) &&
           Number(f[5], r.playerFill) && Number(f[6], r.aiFill) && Number(f[7], r.playerThrows) &&
           Number(f[8], r.playerFalls) && Number(f[9], r.aiFalls) && ParseHex(f[10], r.playerColor) &&
           ParseHex(f[11], r.aiColor);
}

bool Decided(const RunRow& r) { return r.winner == "player" || r.winner == "computer"; }
bool Played(const RunRow& r) { return Decided(r) || r.winner == "undecided"; }

// ---- pictures ------------------------------------------------------------------------------------

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

bool LoadPicture(const fs::path& file, Picture& p) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data) return false;
    p.width = w;
    p.height = h;
    p.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

float Distance(const uint8_t* px, const Color& c) {
    const float dr = ByteToChannel(px[0]) - c.r, dg = ByteToChannel(px[1]) - c.g, db = ByteToChannel(px[2]) - c.b;
    return dr * dr + dg * dg + db * db;
}

constexpr uint8_t kBackground = 32;  // the dark floor under the paint and under never-painted pixels
constexpr int kGap = 8;

void PutPixel(std::vector<uint8_t>& out, int outWidth, int x, int y, float r, float g, float b) {
    uint8_t* p = out.data() + (static_cast<size_t>(y) * static_cast<size_t>(outWidth) + static_cast<size_t>(x)) * 4;
    p[0] = ChannelToByte(r), p[1] = ChannelToByte(g), p[2] = ChannelToByte(b), p[3] = 255;
}

// Left: the median run's drawing texture over a dark floor. Right: each pixel's share of runs that
// ended with it the player's, from the computer's colour (0) to the player's (1); never painted: dark.
bool WriteLevelPicture(const fs::path& file, const std::vector<const SourcedRow*>& runs, std::string& error) {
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
    const Color playerColor = withPicture[0]->row.playerColor, aiColor = withPicture[0]->row.aiColor;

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

const char* const kCsvHeader =
    "level,seed,player,winner,game_seconds,player_fill,ai_fill,player_throws,player_falls,ai_falls,"
    "player_colour,ai_colour,note";

std::string CsvRow(const RunRow& r) {
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "%.2f,%.4f,%.4f,%d,%d,%d", r.gameSeconds, r.playerFill, r.aiFill,
                  r.playerThrows, r.playerFalls, r.aiFalls);
    return Str(r.level, ",", r.seed, ",", r.player, ",", r.winner, ",", numbers, ",", Hex(r.playerColor), ",",
               Hex(r.aiColor), ",", Quoted(r.note));
}

bool ReadCsvRows(const fs::path& file, std::vector<RunRow>& rows, std::string& error, bool header) {
    std::ifstream in(file);
    if (!in) {
        error = Str("cannot read ", file.string());
        return false;
    }
    std::string line;
    int number = 0;
    if (header) {
        ++number;
        if (!std::getline(in, line) || line != kCsvHeader) {
            error = Str(file.string(), ":1: not a results file of kest-paint simulate (its header differs)");
            return false;
        }
    }
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        RunRow r;
        if (!ParseRow(line, r)) {
            error = Str(file.string(), ":", number, ": a row that does not read as a simulated run");
            return false;
        }
        rows.push_back(r);
    }
    return true;
}

void WilsonInterval(int wins, int n, double& low, double& high) {
    if (n <= 0) {
        low = 0, high = 1;
        return;
    }
    const double z = 1.959964, p = static_cast<double>(wins) / n, z2 = z * z / n;
    const double centre = (p + z2 / 2) / (1 + z2);
    const double half = z / (1 + z2) * std::sqrt(p * (1 - p) / n + z2 / (4 * n));
    low = std::max(0.0, centre - half);
    high = std::min(1.0, centre + half);
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(at));
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

namespace {
using RowsByPlayer = std::map<std::string, std::map<int, std::vector<const RunRow*>>>;

// With more than one player kind: each level's win rate and median time for every kind, one row per
// level, so the players compare at a glance.
std::string SideBySide(const RowsByPlayer& byPlayer) {
    std::map<int, std::map<std::string, std::string>> cells;
    for (const auto& [player, levels] : byPlayer)
        for (const auto& [level, runs] : levels) {
            int wins = 0, played = 0;
            std::vector<double> times;
            for (const RunRow* r : runs) {
                wins += r->winner == "player";
                played += Played(*r);
                if (Decided(*r)) times.push_back(r->gameSeconds);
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

std::string SummaryMarkdown(const std::vector<SourcedRow>& rows) {
    RowsByPlayer byPlayer;
    for (const SourcedRow& r : rows) byPlayer[r.row.player][r.row.level].push_back(&r.row);
    std::ostringstream md;
    md << "# Balance simulation\n\n" << rows.size() << " runs. Win rate: the player's wins among runs that were "
       << "played (decided or undecided at the cap), with its 95% Wilson interval. Times are game seconds "
       << "from the start of play to the decision, over decided runs. Falls per minute of play, both sides.\n";
    if (byPlayer.size() > 1) md << SideBySide(byPlayer);
    for (const auto& [player, levels] : byPlayer) {
        md << "\n## Player: " << player << "\n\n"
           << "| level | runs | player wins | computer wins | undecided | failed | win rate | 95% interval "
           << "| median s | p90 s | player falls/min | computer falls/min | player throws/min |\n"
           << "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
        for (const auto& [level, runs] : levels) {
            int wins = 0, losses = 0, undecided = 0, failed = 0, playerFalls = 0, aiFalls = 0, throws = 0;
            double minutes = 0;
            std::vector<double> times;
            for (const RunRow* r : runs) {
                wins += r->winner == "player";
                losses += r->winner == "computer";
                undecided += r->winner == "undecided";
                failed += !Played(*r);
                if (Decided(*r)) times.push_back(r->gameSeconds);
                if (Played(*r)) {
                    minutes += r->gameSeconds / 60.0;
                    playerFalls += r->playerFalls;
                    aiFalls += r->aiFalls;
                    throws += r->playerThrows;
                }
            }
            const int played = wins + losses + undecided;
            double low = 0, high = 1;
            WilsonInterval(wins, played, low, high);
            char line[400];
            const auto perMinute = [&](int count) { return minutes > 0 ? count / minutes : 0.0; };
            std::snprintf(line, sizeof line,
                          "| %d | %zu | %d | %d | %d | %d | %.0f%% | %.0f-%.0f%% | %s | %s | %.2f | %.2f | %.1f |\n",
                          level, runs.size(), wins, losses, undecided, failed,
                          played > 0 ? 100.0 * wins / played : 0.0, 100 * low, 100 * high,
                          times.empty() ? "-" : Str(std::lround(Quantile(times, 0.5) * 10) / 10.0).c_str(),
                          times.empty() ? "-" : Str(std::lround(Quantile(times, 0.9) * 10) / 10.0).c_str(),
                          perMinute(playerFalls), perMinute(aiFalls), perMinute(throws));
            md << line;
        }
    }
    return md.str();
}

bool WriteReport(const fs::path& out, const std::vector<SourcedRow>& rows, std::string& error) {
    {
        std::ofstream csv(out / "results.csv");
        csv << kCsvHeader << "\n";
        for (const SourcedRow& r : rows) csv << CsvRow(r.row) << "\n";
        if (!csv) {
            error = Str("cannot write ", (out / "results.csv").string());
            return false;
        }
    }
    {
        std::ofstream md(out / "summary.md");
        md << SummaryMarkdown(rows);
        if (!md) {
            error = Str("cannot write ", (out / "summary.md").string());
            return false;
        }
    }
    std::map<std::pair<std::string, int>, std::vector<const SourcedRow*>> byLevel;
    for (const SourcedRow& r : rows)
        if (Played(r.row)) byLevel[{r.row.player, r.row.level}].push_back(&r);
    for (const auto& [key, runs] : byLevel) {
        const std::string name = key.first == "bot" ? Str("level-", key.second, ".png")
                                                    : Str("level-", key.second, "-", key.first, ".png");
        if (!WriteLevelPicture(out / name, runs, error)) return false;
    }
    return true;
}

}  // namespace kest
