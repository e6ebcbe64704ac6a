// SimulationReport: the rows of the balance simulator and what is made from them: results.csv (read
// and written), summary.md and, for a game that gives an end picture, one picture per level. The
// columns between game_seconds and note, the outcome's words and the summary's figures are the game's
// (its GameTrial in the game table). Used by the simulator's coordinator and by `simulate merge`, which
// reads rows back from several folders (the header names the game).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "games/GameTable.h"

namespace kest {

// One run of one level.
struct RunRow {
    int level = 0;
    uint64_t seed = 0;
    std::string player;  // "bot", "idle", or a game's own stand-in such as "casual"
    // The game's word for a win or a loss, "undecided"; or how a worker failed: "crashed", "hung", "error".
    std::string winner;
    double gameSeconds = 0;
    std::vector<std::string> values;  // the game's columns as results.csv holds them; missing: blank
    std::string note;
};

// A row with the folder whose runs/ holds its picture.
struct SourcedRow {
    RunRow row;
    std::filesystem::path dir;
};

// "level,seed,player,winner,game_seconds,<the game's columns>,note"
std::string CsvHeader(const GameTrial& trial);
std::string CsvRow(const RunRow& row, const GameTrial& trial);
// The game of the table whose results have this header line, or none.
const GameEntry* GameOfCsvHeader(const std::string& header);
// Reads rows, checked against the game's columns; false with `error` naming the file and line. With
// `header`, the first line must be the header of a game of the table (of *game when that is set) and
// *game, when given, is set to it; without, the rows are *game's (the table's first when none).
bool ReadCsvRows(const std::filesystem::path& file, std::vector<RunRow>& rows, std::string& error,
                 bool header, const GameEntry** game = nullptr);

// Statistics of the summary. The Wilson score interval of `wins` in `n` at 95%; [0, 1] when n is 0.
void WilsonInterval(int wins, int n, double& low, double& high);
// The q-quantile (0..1) of the values by linear interpolation between closest ranks; 0 for none.
double Quantile(std::vector<double> values, double q);

// Writes results.csv, summary.md and, for a game with pictures, level-N.png into `out` (the pictures
// from each row's own runs/ folder). False with `error` when a file cannot be written.
bool WriteReport(const std::filesystem::path& out, const std::vector<SourcedRow>& rows,
                 const GameTrial& trial, std::string& error);

// The summary's text (what summary.md holds).
std::string SummaryMarkdown(const std::vector<SourcedRow>& rows, const GameTrial& trial);

}  // namespace kest
