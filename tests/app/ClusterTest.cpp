// The balance simulator on a Dask cluster on 127.0.0.1 (a scheduler and two workers, Debian's
// python3-distributed): a study gives the same rows and pictures as the same study run locally, and a
// worker killed in the middle of it leaves every row in place (the scheduler runs its tasks again on
// the other worker). Skipped, saying why, where python3-distributed is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackCluster.h"
#include "TempDir.h"
#include "app/Simulator.h"

namespace {

namespace fs = std::filesystem;
using loopback::DaskInstalled;
using loopback::LoopbackCluster;

int Simulate(std::vector<std::string> args) {
    args.insert(args.begin(), "simulate");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return kest::RunSimulate(static_cast<int>(argv.size()), argv.data());
}

std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The study both sides play: two levels, four seeds, the bot at its default skill.
std::vector<std::string> Study(const fs::path& out) {
    return {"--levels",
            "1-2",
            "--runs",
            "4",
            "--seed",
            "31",
            "--max-level-seconds",
            "60",
            "--out",
            out.string(),
            "--worker-executable",
            KEST_PAINT_EXE};
}

void ExpectSameStudy(const fs::path& local, const fs::path& cluster) {
    const std::vector<std::string> rows = Lines(local / "results.csv");
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(Lines(cluster / "results.csv"), rows);
    for (const auto& entry : fs::directory_iterator(local / "runs"))
        EXPECT_EQ(Bytes(cluster / "runs" / entry.path().filename()), Bytes(entry.path()))
            << entry.path().filename();
    EXPECT_EQ(Bytes(cluster / "level-1.png"), Bytes(local / "level-1.png"));
}

TEST(ClusterStudy, RowsEqualTheLocalRunsEvenWhenAWorkerIsKilled) {
    if (!DaskInstalled()) GTEST_SKIP() << "python3-distributed is not installed (scripts/setup installs it)";
    TempDir dir;
    const fs::path local = dir.path / "local", whole = dir.path / "cluster", killed = dir.path / "killed";
    std::vector<std::string> args = Study(local);
    args.insert(args.end(), {"--jobs", "2"});
    ASSERT_EQ(Simulate(args), 0);

    LoopbackCluster cluster(2);
    args = Study(whole);
    args.insert(args.end(), {"--cluster", cluster.address});
    ASSERT_EQ(Simulate(args), 0) << Bytes(whole / "logs" / "cluster.log");
    ExpectSameStudy(local, whole);

    // Worker 0 is killed once the first row of the next study is in; its task goes to worker 1.
    std::thread killer([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Lines(killed / "finished.csv").empty() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(cluster.workers[0], SIGKILL);
    });
    args = Study(killed);
    args.insert(args.end(), {"--cluster", cluster.address});
    const int code = Simulate(args);
    killer.join();
    int status = 0;
    EXPECT_EQ(waitpid(cluster.workers[0], &status, WNOHANG), cluster.workers[0]) << "worker 0 was not killed";
    cluster.workers[0] = 0;
    ASSERT_EQ(code, 0) << Bytes(killed / "logs" / "cluster.log");
    ExpectSameStudy(local, killed);
}

}  // namespace
