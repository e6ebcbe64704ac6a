// The command line's answers to wrong values, the exit codes, the save tool's refusals, the second
// instance on one data folder, and a table of hostile command lines run through the real program.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Host.h"
#include "app/SaveTool.h"
#include "runtime/core/Log.h"
#include "runtime/storage/DataFolderLock.h"
#include "TempDir.h"

using namespace kest;

namespace {

// Everything one parse produced: its outcome, the text it wrote to each stream and the options it
// filled in.
struct Parsed {
    ParseOutcome outcome;
    std::string errors;
    std::string output;
    AppOptions options;
};

// Puts the program name in front, as argv[0], so tests list just the arguments. Both streams are
// captured around the call, which keeps usage text out of the test log and lets tests search it.
Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "kest-paint");
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not grow or be reassigned until
    // the parse is over.
    for (std::string& a : args) argv.push_back(a.data());
    Parsed p;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    p.outcome = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), p.options);
    p.output = testing::internal::GetCapturedStdout();
    p.errors = testing::internal::GetCapturedStderr();
    return p;
}

TEST(CommandLine, WrongNumbersAreNamedInWords) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The numbers probe the edges of each type: 99999999999 does not fit a 32-bit int, and
    // 18446744073709551616 is 2^64, one more than a uint64_t holds. "2.5" must be refused as a
    // whole, not read as 2 up to the point. The --levels 3 row has a good number and fails for the
    // missing --bot.
    const Case cases[] = {
        {{"--frames", "-1"}, "--frames needs a whole number of at least 0 (got \"-1\")"},
        {{"--frames", "abc"}, "--frames needs a whole number of at least 0 (got \"abc\")"},
        {{"--frames", "2.5"}, "--frames needs a whole number of at least 0 (got \"2.5\")"},
        {{"--frames", "99999999999"}, "--frames needs a whole number of at most 2147483647 (got \"99999999999\")"},
        {{"--levels", "0"}, "--levels needs a whole number of at least 1 (got \"0\")"},
        {{"--headless", "--levels", "3"}, "--levels needs --bot: the bot plays the levels"},
        {{"--seed", "-5"}, "--seed needs a whole number of at least 0 (got \"-5\")"},
        {{"--seed", "18446744073709551616"},
         "--seed needs a whole number of at most 18446744073709551615 (got \"18446744073709551616\")"},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.args);
        EXPECT_FALSE(p.outcome.run) << c.message;
        EXPECT_EQ(p.outcome.exitCode, kExitUsage) << c.message;
        EXPECT_NE(p.errors.find(c.message), std::string::npos) << p.errors;
        EXPECT_EQ(p.errors.find("309"), std::string::npos);
    }
}

TEST(CommandLine, GoodNumbersAndExitCodes) {
    // The lowest frame count and the highest seed are both valid, so the limits themselves are
    // included in the ranges.
    const Parsed p =
        Parse({"--headless", "--bot", "--frames", "0", "--levels", "3", "--seed", "18446744073709551615"});
    ASSERT_TRUE(p.outcome.run) << p.errors;
    EXPECT_EQ(p.options.frames, 0);
    EXPECT_EQ(p.options.levels, 3);
    EXPECT_EQ(p.options.seed, 18446744073709551615ull);
    // The flag tells a seed typed by the user from the default one, which the value alone could
    // not do.
    EXPECT_TRUE(p.options.seedGiven);
    EXPECT_FALSE(Parse({"--headless"}).options.seedGiven);

    const Parsed help = Parse({"--help"});
    // Help ends the program without a run, yet it is a success, so run and exitCode have to be
    // checked separately.
    EXPECT_FALSE(help.outcome.run);
    EXPECT_EQ(help.outcome.exitCode, kExitOk);
    EXPECT_NE(help.output.find("Exit codes:"), std::string::npos);
    EXPECT_NE(help.output.find("4  another kest-paint is running with this data folder"), std::string::npos);
    // An unknown option or a missing argument is a usage error too, with the same code.
    EXPECT_EQ(Parse({"--no-such-option"}).outcome.exitCode, kExitUsage);
    EXPECT_EQ(Parse({"save", "dump"}).outcome.exitCode, kExitUsage);
}

TEST(CommandLine, TheAdProviderIsNoneOrValidHouseSettings) {
    EXPECT_EQ(Parse({"--headless"}).options.ads, "none");
    const Parsed house = Parse({"--headless", "--ads", "house:fill=0.8,seconds=3,banner=on"});
    EXPECT_TRUE(house.outcome.run) << house.errors;
    EXPECT_EQ(house.options.ads, "house:fill=0.8,seconds=3,banner=on");
    // Three different faults: an unknown provider, a fill of 1.5 and a banner setting that is
    // neither on nor off. They are refused while parsing, before a host is started.
    for (const char* bad : {"bogus", "house:fill=1.5", "house:banner=maybe"}) {
        const Parsed p = Parse({"--headless", "--ads", bad});
        EXPECT_FALSE(p.outcome.run) << bad;
        EXPECT_EQ(p.outcome.exitCode, kExitUsage) << bad;
        EXPECT_NE(p.errors.find("--ads"), std::string::npos) << p.errors;
    }
}

// Both games play the template's level flow, so either takes --flow.
TEST(CommandLine, TheFlowIsPlainOrRewardsForEitherGame) {
    EXPECT_EQ(Parse({"--headless"}).options.flow, "") << "without --flow the scene's own flow plays";
    for (const char* game : {"paint", "runner"})
        for (const char* flow : {"plain", "rewards"}) {
            const Parsed p = Parse({"--headless", "--game", game, "--flow", flow});
            EXPECT_TRUE(p.outcome.run) << game << " " << flow << ": " << p.errors;
            EXPECT_EQ(p.options.flow, flow);
        }
    const Parsed p = Parse({"--flow", "fast"});
    EXPECT_FALSE(p.outcome.run);
    EXPECT_EQ(p.outcome.exitCode, kExitUsage);
    EXPECT_NE(p.errors.find("--flow"), std::string::npos) << p.errors;
}

// Each case gives the tool one input or output it cannot use and expects the failure code, a
// message with the reason and no trace on disk.
TEST(SaveTool, ReportsUnusableInputsAndOutputs) {
    TempDir dir;
    std::filesystem::create_directory(dir.path / "folder");
    { std::ofstream(dir.path / "shop.json") << R"({"coins": 5, "unlockedItems": [], "equippedItems": [],
        "nextFreeUnlock": null, "nextFreeUnlockProgress": 0})"; }
    // The shop file above is valid, so the case that writes to this link can fail on its output
    // alone.
    std::filesystem::create_symlink("/dev/full", dir.path / "full");
    // Opening a FIFO for reading normally blocks until someone writes to it. The tool has to look
    // at the file type first, or this test would hang instead of failing.
    ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0644), 0);
    struct Case {
        bool dump;
        std::filesystem::path input, output;
        const char* message;
    };
    // Rows with dump set read a save and have no output path; the others turn JSON into a save.
    const Case cases[] = {
        {false, dir.path / "folder", dir.path / "out.dat", "Is a directory"},
        {false, dir.path / "shop.json", dir.path / "full", "it is a symbolic link, not a regular file"},
        {true, dir.path / "fifo", {}, "it is a FIFO, not a regular file"},
        {true, dir.path / "folder", {}, "Is a directory"},
    };
    for (const Case& c : cases) {
        AppOptions o;
        o.saveDump = c.dump;
        // Exactly one of the two modes is set for each case.
        o.saveWrite = !c.dump;
        o.saveKind = "shop";
        o.saveInput = c.input;
        o.saveOutput = c.output;
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunSaveTool(o), kExitFailed) << c.message;
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    // The link must still be a link: a tool that wrote a temporary file and renamed it over the
    // target would have replaced it with a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path / "full"));
    // A failed read of the input must not leave an empty or partial output behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "out.dat"));
}

TEST(HeadlessHost, ASecondInstanceOnTheSameDataFolderStops) {
    TempDir data;
    // Kept in a variable so that the lock is held until the test ends; as a temporary it would be
    // released before RunHeadless tries to take it.
    const auto other = DataFolderLock::TryAcquire(data.path);  // the "first instance"
    ASSERT_TRUE(other);
    AppOptions o;
    o.headless = true;
    o.frames = 1;
    o.dataDir = data.path;
    LogCapture cap;
    EXPECT_EQ(RunHeadless(o), kExitDataFolderInUse);
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "another instance is running with the data folder"));
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "pass --data-dir with another folder"));
    // The refused instance stops before it writes any level progress into the other one's folder.
    EXPECT_FALSE(std::filesystem::exists(data.path / "levels.dat"));
}

// Runs the real program through the shell in `dir` (arguments quoted, so an empty one stays an
// argument), after `limit` (shell commands such as "ulimit -f 0; ") that apply to the program alone;
// answers its exit code with stdout and stderr together.
struct ProgramRun {
    int code = -1;
    std::string output;
};
ProgramRun RunProgram(const std::vector<std::string>& args, const std::filesystem::path& dir,
                      const std::string& limit = {}) {
    std::string program = "'" + std::string(KEST_PAINT_EXE) + "'";
    for (const std::string& a : args) {
        std::string quoted;
        for (char c : a) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        program += " '" + quoted + "'";
    }
    // The output goes through a pipe, so a file-size limit on the program does not cut it off.
    const std::string command = "cd '" + dir.string() + "' && { (" + limit + "exec " + program +
                                " 2>&1); echo $? >&3; } 3>exit-code.txt | cat >output.txt";
    ProgramRun run;
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream code(dir / "exit-code.txt");
    code >> run.code;
    std::ifstream in(dir / "output.txt");
    run.output.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

// Hostile command lines: every one ends with the exit code README's table gives and a message that
// names the option or the file; none writes outside what it was asked to.
TEST(CommandLine, HostileCommandLinesEndWithTheirExitCodeAndAMessage) {
    TempDir dir;
    { std::ofstream(dir.path / "a-file") << "not a folder"; }
    {
        // More passed levels than the game reads back from a save file.
        std::ofstream big(dir.path / "big.json");
        big << R"({"passedLevels": [)";
        for (int i = 0; i < 40000; ++i) big << (i ? "," : "") << "\"level-" << i << "\"";
        big << R"(], "highscores": [], "activeLevelIndex": 0, "activeLevelID": null, "stage": 0, "checkpoint": 0,
                 "totalPlayedLevelCount": 0})";
    }
    ASSERT_EQ(std::system(("'" + std::string(KEST_PAINT_EXE) + "' --headless --frames 1 --data-dir '" +
                           (dir.path / "fresh").string() + "' >/dev/null 2>&1")
                              .c_str()),
              0);
    std::filesystem::create_symlink(dir.path / "fresh" / "levels.dat", dir.path / "link.dat");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
        std::string prefix = {};
    };
    const Case cases[] = {
        {{"--help"}, kExitOk, "kest-paint simulate --help"},
        {{"--headless", "--data-dir", ""}, kExitUsage, "--data-dir: needs a value (got an empty one)"},
        {{"--headless", "--replay", ""}, kExitUsage, "--replay: needs a value (got an empty one)"},
        {{"--headless", "--script", ""}, kExitUsage, "--script: needs a value (got an empty one)"},
        {{"--headless", "--record", ""}, kExitUsage, "--record: needs a value (got an empty one)"},
        {{"--offscreen", "--screenshot", ""}, kExitUsage, "--screenshot: needs a value (got an empty one)"},
        {{"--headless", "--bot", "--bot-skill", "nan"},
         kExitUsage,
         "--bot-skill: \"nan\" is not a number in 0..1"},
        {{"--headless", "--bot", "--levels", "1", "--max-level-seconds", "nan"},
         kExitUsage,
         "--max-level-seconds: \"nan\" is not a number in 1..86400"},
        {{"simulate", "--runs", "abc"}, kExitUsage, "--runs"},
        {{"simulate", "--seed", "-1"}, kExitUsage, "--seed needs a whole number of at least 0 (got \"-1\")"},
        {{"simulate", "--levels", "11"}, kExitUsage, "there is no level 11"},
        {{"simulate", "--levels", "1", "--runs", "2", "--shard", "3/3"},
         kExitUsage,
         "--shard 3/3 selects no run: there are only 2 runs in all"},
        {{"simulate", "--bot-skill", "nan"}, kExitUsage, "--bot-skill: \"nan\" is not a number in 0..1"},
        {{"simulate", "--out", ""}, kExitUsage, "--out: needs a value"},
        {{"save", "write", "gallery", "big.json", "big.dat"},
         kExitFailed,
         "the record is more than the game reads back from a save file"},
        {{"save", "dump", "link.dat"}, kExitFailed, "it is a symbolic link, not a regular file"},
        // A data folder where no lock can be taken: refused, not run unguarded.
        {{"--headless", "--frames", "1", "--data-dir", "a-file"},
         kExitCannotStart,
         "Cannot start: cannot open the lock file"},
        // A run whose saves all fail has failed, though the previous files are kept.
        {{"--headless", "--frames", "60", "--data-dir", "limited"},
         kExitFailed,
         "save(s) of the progress or the preferences could not be written",
         "ulimit -f 0; "},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += " '" + a + "'";
        SCOPED_TRACE(shown);
        const ProgramRun run = RunProgram(c.args, dir.path, c.prefix);
        EXPECT_EQ(run.code, c.code) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path / "big.dat"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path / "a-file"));
    // Nothing was written into a folder named by an empty value (the player's default folder).
    EXPECT_FALSE(std::filesystem::exists(dir.path / "levels.dat"));
}

}  // namespace
