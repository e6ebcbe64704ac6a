// --game chooses the game a run plays: paint by default, runner on request, anything else refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

// Fills the caller's options, so a test can look at them next to the outcome. The argv pointers
// lead into args, which stays unchanged until the parser returns.
kest::ParseOutcome Parse(std::vector<std::string> args, kest::AppOptions& o) {
    args.insert(args.begin(), "kest-paint");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return kest::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o);
}

TEST(GameOption, PaintByDefaultRunnerOnRequestOthersRefused) {
    kest::AppOptions plain;
    EXPECT_TRUE(Parse({"--headless"}, plain).run);
    EXPECT_EQ(plain.game, "paint");

    kest::AppOptions runner;
    // --levels is accepted because --bot is there too; the pair works for the runner as it does
    // for paint.
    EXPECT_TRUE(Parse({"--game", "runner", "--headless", "--bot", "--levels", "3"}, runner).run);
    EXPECT_EQ(runner.game, "runner");
    EXPECT_EQ(runner.levels, 3);

    kest::AppOptions other;
    // Both streams are captured to keep the refusal out of the test log; the standard output is
    // dropped and the error text must name the refused game.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const kest::ParseOutcome refused = Parse({"--game", "chess"}, other);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(refused.run);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(err.find("chess"), std::string::npos) << err;
}

}  // namespace
