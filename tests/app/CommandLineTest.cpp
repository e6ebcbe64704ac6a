// The command line's answers to wrong values, the exit codes, the save tool's refusals and the
// second instance on one data folder.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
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

struct Parsed {
    ParseOutcome outcome;
    std::string errors;
    std::string output;
    AppOptions options;
};

Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "kest-paint");
    std::vector<char*> argv;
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
    const Parsed p =
        Parse({"--headless", "--bot", "--frames", "0", "--levels", "3", "--seed", "18446744073709551615"});
    ASSERT_TRUE(p.outcome.run) << p.errors;
    EXPECT_EQ(p.options.frames, 0);
    EXPECT_EQ(p.options.levels, 3);
    EXPECT_EQ(p.options.seed, 18446744073709551615ull);
    EXPECT_TRUE(p.options.seedGiven);
    EXPECT_FALSE(Parse({"--headless"}).options.seedGiven);

    const Parsed help = Parse({"--help"});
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
    for (const char* bad : {"bogus", "house:fill=1.5", "house:banner=maybe"}) {
        const Parsed p = Parse({"--headless", "--ads", bad});
        EXPECT_FALSE(p.outcome.run) << bad;
        EXPECT_EQ(p.outcome.exitCode, kExitUsage) << bad;
        EXPECT_NE(p.errors.find("--ads"), std::string::npos) << p.errors;
    }
}

TEST(CommandLine, TheFlowIsPlainOrRewardsAndOnlyThePaintGames) {
    EXPECT_EQ(Parse({"--headless"}).options.flow, "") << "without --flow the scene's own flow plays";
    for (const char* flow : {"plain", "rewards"}) {
        const Parsed p = Parse({"--headless", "--flow", flow});
        EXPECT_TRUE(p.outcome.run) << p.errors;
        EXPECT_EQ(p.options.flow, flow);
    }
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--flow", "fast"}, {"--flow", "rewards", "--game", "runner"}}) {
        const Parsed p = Parse(bad);
        EXPECT_FALSE(p.outcome.run) << bad[1];
        EXPECT_EQ(p.outcome.exitCode, kExitUsage) << bad[1];
        EXPECT_NE(p.errors.find("--flow"), std::string::npos) << p.errors;
    }
}

TEST(SaveTool, ReportsUnusableInputsAndOutputs) {
    TempDir dir;
    std::filesystem::create_directory(dir.path / "folder");
    { std::ofstream(dir.path / "shop.json") << R"({"coins": 5, "unlockedItems": [], "equippedItems": [],
        "nextFreeUnlock": null, "nextFreeUnlockProgress": 0})"; }
    std::filesystem::create_symlink("/dev/full", dir.path / "full");
    ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0644), 0);
    struct Case {
        bool dump;
        std::filesystem::path input, output;
        const char* message;
    };
    const Case cases[] = {
        {false, dir.path / "folder", dir.path / "out.dat", "Is a directory"},
        {false, dir.path / "shop.json", dir.path / "full", "it is a symbolic link, not a regular file"},
        {true, dir.path / "fifo", {}, "it is a FIFO, not a regular file"},
        {true, dir.path / "folder", {}, "Is a directory"},
    };
    for (const Case& c : cases) {
        AppOptions o;
        o.saveDump = c.dump;
        o.saveWrite = !c.dump;
        o.saveKind = "shop";
        o.saveInput = c.input;
        o.saveOutput = c.output;
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunSaveTool(o), kExitFailed) << c.message;
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path / "full"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "out.dat"));
}

TEST(HeadlessHost, ASecondInstanceOnTheSameDataFolderStops) {
    TempDir data;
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
    EXPECT_FALSE(std::filesystem::exists(data.path / "levels.dat"));
}

}  // namespace
