// The balance simulator: its statistics, its results file, a small real run in worker processes of
// the built game (merged back from two shards, and reused workers against a process per run), merges
// refused for studies of other settings, and workers that crash or hang.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/SimulationReport.h"
#include "app/Simulator.h"
#include "games/GameTable.h"

using namespace kest;

namespace {

const GameTrial& PaintTrial() {
    return *FindGame("paint")->trial;
}

// Calls the simulator's entry point in this process the way main would, with "simulate" as the
// first argument, and returns its exit code.
int Simulate(std::vector<std::string> args) {
    args.insert(args.begin(), "simulate");
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which stay in place for the whole call. The
    // insertion above has to come first, since it would move the strings and leave earlier
    // pointers dangling.
    for (std::string& a : args) argv.push_back(a.data());
    return RunSimulate(static_cast<int>(argv.size()), argv.data());
}

// Reads a file as lines without their line ends. A final newline adds no empty line, so the size
// is the header plus the rows; a file that cannot be opened gives an empty list.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Checks the interval for a win rate and the quantile against known values, including the empty
// inputs: no runs give the widest interval, 0 to 1, and no values give a quantile of 0.
TEST(SimulationReport, WilsonIntervalAndQuantiles) {
    struct Case {
        int wins, n;
        double low, high;
    };
    // At 0 wins of 10 the upper end is z²/(n + z²) with z = 1.96, so 3.84 / 13.84 = 0.2775; 10 of
    // 10 mirrors it with 0.7225 as the lower end.
    for (const Case& c : {Case{0, 0, 0, 1}, Case{0, 10, 0, 0.2775}, Case{10, 10, 0.7225, 1},
                          Case{45, 50, 0.7864, 0.9565}, Case{25, 50, 0.3664, 0.6336}}) {
        // Starting at -1, outside the valid range, shows up a case in which the function leaves an
        // output unset.
        double low = -1, high = -1;
        WilsonInterval(c.wins, c.n, low, high);
        EXPECT_NEAR(low, c.low, 1e-3) << c.wins << "/" << c.n;
        EXPECT_NEAR(high, c.high, 1e-3) << c.wins << "/" << c.n;
    }
    EXPECT_DOUBLE_EQ(Quantile({}, 0.5), 0);
    EXPECT_DOUBLE_EQ(Quantile({7}, 0.9), 7);
    EXPECT_DOUBLE_EQ(Quantile({30, 10, 20}, 0.5), 20);
    // The position is q * (n - 1) in sorted order, with linear interpolation between neighbours:
    // 0.5 * 3 = 1.5 gives 25 here, and 0.9 * 9 = 8.1 gives 9.1 in the next check.
    EXPECT_DOUBLE_EQ(Quantile({10, 20, 30, 40}, 0.5), 25);
    EXPECT_NEAR(Quantile({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.9), 9.1, 1e-9);
}

TEST(SimulationReport, RowsReadBackAndDamagedFilesNameTheLine) {
    TempDir dir;
    RunRow row;
    row.level = 3;
    row.seed = 17;
    row.player = "idle";
    row.winner = "hung";
    row.gameSeconds = 12.5;
    row.values = {"0.2500", "0.7500", "0", "2", "0", "#0000ff", "#ff8000"};
    row.note = "stopped, \"by\" the coordinator";
    const auto file = dir.path / "results.csv";
    EXPECT_EQ(CsvHeader(PaintTrial()),
              "level,seed,player,winner,game_seconds,player_fill,ai_fill,player_throws,player_falls,ai_falls,"
              "player_colour,ai_colour,note");
    std::ofstream(file) << CsvHeader(PaintTrial()) << "\n" << CsvRow(row, PaintTrial()) << "\n";

    std::vector<RunRow> rows;
    std::string error;
    const GameEntry* game = nullptr;
    ASSERT_TRUE(ReadCsvRows(file, rows, error, true, &game)) << error;
    EXPECT_EQ(game, FindGame("paint"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].level, 3);
    EXPECT_EQ(rows[0].seed, 17u);
    EXPECT_EQ(rows[0].winner, "hung");
    EXPECT_EQ(rows[0].note, row.note);
    EXPECT_EQ(rows[0].values, row.values);

    // A row short of values (a run that failed before it played) writes the game's blanks.
    RunRow failed = row;
    failed.values.clear();
    EXPECT_EQ(
        CsvRow(failed, PaintTrial()),
        "3,17,idle,hung,12.50,0.0000,0.0000,0,0,0,#000000,#000000,\"stopped, \"\"by\"\" the coordinator\"");

    // Each bad field of a row: the seconds, a count, a colour, a missing column.
    for (const char* bad : {"3,18,bot,player,not-a-number,0,0,0,0,0,#000000,#000000,\"\"",
                            "3,18,bot,player,1,0,0,1.5,0,0,#000000,#000000,\"\"",
                            "3,18,bot,player,1,0,0,0,0,0,#00000,#000000,\"\"",
                            "3,18,bot,player,1,0,0,0,0,#000000,#000000,\"\""}) {
        std::ofstream(file) << CsvHeader(PaintTrial()) << "\n"
                            << CsvRow(row, PaintTrial()) << "\n"
                            << bad << "\n";
        rows.clear();
        EXPECT_FALSE(ReadCsvRows(file, rows, error, true)) << bad;
        EXPECT_EQ(error, file.string() + ":3: a row that does not read as a simulated run") << bad;
    }
    std::ofstream(file) << "level,seed\n";
    EXPECT_FALSE(ReadCsvRows(file, rows, error, true));
    EXPECT_EQ(error, file.string() + ":1: not a results file of kest-paint simulate (its header differs)");
    // The runner's results are no paint results.
    std::ofstream(file) << CsvHeader(*FindGame("runner")->trial) << "\n";
    game = FindGame("paint");
    EXPECT_FALSE(ReadCsvRows(file, rows, error, true, &game));
    EXPECT_EQ(error,
              file.string() +
                  ":1: not a results file of kest-paint simulate for the game paint (its header differs)");
}

// Two levels, two runs each, two workers: one row per run, a summary table row per level, a
// picture per level; two shards merged give the same rows as the whole run.
TEST(Simulator, RunsLevelsInWorkersAndMergesShards) {
    TempDir dir;
    const std::string exe = KEST_PAINT_EXE;
    const auto whole = dir.path / "whole";
    ASSERT_EQ(Simulate({"--levels", "1-2", "--runs", "2", "--jobs", "2", "--seed", "5", "--max-level-seconds", "90",
                        "--out", whole.string(), "--worker-executable", exe}),
              0);
    const std::vector<std::string> rows = Lines(whole / "results.csv");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], CsvHeader(PaintTrial()));
    for (const char* prefix : {"1,5,bot,", "1,6,bot,", "2,5,bot,", "2,6,bot,"}) {
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(prefix, 0) == 0; }))
            << prefix;
    }
    for (size_t k = 1; k < rows.size(); ++k) {
        const bool played = rows[k].find(",player,") != std::string::npos ||
                            rows[k].find(",computer,") != std::string::npos ||
                            rows[k].find(",undecided,") != std::string::npos;
        EXPECT_TRUE(played) << rows[k];
    }
    std::ifstream summary(whole / "summary.md");
    std::stringstream text;
    text << summary.rdbuf();
    EXPECT_NE(text.str().find("## Player: bot"), std::string::npos);
    EXPECT_NE(text.str().find("\n| 1 | 2 | "), std::string::npos);
    EXPECT_NE(text.str().find("\n| 2 | 2 | "), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file(whole / "level-1.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(whole / "level-2.png"));

    const auto a = dir.path / "a", b = dir.path / "b", merged = dir.path / "merged";
    for (const auto& [shard, out] : {std::pair{"1/2", a}, std::pair{"2/2", b}})
        ASSERT_EQ(Simulate({"--levels", "1-2", "--runs", "2", "--jobs", "2", "--seed", "5", "--max-level-seconds",
                            "90", "--shard", shard, "--out", out.string(), "--worker-executable", exe}),
                  0);
    EXPECT_EQ(Lines(a / "results.csv").size(), 3u);
    ASSERT_EQ(Simulate({"merge", a.string(), b.string(), "--out", merged.string()}), 0);
    EXPECT_EQ(Lines(merged / "results.csv"), rows);
}

// Workers that stay alive across runs give the same rows and pictures as a fresh process per run:
// one reused worker plays all four runs one after another, level 2 after level 1.
TEST(Simulator, ReusedWorkerMatchesAProcessPerRun) {
    TempDir dir;
    const std::string exe = KEST_PAINT_EXE;
    const auto reused = dir.path / "reused", fresh = dir.path / "fresh";
    ASSERT_EQ(Simulate({"--levels", "1-2", "--runs", "2", "--jobs", "1", "--seed", "9", "--max-level-seconds",
                        "90", "--out", reused.string(), "--worker-executable", exe}),
              0);
    ASSERT_EQ(Simulate({"--levels", "1-2", "--runs", "2", "--jobs", "2", "--seed", "9", "--max-level-seconds",
                        "90", "--out", fresh.string(), "--worker-executable", exe, "--process-per-run"}),
              0);
    EXPECT_EQ(Lines(reused / "results.csv"), Lines(fresh / "results.csv"));
    size_t pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fresh / "runs")) {
        const auto name = entry.path().filename();
        EXPECT_EQ(ReadText(reused / "runs" / name), ReadText(entry.path())) << name;
        ++pictures;
    }
    EXPECT_EQ(pictures, 4u);
}

// A worker that dies in its run, or never answers, is reported in the run's row; the study goes on
// with a new worker for the next run and ends with exit code 1.
TEST(Simulator, ReportsWorkersThatCrashOrHang) {
    TempDir dir;
    struct Case {
        const char* script;
        const char* winner;
        const char* note;
        const char* runs;
    };
    // A hang costs twice the level cap of wall time, so that case plays one run only.
    for (const Case& c : {Case{"read line; kill -SEGV $$", "crashed", "signal 11", "2"},
                          Case{"read line; exit 3", "error", "exit code 3", "2"},
                          Case{"read line; sleep 30", "hung", "the worker was stopped", "1"}}) {
        const auto worker = dir.path / "worker.sh";
        std::ofstream(worker) << "#!/bin/sh\n" << c.script << "\n";
        std::filesystem::permissions(worker, std::filesystem::perms::owner_all);
        const auto out = dir.path / c.winner;
        EXPECT_EQ(Simulate({"--levels", "1", "--runs", c.runs, "--jobs", "1", "--max-level-seconds", "1",
                            "--out", out.string(), "--worker-executable", worker.string()}),
                  1);
        const std::vector<std::string> rows = Lines(out / "results.csv");
        ASSERT_EQ(rows.size(), 1u + std::stoul(c.runs)) << c.winner;
        for (size_t k = 1; k < rows.size(); ++k) {
            EXPECT_NE(rows[k].find(std::string(",") + c.winner + ","), std::string::npos) << rows[k];
            EXPECT_NE(rows[k].find(c.note), std::string::npos) << rows[k];
        }
    }
}

// An interrupted study goes on with --resume: the runs its journal holds are kept as they are (the
// edited time shows it was not played again), a run that crashed is played again, the missing one is
// played; a study of other settings in the same folder is refused.
TEST(Simulator, ResumeKeepsFinishedRunsAndPlaysTheRest) {
    TempDir dir;
    const std::string exe = KEST_PAINT_EXE, out = (dir.path / "study").string();
    const std::vector<std::string> base = {"--levels", "1", "--seed", "5", "--max-level-seconds", "60",
                                           "--jobs",   "2", "--out",  out, "--worker-executable", exe};
    auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.begin(), base.begin(), base.end());
        return extra;
    };
    testing::internal::CaptureStdout();
    ASSERT_EQ(Simulate(with({"--runs", "2"})), 0);
    std::vector<std::string> journal = Lines(dir.path / "study" / "finished.csv");
    ASSERT_EQ(journal.size(), 2u);
    for (std::string& line : journal) {
        std::vector<std::string> f;
        std::stringstream parts(line);
        for (std::string x; std::getline(parts, x, ',');) f.push_back(x);
        ASSERT_GT(f.size(), 4u);
        if (f[1] == "5") f[4] = "1.25";
        if (f[1] == "6") f[3] = "crashed";
        line.clear();
        for (size_t k = 0; k < f.size(); ++k) line += (k ? "," : "") + f[k];
    }
    {
        std::ofstream rewritten(dir.path / "study" / "finished.csv");
        for (const std::string& line : journal) rewritten << line << "\n";
    }
    ASSERT_EQ(Simulate(with({"--runs", "3", "--resume"})), 0);
    testing::internal::GetCapturedStdout();
    const std::vector<std::string> rows = Lines(dir.path / "study" / "results.csv");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].rfind("1,5,bot,", 0), 0u);
    EXPECT_NE(rows[1].find(",1.25,"), std::string::npos) << rows[1];
    EXPECT_EQ(rows[2].rfind("1,6,bot,", 0), 0u);
    EXPECT_EQ(rows[2].find("crashed"), std::string::npos) << rows[2];
    EXPECT_EQ(rows[3].rfind("1,7,bot,", 0), 0u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Simulate(with({"--runs", "3", "--resume", "--bot-skill", "1"})), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("was made with other settings"), std::string::npos);
}

// The runner's levels in the simulator: a row per run with the runner's own columns and outcome, a
// summary with its figures, and no picture (the runner has no drawing).
TEST(Simulator, PlaysTheRunnersLevels) {
    TempDir dir;
    const auto out = dir.path / "runner";
    testing::internal::CaptureStdout();
    ASSERT_EQ(
        Simulate({"--game", "runner", "--levels", "1-2", "--runs", "2", "--jobs", "2", "--max-level-seconds",
                  "60", "--out", out.string(), "--worker-executable", KEST_PAINT_EXE}),
        0);
    testing::internal::GetCapturedStdout();
    const std::vector<std::string> rows = Lines(out / "results.csv");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "level,seed,player,outcome,game_seconds,crowd,coins,note");
    std::vector<RunRow> read;
    std::string error;
    const GameEntry* game = nullptr;
    ASSERT_TRUE(ReadCsvRows(out / "results.csv", read, error, true, &game)) << error;
    EXPECT_EQ(game, FindGame("runner"));
    for (const RunRow& r : read) {
        EXPECT_TRUE(r.winner == "completed" || r.winner == "failed") << r.winner << " " << r.note;
        EXPECT_GT(r.gameSeconds, 0) << r.level;
        ASSERT_EQ(r.values.size(), 2u);
        EXPECT_GT(std::stoi(r.values[1]), 0) << "coins of level " << r.level;
    }
    EXPECT_EQ(read[0].level, 1);
    EXPECT_EQ(read[3].level, 2);
    EXPECT_NE(ReadText(out / "summary.md").find("| completed | failed levels |"), std::string::npos);
    EXPECT_NE(ReadText(out / "settings.txt").find("game runner\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out / "level-1.png"));
    EXPECT_TRUE(std::filesystem::is_empty(out / "runs"));

    // Without --levels it plays the levels the runner has of the default ten.
    const auto all = dir.path / "all";
    testing::internal::CaptureStdout();
    ASSERT_EQ(Simulate({"--game", "runner", "--runs", "1", "--out", all.string(), "--worker-executable",
                        KEST_PAINT_EXE}),
              0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Lines(all / "results.csv").size(), 4u);
}

TEST(Simulator, RefusesBadArguments) {
    EXPECT_EQ(Simulate({"--levels", "3-1"}), 2);
    EXPECT_EQ(Simulate({"--levels", "1", "--shard", "3/2"}), 2);
    EXPECT_NE(Simulate({"--player", "robot"}), 0);
    EXPECT_EQ(Simulate({"merge", "/nonexistent/folder"}), 2);
    // What the chosen game has not: a level, a stand-in, a person's model, content overrides.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Simulate({"--game", "runner", "--levels", "99"}), 2);
    EXPECT_EQ(Simulate({"--game", "runner", "--player", "casual"}), 2);
    EXPECT_EQ(Simulate({"--game", "runner", "--human", "reach=1"}), 2);
    EXPECT_EQ(Simulate({"--game", "runner", "--override", "1:ai=2"}), 2);
    EXPECT_EQ(Simulate({"--game", "nope"}), 2);
    const std::string errors = testing::internal::GetCapturedStderr();
    for (const char* said :
         {"no level 99 of the game runner (no resources/runner/level-99.json",
          "the game runner is played by bot, idle", "the game runner has no model of a person",
          "the game runner takes no content overrides"})
        EXPECT_NE(errors.find(said), std::string::npos) << said << "\n" << errors;
}

// Two studies of the same seeds with other settings are other experiments: merging them would drop
// one's rows as duplicates of the other's, so it is refused; a row of a level below 1 is no run.
TEST(Simulator, MergeRefusesStudiesOfOtherSettingsAndImpossibleRows) {
    TempDir dir;
    RunRow one;
    one.level = 1;
    one.seed = 5;
    one.player = "bot";
    one.winner = "player";
    const std::string row = CsvRow(one, PaintTrial());
    auto study = [&](const char* name, const char* settings, const std::string& rows) {
        std::filesystem::create_directories(dir.path / name);
        std::ofstream(dir.path / name / "results.csv") << CsvHeader(PaintTrial()) << "\n" << rows << "\n";
        if (settings) std::ofstream(dir.path / name / "settings.txt") << settings;
        return (dir.path / name).string();
    };
    const std::string careful = study("careful", "bot-skill 1\nmax-level-seconds 600\n", row);
    const std::string careless = study("careless", "bot-skill 0\nmax-level-seconds 600\n", row);
    const std::string alsoCareful = study("also-careful", "bot-skill 1\nmax-level-seconds 600\n", row);
    const std::string negative = study("negative", nullptr, "-3" + row.substr(1));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Simulate({"merge", careful, careless, "--out", (dir.path / "m1").string()}), 2);
    EXPECT_EQ(Simulate({"merge", negative, "--out", (dir.path / "m2").string()}), 2);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("were made with other settings"), std::string::npos) << errors;
    EXPECT_NE(errors.find("negative/results.csv:2: a row that does not read as a simulated run"),
              std::string::npos)
        << errors;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "m1" / "results.csv"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(Simulate({"merge", careful, alsoCareful, "--out", (dir.path / "m3").string()}), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Lines(dir.path / "m3" / "settings.txt"),
              (std::vector<std::string>{"bot-skill 1", "max-level-seconds 600"}));
}

}  // namespace
