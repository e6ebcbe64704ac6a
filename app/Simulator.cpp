#include "app/Simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <sys/wait.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ClusterRuns.h"
#include "app/CommandLine.h"
#include "app/LevelTrial.h"
#include "app/SimulationReport.h"
#include "games/GameTable.h"
#include "runtime/core/Log.h"

// The process environment, passed on unchanged to the workers by posix_spawn.
extern char** environ;

namespace kest {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Set in a signal handler and read by the coordinator's loop. The handler does nothing else,
// because little more is allowed there; killing and cleaning up happen in Coordinate.
std::atomic<bool> interrupted{false};
void OnInterrupt(int) { interrupted = true; }

// "1-10", "3", "1,4,7-9": the level numbers, in order, each once; false on anything else.
bool ParseLevelList(const std::string& text, std::vector<int>& out) {
    out.clear();
    std::stringstream parts(text);
    std::string part;
    // For 1,4,7-9 the parts are 1, 4 and 7-9, and the last one expands to 7, 8, 9. On false out
    // may hold the levels of the earlier parts.
    while (std::getline(parts, part, ',')) {
        int first = 0, last = 0;
        char dash = 0, extra = 0;
        std::stringstream one(part);
        if (part.find('-') != std::string::npos) {
            // Reading extra must fail, which proves that nothing follows the second number. A part
            // such as -3 fails too: the sign is read as part of first and no dash is left.
            if (!(one >> first >> dash >> last) || dash != '-' || (one >> extra)) return false;
        } else {
            if (!(one >> first) || (one >> extra)) return false;
            last = first;
        }
        // Rejects level 0 and backward ranges such as 9-7. The upper limit also bounds the loop
        // below.
        if (first < 1 || last < first || last > 10000) return false;
        for (int n = first; n <= last; ++n)
            if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    }
    return !out.empty();
}

// "K/N" with 1 <= K <= N.
bool ParseShard(const std::string& text, int& k, int& n) {
    char slash = 0, extra = 0;
    std::stringstream s(text);
    // 2/3 gives k = 2 and n = 3; 0/3, 4/3 and 2/3x are refused. k and n may be overwritten even
    // when the result is false.
    return (s >> k >> slash >> n) && slash == '/' && !(s >> extra) && n >= 1 && k >= 1 && k <= n;
}

// Local time down to the second, used in the names of default result folders.
std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// The name ties a run's files together: its result, picture, log and data folder all use it. The
// report rebuilds the same text from a row to find the picture, so keep both in step.
std::string RunName(int level, uint64_t seed, const std::string& player) {
    return Str("level-", level, "-", player, "-seed-", seed);
}

// ---- the worker ----------------------------------------------------------------------------------

bool WritePicture(const fs::path& file, const TrialResult& r) {
    // A trial without pixels gives false, and the caller turns that into a note.
    if (r.rgba.empty()) return false;
    return stbi_write_png(file.string().c_str(), r.width, r.height, 4, r.rgba.data(), r.width * 4) != 0;
}

// One run as the worker plays it: the trial, its picture and its row in the result file. Answers the
// run's exit code (0 played, 1 the game failed, 2 the row could not be written).
int PlayOneRun(const TrialOptions& t, const GameTrial& trial, const fs::path& resultFile,
               const fs::path& pictureFile) {
    const TrialResult r = PlayTrial(t);
    RunRow row;
    row.level = t.level;
    row.seed = t.seed;
    row.player = t.player;
    row.winner = r.winner;
    row.gameSeconds = r.gameSeconds;
    row.values = r.values;
    row.note = r.note;
    const bool pictures = !trial.playerColour.empty();
    if (pictures && !pictureFile.empty() && !WritePicture(pictureFile, r) && row.note.empty())
        row.note = "no picture of the drawing texture";
    std::ofstream out(resultFile);
    out << CsvRow(row, trial) << "\n";
    out.close();
    if (!out) {
        Log::Error(Str("simulate worker: cannot write ", resultFile.string()));
        return 2;
    }
    return r.winner == "error" ? 1 : 0;
}

// Sends the run's log (this process's standard output and error) to `file` from now on.
void LogTo(const fs::path& file) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
}

// A worker that stays alive across runs: it reads one run a line from standard input (level, seed,
// data folder, result file, picture file and log file, separated by tabs), plays it, and answers
// "done CODE" on descriptor kReportFd once the run's files are written. It ends when its input
// closes. Every run boots its own engine and tears it down, and PlayTrial leaves nothing of a run
// in the process (see ResetAfterTrial), so a run gives the same row and picture as in a process of
// its own.
constexpr int kReportFd = 3;

int ServeRuns(const TrialOptions& base, const GameTrial& trial) {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::vector<std::string> fields;
        std::stringstream parts(line);
        for (std::string f; std::getline(parts, f, '\t');) fields.push_back(f);
        int code = 2;
        if (fields.size() == 6) {
            TrialOptions t = base;
            std::stringstream numbers(fields[0] + " " + fields[1]);
            if (numbers >> t.level >> t.seed) {
                t.dataDir = fields[2];
                LogTo(fields[5]);
                code = PlayOneRun(t, trial, fields[3], fields[4]);
            }
        } else {
            Log::Error(Str("simulate worker: a run line needs 6 fields, got ", fields.size()));
        }
        std::fflush(stdout);
        std::fflush(stderr);
        const std::string done = Str("done ", code, "\n");
        if (write(kReportFd, done.data(), done.size()) != static_cast<ssize_t>(done.size())) return 2;
    }
    return 0;
}

int RunWorker(int argc, char** argv) {
    CLI::App app{"Balance-simulator runs (started by kest-paint simulate)"};
    app.name("kest-paint simulate worker");
    TrialOptions t;
    fs::path resultFile, pictureFile;
    bool serve = false;
    app.add_flag("--serve", serve, "Play the runs given on standard input, one a line, until it closes");
    app.add_option("--game", t.game);
    app.add_option("--level", t.level);
    app.add_option("--seed", t.seed);
    app.add_option("--player", t.player);
    app.add_option("--max-level-seconds", t.maxLevelSeconds);
    app.add_option("--bot-skill", t.botSkill);
    app.add_option("--human", t.human);
    app.add_option("--data-dir", t.dataDir);
    app.add_option("--asset-dir", t.assetDir);
    app.add_option("--flow", t.flow)->check(CLI::IsMember({"plain", "rewards"}));
    app.add_option("--override", t.overrides);
    app.add_option("--result", resultFile);
    app.add_option("--picture", pictureFile);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    const GameEntry* game = t.game.empty() ? (Games().empty() ? nullptr : Games().front()) : FindGame(t.game);
    if (!game || !game->trial) {
        std::fprintf(stderr, "simulate worker: --game %s: no game of this build that can be simulated (%s)\n",
                     t.game.c_str(), GameNames().c_str());
        return 2;
    }
    const auto& players = game->trial->players;
    if (std::find(players.begin(), players.end(), t.player) == players.end()) {
        std::fprintf(stderr, "simulate worker: --player %s: the game %s has no such player\n",
                     t.player.c_str(), std::string(game->name).c_str());
        return 2;
    }
    if (serve) return ServeRuns(t, *game->trial);
    if (app.count("--level") == 0 || app.count("--seed") == 0 || t.dataDir.empty() || resultFile.empty()) {
        std::fprintf(
            stderr, "simulate worker: one run needs --level, --seed, --data-dir and --result (or --serve)\n");
        return 2;
    }
    return PlayOneRun(t, *game->trial, resultFile, pictureFile);
}

// ---- the coordinator -----------------------------------------------------------------------------

struct Job {
    int level = 0;
    uint64_t seed = 0;
    std::string name;
    // Separate for each run, so that workers running side by side do not share saved data; removed
    // once the worker has ended.
    fs::path dataDir;
};

// A worker process and the run it is playing, if any.
struct Worker {
    pid_t pid = 0;
    int toWorker = -1;    // its standard input: one run a line
    int fromWorker = -1;  // its reports: "done CODE" a line
    std::string received;
    bool busy = false;
    Job job;
    Clock::time_point started;
};

// Workers run the same program file as the coordinator, however it was started. If the link cannot
// be read, the plain program name is used.
std::string SelfExecutable() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("kest-paint") : self.string();
}

struct SimulateOptions {
    const GameEntry* game = nullptr;  // --game; the table's first when not given
    std::string levels = "1-10";
    bool levelsGiven = false;  // --levels was on the command line
    int runs = 20;
    std::string player = "bot";
    int jobs = 0;
    uint64_t seed = 1;
    fs::path out;
    std::string shard;
    double maxLevelSeconds = 600;
    fs::path assetDir;
    std::string workerExecutable;  // empty: this program itself
    float botSkill = 0.5f;
    std::string human;  // --player casual: changes to the casual settings
    std::string flow;   // --flow for every run; empty: the game scene's
    bool processPerRun = false;  // a fresh worker process for every run (to compare with reused ones)
    std::string overrides;       // content overrides of every run (ContentOverrides' canonical text)
    std::string cluster;         // --cluster: the runs go to this Dask scheduler instead of local workers
    bool resume = false;         // --resume: keep the runs an interrupted study of DIR finished
};

// What every worker is told besides its runs: the settings of the study.
std::vector<std::string> WorkerSettings(const SimulateOptions& s) {
    std::vector<std::string> args = {"--game",
                                     std::string(s.game->name),
                                     "--player",
                                     s.player,
                                     "--max-level-seconds",
                                     Str(s.maxLevelSeconds),
                                     "--bot-skill",
                                     Str(s.botSkill)};
    const auto add = [&](const char* option, const std::string& value) {
        if (value.empty()) return;
        args.push_back(option);
        args.push_back(value);
    };
    add("--human", s.human);
    add("--asset-dir", s.assetDir.string());
    add("--flow", s.flow);
    add("--override", s.overrides);
    return args;
}

// Starts a worker that serves runs until its input closes. False when it could not be started.
bool SpawnWorker(Worker& w, const std::string& exe, const SimulateOptions& s) {
    int in[2], report[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(report, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    std::vector<std::string> args = {exe, "simulate", "worker", "--serve"};
    for (const std::string& a : WorkerSettings(s)) args.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files, report[1], kReportFd);
    // Until its first run names a log file, anything the worker prints goes nowhere.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    const int rc = posix_spawn(&w.pid, exe.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    close(in[0]);
    close(report[1]);
    if (rc != 0) {
        close(in[1]);
        close(report[0]);
        return false;
    }
    w.toWorker = in[1];
    w.fromWorker = report[0];
    w.received.clear();
    w.busy = false;
    return true;
}

// Closes the worker's input (it ends after its run) and waits for it; answers its wait status.
int EndWorker(Worker& w, bool kill = false) {
    if (w.toWorker >= 0) close(w.toWorker);
    if (w.fromWorker >= 0) close(w.fromWorker);
    w.toWorker = w.fromWorker = -1;
    if (kill) ::kill(w.pid, SIGKILL);
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    w.pid = 0;
    w.busy = false;
    return status;
}

bool GiveRun(Worker& w, const Job& job, const fs::path& outDir) {
    std::error_code ec;
    fs::create_directories(job.dataDir, ec);
    const std::string line = Str(job.level, "\t", job.seed, "\t", job.dataDir.string(), "\t",
                                 (outDir / "runs" / (job.name + ".csv")).string(), "\t",
                                 (outDir / "runs" / (job.name + ".png")).string(), "\t",
                                 (outDir / "logs" / (job.name + ".log")).string(), "\n");
    if (write(w.toWorker, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
    w.busy = true;
    w.job = job;
    w.started = Clock::now();
    return true;
}

bool Played(const RunRow& r, const GameTrial& trial) {
    return r.winner == trial.wonAs || r.winner == trial.lostAs || r.winner == "undecided";
}

// Times, fills and counts keep their zero defaults, so a failed run adds nothing to the total of
// game seconds.
RunRow FailedRow(const Job& job, const std::string& player, const std::string& winner, const std::string& note) {
    RunRow row;
    row.level = job.level;
    row.seed = job.seed;
    row.player = player;
    row.winner = winner;
    row.note = note;
    return row;
}

// What a finished run left: its row, or a row that says how it ended. `signal` is the signal that
// ended the worker (0: the run reported `exitCode`).
RunRow Collect(const Job& job, int signal, int exitCode, const fs::path& outDir, const std::string& player,
               const GameEntry& game) {
    if (signal != 0) return FailedRow(job, player, "crashed", Str("the worker died of signal ", signal));
    std::vector<RunRow> rows;
    std::string error;
    const fs::path result = outDir / "runs" / (job.name + ".csv");
    const GameEntry* of = &game;
    if (!ReadCsvRows(result, rows, error, /*header=*/false, &of) || rows.size() != 1)
        return FailedRow(job, player, "error",
                         Str("the worker ended with exit code ", exitCode, " and left no result"));
    std::error_code ec;
    fs::remove(result, ec);
    // A played run's log holds nothing a designer needs; a failed one's is kept beside the results.
    if (Played(rows.front(), *game.trial)) fs::remove(outDir / "logs" / (job.name + ".log"), ec);
    return rows.front();
}

// The runs still to hand out, longest first: a level's runs are as long as its finished runs took on
// average, and a level with none finished yet counts as the longest (so every level's first run
// starts early and its figure is known soon). A long run started last would leave the other workers
// idle at the end of the study.
class RunQueue {
public:
    void Add(const Job& job) { byLevel[job.level].push_back(job); }
    bool Empty() const { return byLevel.empty(); }
    void Finished(int level, double wallSeconds) {
        Estimate& e = estimates[level];
        e.seconds += wallSeconds;
        ++e.runs;
    }
    Job Next() {
        // A level started but not measured yet counts as an average one.
        double sum = 0;
        int measured = 0;
        for (const auto& [level, e] : estimates)
            if (e.runs > 0) sum += e.seconds / e.runs, ++measured;
        const double average = measured > 0 ? sum / measured : 0;
        auto pick = byLevel.end();
        double longest = -1;
        for (auto it = byLevel.begin(); it != byLevel.end(); ++it) {
            const auto e = estimates.find(it->first);
            const double guess = e == estimates.end() ? 1e300
                                 : e->second.runs > 0 ? e->second.seconds / e->second.runs
                                                      : average;
            // Ties (levels not started yet) go to the higher level: later levels play longer.
            if (guess >= longest) {
                longest = guess;
                pick = it;
            }
        }
        Job job = pick->second.front();
        pick->second.pop_front();
        if (pick->second.empty()) byLevel.erase(pick);
        estimates.try_emplace(job.level);
        return job;
    }

private:
    struct Estimate {
        double seconds = 0;
        int runs = 0;
    };
    std::map<int, std::deque<Job>> byLevel;
    std::map<int, Estimate> estimates;
};

// On a terminal one line rewritten in place; into a file or pipe a line now and then.
void PrintProgress(size_t done, size_t total, double elapsed) {
    // Assumes the remaining runs take as long on average as those done: 5 of 20 done in 30 s gives
    // 6 s for each and about 90 s left. Before the first run is done there is no average, so it
    // shows 0.
    const double left = done > 0 ? elapsed / static_cast<double>(done) * static_cast<double>(total - done) : 0;
    std::fprintf(stderr, "%ssimulate: %zu of %zu runs done, %.0f s elapsed, about %.0f s left%s",
                 isatty(STDERR_FILENO) ? "\r" : "", done, total, elapsed, left,
                 isatty(STDERR_FILENO) ? "   " : "\n");
    std::fflush(stderr);
}

// The settings that change how runs come out beyond their level, seed and player; a study keeps them in
// DIR/settings.txt so that `merge` joins only studies made alike.
std::string SettingsText(const SimulateOptions& s) {
    // The casual model's changed settings are part of the experiment too (empty: its documented ones).
    // A study of the table's first game names none, as studies did before there was a choice.
    const std::string game =
        !Games().empty() && s.game == Games().front() ? std::string() : Str("game ", s.game->name, "\n");
    return Str(game, "bot-skill ", s.botSkill, "\nmax-level-seconds ", s.maxLevelSeconds, "\n",
               s.human.empty() ? std::string() : Str("human ", s.human, "\n"),
               s.overrides.empty() ? std::string() : Str("overrides ", s.overrides, "\n"));
}

// The first listed level whose template is not in the asset folder, or 0 when all are there.
// A level's template is looked for where the run's resource store finds it: the game's own asset
// folder (assets/games/NAME) first, then the shared one.
int MissingLevel(const std::vector<int>& levels, const fs::path& assetDir, const GameEntry& game) {
    const fs::path root = assetDir.empty() ? fs::path(KEST_DEFAULT_ASSET_DIR) : assetDir;
    const fs::path own = GameAssetFolder(root, game) / "resources";
    const fs::path shared = root / "resources";
    std::error_code ec;
    for (int level : levels) {
        const std::string file = Str(game.trial->levelTemplate, level, ".json");
        if (!fs::is_regular_file(own / file, ec) && !fs::is_regular_file(shared / file, ec)) return level;
    }
    return 0;
}

std::string ReadSettings(const fs::path& dir);

// The queue's runs on the Dask cluster at s.cluster; each row as it comes back goes to `add`. False
// (after saying why) when the cluster could not take the study or stopped before its end.
bool RunStudyOnCluster(const SimulateOptions& s, RunQueue& queue, const fs::path& outDir,
                       const std::string& exe, double hangSeconds, const std::function<void(RunRow)>& add) {
    std::vector<Job> jobs;
    std::vector<ClusterRun> runs;
    while (!queue.Empty()) {
        jobs.push_back(queue.Next());
        runs.push_back({jobs.back().level, jobs.back().seed, jobs.back().name});
    }
    if (jobs.empty()) return true;
    ClusterStudy study;
    study.address = s.cluster;
    study.executable = exe;
    study.workerSettings = WorkerSettings(s);
    study.hangSeconds = hangSeconds;
    study.outDir = outDir;
    std::string error;
    const bool ok = RunOnCluster(
        study, runs,
        [&](size_t i, int code, const std::string& failedAs, const std::string& note) {
            add(failedAs.empty() ? Collect(jobs[i], 0, code, outDir, s.player, *s.game)
                                 : FailedRow(jobs[i], s.player, failedAs, note));
        },
        interrupted, error);
    if (!ok) std::fprintf(stderr, "simulate: --cluster %s: %s\n", s.cluster.c_str(), error.c_str());
    return ok;
}

int Coordinate(const SimulateOptions& s) {
    std::vector<int> levels;
    if (!ParseLevelList(s.levels, levels)) {
        std::fprintf(stderr, "simulate: --levels needs level numbers such as 1-10 or 2,5,7-9 (got \"%s\")\n",
                     s.levels.c_str());
        return 2;
    }
    const GameTrial& trial = *s.game->trial;
    // Without --levels, a game with fewer than ten levels plays the ones it has.
    if (!s.levelsGiven)
        while (levels.size() > 1 && MissingLevel(levels, s.assetDir, *s.game) != 0) levels.pop_back();
    if (const int missing = MissingLevel(levels, s.assetDir, *s.game)) {
        const std::string file = Str("resources/", trial.levelTemplate, missing, ".json");
        std::fprintf(stderr,
                     "simulate: --levels: there is no level %d of the game %s (no %s in the assets)\n",
                     missing, std::string(s.game->name).c_str(), file.c_str());
        return 2;
    }
    int shardK = 1, shardN = 1;
    if (!s.shard.empty() && !ParseShard(s.shard, shardK, shardN)) {
        std::fprintf(stderr, "simulate: --shard needs K/N with 1 <= K <= N (got \"%s\")\n", s.shard.c_str());
        return 2;
    }
    // Runs are dealt out over all levels; a shard beyond the number of runs would get none.
    const uint64_t allRuns = static_cast<uint64_t>(levels.size()) * static_cast<uint64_t>(s.runs);
    if (static_cast<uint64_t>(shardK) > allRuns) {
        std::fprintf(stderr, "simulate: --shard %d/%d selects no run: there are only %llu runs in all\n",
                     shardK, shardN, static_cast<unsigned long long>(allRuns));
        return 2;
    }
    if (s.seed > std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(s.runs - 1)) {
        std::fprintf(stderr, "simulate: --seed %llu leaves no room for %d runs' seeds below 2^64\n",
                     static_cast<unsigned long long>(s.seed), s.runs);
        return 2;
    }
    const int jobsAtOnce = s.jobs > 0 ? s.jobs : UsableCores();
    const fs::path outDir = s.out.empty() ? fs::path("simulation-" + Stamp()) : s.out;
    std::error_code ec;
    fs::create_directories(outDir / "runs", ec);
    fs::create_directories(outDir / "logs", ec);
    if (ec) {
        std::fprintf(stderr, "simulate: cannot make the folder %s: %s\n", outDir.string().c_str(),
                     ec.message().c_str());
        return 2;
    }
    // The journal: a row a line as each run ends, so an interrupted study can resume from it.
    const fs::path journalFile = outDir / "finished.csv";
    std::vector<RunRow> rows;
    if (s.resume) {
        const std::string before = ReadSettings(outDir);
        if (!before.empty() && before != SettingsText(s)) {
            std::fprintf(stderr, "simulate: --resume: %s was made with other settings; refused\n",
                         outDir.string().c_str());
            return 2;
        }
        std::string error;
        const GameEntry* of = s.game;
        if (fs::exists(journalFile, ec) && !ReadCsvRows(journalFile, rows, error, /*header=*/false, &of)) {
            std::fprintf(stderr, "simulate: --resume: %s\n", error.c_str());
            return 2;
        }
        // Runs that failed are played again; those that played are kept.
        rows.erase(
            std::remove_if(rows.begin(), rows.end(), [&](const RunRow& r) { return !Played(r, trial); }),
            rows.end());
    }
    {
        std::ofstream journal(journalFile, std::ios::trunc);
        for (const RunRow& r : rows) journal << CsvRow(r, trial) << "\n";
    }
    std::ofstream journal(journalFile, std::ios::app);
    {
        std::ofstream settings(outDir / "settings.txt");
        settings << SettingsText(s);
        if (!settings) {
            std::fprintf(stderr, "simulate: cannot write %s\n", (outDir / "settings.txt").string().c_str());
            return 1;
        }
    }

    RunQueue queue;
    size_t index = 0, total = rows.size();
    for (int level : levels)
        for (int r = 0; r < s.runs; ++r, ++index) {
            if (static_cast<int>(index % static_cast<size_t>(shardN)) != shardK - 1) continue;
            Job job;
            job.level = level;
            job.seed = s.seed + static_cast<uint64_t>(r);
            if (std::any_of(rows.begin(), rows.end(), [&](const RunRow& done) {
                    return done.level == level && done.seed == job.seed;
                })) {
                ++total;
                continue;
            }
            job.name = RunName(level, job.seed, s.player);
            job.dataDir = outDir / "tmp" / job.name;
            queue.Add(job);
            ++total;
        }

    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A worker that died is seen as the end of its report pipe; writing to it must not end us.
    signal(SIGPIPE, SIG_IGN);

    const std::string exe = s.workerExecutable.empty() ? SelfExecutable() : s.workerExecutable;
    const double hangSeconds = 2 * s.maxLevelSeconds;
    std::vector<Worker> workers(s.cluster.empty() ? std::min<size_t>(static_cast<size_t>(jobsAtOnce), total)
                                                  : 0);
    const size_t resumed = rows.size();
    const auto began = Clock::now();
    auto lastProgress = began;
    const auto every =
        isatty(STDERR_FILENO) ? std::chrono::milliseconds(500) : std::chrono::milliseconds(10000);

    // A run that ended one way or another: its row, and the worker free (or gone) for the next.
    const auto finish = [&](Worker& w, RunRow row) {
        queue.Finished(w.job.level, std::chrono::duration<double>(Clock::now() - w.started).count());
        journal << CsvRow(row, trial) << "\n" << std::flush;
        rows.push_back(std::move(row));
        fs::remove_all(w.job.dataDir, ec);
        w.busy = false;
    };
    bool clusterFailed = false;
    if (!s.cluster.empty())
        clusterFailed = !RunStudyOnCluster(s, queue, outDir, exe, hangSeconds, [&](RunRow row) {
            journal << CsvRow(row, trial) << "\n" << std::flush;
            rows.push_back(std::move(row));
            if (Clock::now() - lastProgress < every) return;
            lastProgress = Clock::now();
            PrintProgress(rows.size(), total, std::chrono::duration<double>(lastProgress - began).count());
        });
    std::vector<pollfd> fds;
    std::vector<Worker*> polled;
    while ((!queue.Empty() ||
            std::any_of(workers.begin(), workers.end(), [](const Worker& w) { return w.busy; })) &&
           !interrupted) {
        for (Worker& w : workers) {
            if (w.busy || queue.Empty() || interrupted) continue;
            if (w.pid == 0 && !SpawnWorker(w, exe, s)) {
                const Job job = queue.Next();
                rows.push_back(FailedRow(job, s.player, "error", "the worker could not be started"));
                continue;
            }
            const Job job = queue.Next();
            if (!GiveRun(w, job, outDir)) {
                const int status = EndWorker(w, true);
                w.job = job;
                w.started = Clock::now();
                finish(w, FailedRow(job, s.player, "crashed",
                                    Str("the worker ended before its run (status ", status, ")")));
            }
        }
        // Sleep until a worker reports or ends, the next hang deadline, or the next progress line.
        auto wake = lastProgress + every;
        fds.clear();
        polled.clear();
        for (Worker& w : workers) {
            if (!w.busy) continue;
            fds.push_back({w.fromWorker, POLLIN, 0});
            polled.push_back(&w);
            wake = std::min(wake, w.started + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(hangSeconds)));
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
        const int ready =
            poll(fds.data(), fds.size(), static_cast<int>(std::clamp<int64_t>(wait + 1, 0, 60000)));
        if (ready < 0 && errno != EINTR) break;
        for (size_t k = 0; ready > 0 && k < fds.size(); ++k) {
            if (fds[k].revents == 0) continue;
            Worker& w = *polled[k];
            char buffer[256];
            const ssize_t n = read(w.fromWorker, buffer, sizeof buffer);
            if (n > 0) {
                w.received.append(buffer, static_cast<size_t>(n));
                const size_t end = w.received.find('\n');
                if (end == std::string::npos) continue;
                int code = 2;
                std::sscanf(w.received.c_str(), "done %d", &code);
                w.received.erase(0, end + 1);
                finish(w, Collect(w.job, 0, code, outDir, s.player, *s.game));
                if (s.processPerRun) EndWorker(w);
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // The worker ended in the middle of its run.
                const int status = EndWorker(w);
                finish(w, Collect(w.job, WIFSIGNALED(status) ? WTERMSIG(status) : 0,
                                  WIFEXITED(status) ? WEXITSTATUS(status) : 2, outDir, s.player, *s.game));
            }
        }
        const auto now = Clock::now();
        for (Worker& w : workers) {
            const double wall = std::chrono::duration<double>(now - w.started).count();
            if (!w.busy || wall <= hangSeconds) continue;
            EndWorker(w, true);
            finish(w, FailedRow(w.job, s.player, "hung",
                                Str("no decision after ", wall, " s of wall time; the worker was stopped")));
        }
        if (now - lastProgress >= every) {
            PrintProgress(rows.size(), total, std::chrono::duration<double>(now - began).count());
            lastProgress = now;
        }
    }
    for (Worker& w : workers) {
        if (w.pid == 0) continue;
        if (w.busy) fs::remove_all(w.job.dataDir, ec);
        EndWorker(w, interrupted || w.busy);
    }
    fs::remove_all(outDir / "tmp", ec);
    const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
    PrintProgress(rows.size(), total, elapsed);
    if (isatty(STDERR_FILENO)) std::fprintf(stderr, "\n");

    std::sort(rows.begin(), rows.end(), [](const RunRow& a, const RunRow& b) {
        return a.level != b.level ? a.level < b.level : a.seed < b.seed;
    });
    std::vector<SourcedRow> sourced;
    for (const RunRow& r : rows) sourced.push_back({r, outDir});
    std::string error;
    if (!WriteReport(outDir, sourced, trial, error)) {
        std::fprintf(stderr, "simulate: %s\n", error.c_str());
        return 2;
    }
    double gameSeconds = 0;
    for (const RunRow& r : rows) gameSeconds += r.gameSeconds;
    std::fprintf(stderr, "simulate: %zu runs in %.1f s: %.0f game seconds per wall second%s\n",
                 rows.size() - resumed, elapsed, gameSeconds / elapsed,
                 s.cluster.empty()
                     ? Str(", ", std::lround(gameSeconds / elapsed / jobsAtOnce), " per worker").c_str()
                     : " on the cluster");
    if (resumed > 0) std::fprintf(stderr, "simulate: %zu runs kept from the interrupted study\n", resumed);
    std::printf("%s\n", (outDir / "summary.md").string().c_str());
    if (interrupted || clusterFailed) {
        std::fprintf(stderr, "simulate: %s; %zu of %zu runs are in the results (--resume plays the rest)\n",
                     interrupted ? "interrupted" : "the cluster stopped", rows.size(), total);
        return interrupted ? 130 : 1;
    }
    const bool failures = std::any_of(rows.begin(), rows.end(), [](const RunRow& r) {
        return r.winner == "error" || r.winner == "crashed" || r.winner == "hung";
    });
    return failures ? 1 : 0;
}

// DIR/settings.txt as written by the study, or empty for a study made before it was kept.
std::string ReadSettings(const fs::path& dir) {
    std::ifstream in(dir / "settings.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}

int Merge(const std::vector<fs::path>& dirs, fs::path out) {
    // Studies made with other settings are other experiments: their runs of the same seed are not
    // duplicates, and one summary of both would mean nothing.
    std::string settings;
    const fs::path* settingsFrom = nullptr;
    for (const fs::path& dir : dirs) {
        const std::string these = ReadSettings(dir);
        if (these.empty()) continue;
        if (!settingsFrom) {
            settings = these;
            settingsFrom = &dir;
        } else if (these != settings) {
            std::string a = settings, b = these;
            std::replace(a.begin(), a.end(), '\n', ' ');
            std::replace(b.begin(), b.end(), '\n', ' ');
            std::fprintf(stderr,
                         "simulate merge: %s and %s were made with other settings (%s/ %s); refused\n",
                         settingsFrom->string().c_str(), dir.string().c_str(), a.c_str(), b.c_str());
            return 2;
        }
    }
    // The first folder's results name the game; every other folder's must be of the same game.
    const GameEntry* game = nullptr;
    std::vector<SourcedRow> all;
    for (const fs::path& dir : dirs) {
        std::vector<RunRow> rows;
        std::string error;
        if (!ReadCsvRows(dir / "results.csv", rows, error, /*header=*/true, &game)) {
            std::fprintf(stderr, "simulate merge: %s\n", error.c_str());
            return 2;
        }
        for (const RunRow& r : rows) all.push_back({r, dir});
    }
    std::sort(all.begin(), all.end(), [](const SourcedRow& a, const SourcedRow& b) {
        if (a.row.level != b.row.level) return a.row.level < b.row.level;
        if (a.row.player != b.row.player) return a.row.player < b.row.player;
        return a.row.seed < b.row.seed;
    });
    // The same run in two folders (overlapping shards) counts once.
    all.erase(std::unique(all.begin(), all.end(),
                          [](const SourcedRow& a, const SourcedRow& b) {
                              return a.row.level == b.row.level && a.row.seed == b.row.seed &&
                                     a.row.player == b.row.player;
                          }),
              all.end());
    if (out.empty()) out = "simulation-merged-" + Stamp();
    std::error_code ec;
    fs::create_directories(out, ec);
    if (!settings.empty()) std::ofstream(out / "settings.txt") << settings;
    std::string error;
    if (!WriteReport(out, all, *game->trial, error)) {
        std::fprintf(stderr, "simulate merge: %s\n", error.c_str());
        return 2;
    }
    std::printf("%s\n", (out / "summary.md").string().c_str());
    return 0;
}

}  // namespace

int UsableCores() {
#ifndef __EMSCRIPTEN__  // the browser's C library has no affinity mask
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) return std::max(1, CPU_COUNT(&mask));
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int RunSimulate(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "worker") return RunWorker(argc - 1, argv + 1);

    CLI::App app{"The balance simulator: plays levels many times headless and reports how they end"};
    app.name("kest-paint simulate");
    SimulateOptions s;
    std::string gameName;
    app.add_option("--game", gameName,
                   Str("The game whose levels are played: ", GameNames(), " (default ",
                       Games().empty() ? std::string() : std::string(Games().front()->name), ")"))
        ->check([](const std::string& name) {
            const GameEntry* game = FindGame(name);
            return game && game->trial
                       ? std::string()
                       : Str("no game of this build that can be simulated (", GameNames(), ")");
        });
    CLI::Option* levelsOption =
        app.add_option("--levels", s.levels,
                       "Levels to play, such as 1-10 or 2,5,7-9 (default 1-10, those of them the game has)");
    app.add_option("--runs", s.runs, "Runs of each level, seeds S, S+1, ... (default 20)")
        ->check(CLI::Range(1, 1000000));
    std::string seedText;
    app.add_option(
        "--player", s.player,
        "Who plays the player's side: bot, idle (nobody) or the game's own stand-in, such as the paint "
        "game's casual (a person's pace, reach and aim); default bot");
    app.add_option("--human", s.human,
                   "With --player casual: changed settings, name=value,... (src/games/paint/HumanPlayer.h)");
    app.add_option("--jobs", s.jobs, "Worker processes at once (default: the cores this process may run on)")
        ->check(CLI::Range(1, 4096));
    CLI::Option* seedOption = app.add_option("--seed", seedText, "The first run's seed (default 1)");
    app.add_option("--out", s.out, "Folder for the results (default simulation-<date-time>)")
        ->check(CheckNotEmpty);
    app.add_option("--shard", s.shard, "Run only the K-th of N slices of the runs, as K/N");
    app.add_option("--max-level-seconds", s.maxLevelSeconds,
                   "Game seconds of play after which a run counts as undecided (default 600)")
        ->check([](const std::string& text) { return CheckNumberInRange(text, 1, 86400); });
    app.add_option("--bot-skill", s.botSkill,
                   "With --player bot: its skill, 0 (careless) to 1 (careful); default 0.5")
        ->check([](const std::string& text) { return CheckNumberInRange(text, 0, 1); });
    app.add_option("--asset-dir", s.assetDir,
                   "Folder holding scenes/ and resources/ (default: the built-in one)")
        ->check(CheckNotEmpty);
    app.add_option("--flow", s.flow,
                   "Level flow of the runs: plain or rewards (default: the game scene's); a run ends at the "
                   "decision, so both play the same")
        ->check(CLI::IsMember({"plain", "rewards"}));

    std::vector<std::string> overrideTexts;
    fs::path overrideFile;
    app.add_option(
        "--override", overrideTexts,
        "Change a level's computer thrower in every run, LEVEL:knob=value,...;... (knobs ai, force, "
        "brush, friction); may be repeated");
    app.add_option("--override-file", overrideFile, "The same overrides from a JSON file {\"levels\": {...}}")
        ->check(CheckNotEmpty);
    app.add_option(
           "--cluster", s.cluster,
           "Run on the Dask scheduler at tcp://HOST:PORT instead of local workers (README: the cluster)")
        ->check([](const std::string& text) {
            return text.rfind("tcp://", 0) == 0 && text.size() > 6 ? std::string() : "needs tcp://HOST:PORT";
        })
        ->excludes("--jobs");
    app.add_flag(
        "--resume", s.resume,
        "Keep the runs that an interrupted study of the same --out and settings finished; play the rest");
    // The program the workers run; tests that call the simulator from their own binary name kest-paint.
    app.add_option("--worker-executable", s.workerExecutable)->group("");
    // A fresh worker process for every run instead of reused ones: what a reused worker must match.
    app.add_flag("--process-per-run", s.processPerRun)->group("");

    CLI::App* merge = app.add_subcommand("merge", "Join the results of several simulate folders");
    std::vector<fs::path> dirs;
    fs::path mergeOut;
    merge->add_option("DIR", dirs, "Folders written by kest-paint simulate")->required();
    merge
        ->add_option("--out", mergeOut,
                     "Folder for the joined results (default simulation-merged-<date-time>)")
        ->check(CheckNotEmpty);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help ends with 0; every parse error is a usage error, with the program's one exit code for it.
        return app.exit(e) == 0 ? kExitOk : kExitUsage;
    }
    if (seedOption->count() > 0) {
        const auto seed = ParseWholeNumber(seedText, 0, std::numeric_limits<uint64_t>::max());
        if (!seed) {
            std::fprintf(
                stderr, "simulate: %s\n",
                WholeNumberMessage("--seed", seedText, 0, std::numeric_limits<uint64_t>::max()).c_str());
            return kExitUsage;
        }
        s.seed = *seed;
    }
    if (merge->parsed()) return Merge(dirs, mergeOut);
    s.levelsGiven = levelsOption->count() > 0;
    s.game = gameName.empty() ? (Games().empty() ? nullptr : Games().front()) : FindGame(gameName);
    if (!s.game || !s.game->trial) {
        std::fprintf(stderr, "simulate: this build has no game that can be simulated\n");
        return kExitUsage;
    }
    const std::string name(s.game->name);
    const auto& players = s.game->trial->players;
    if (std::find(players.begin(), players.end(), s.player) == players.end()) {
        std::string names;
        for (std::string_view p : players) names += Str(names.empty() ? "" : ", ", p);
        std::fprintf(stderr, "simulate: --player %s: the game %s is played by %s\n", s.player.c_str(),
                     name.c_str(), names.c_str());
        return kExitUsage;
    }
    if (std::string error;
        !s.human.empty() && s.game->checkBotSettings && !s.game->checkBotSettings(s.human, error)) {
        std::fprintf(stderr, "simulate: --human: %s\n", error.c_str());
        return kExitUsage;
    }
    if (!s.human.empty() && !s.game->checkBotSettings) {
        std::fprintf(stderr, "simulate: --human: the game %s has no model of a person to set\n",
                     name.c_str());
        return kExitUsage;
    }
    const bool overridden = !overrideTexts.empty() || !overrideFile.empty();
    if (overridden && !s.game->readOverrides) {
        std::fprintf(stderr, "simulate: --override: the game %s takes no content overrides\n", name.c_str());
        return kExitUsage;
    }
    if (std::string error;
        overridden && !s.game->readOverrides(overrideFile, overrideTexts, s.overrides, error)) {
        std::fprintf(stderr, "simulate: %s\n", error.c_str());
        return kExitUsage;
    }
    return Coordinate(s);
}

}  // namespace kest
