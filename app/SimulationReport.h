// SimulationReport: the rows of the balance simulator and what is made from them: results.csv (read
// and written), summary.md and one picture per level. Used by the simulator's coordinator and by
// `simulate merge`, which reads rows back from several folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/core/Math.h"

namespace kest {

// One run of one level.
struct RunRow {
    int level = 0;
    uint64_t seed = 0;
    std::string player;  // "bot" or "idle"
    // "player", "computer", "undecided"; or how a worker failed: "crashed", "hung", "error".
    std::string winner;
    double gameSeconds = 0;
    float playerFill = 0, aiFill = 0;
    int playerThrows = 0;
    int playerFalls = 0, aiFalls = 0;
    Color playerColor{}, aiColor{};
    std::string note;
};

// A row with the folder whose runs/ holds its picture.
struct SourcedRow {
    RunRow row;
    std::filesystem::path dir;
};

extern const char* const kCsvHeader;
std::string CsvRow(const RunRow& row);
// Reads rows (after the header line when `header`); false with `error` naming the file and line.
bool ReadCsvRows(const std::filesystem::path& file, std::vector<RunRow>& rows, std::string& error, bool header);

// Statistics of the summary. The Wilson score interval of `wins` in `n` at 95%; [0, 1] when n is 0.
void WilsonInterval(int wins, int n, double& low, double& high);
// The q-quantile (0..1) of the values by linear interpolation between closest ranks; 0 for none.
double Quantile(std::vector<double> values, double q);

// Writes results.csv, summary.md and level-N.png into `out` (the pictures from each row's own
// runs/ folder). False with `error` when a file cannot be written.
bool WriteReport(const std::filesystem::path& out, const std::vector<SourcedRow>& rows, std::string& error);

// The summary's text (what summary.md holds).
std::string SummaryMarkdown(const std::vector<SourcedRow>& rows);

}  // namespace kest
