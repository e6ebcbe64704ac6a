// ClusterRuns: the balance simulator's runs on a Dask distributed cluster (`simulate --cluster
// tcp://HOST:PORT`, and `tune`, which runs its studies through `simulate`). A driver in Python (the
// text below, run with Debian's /usr/bin/python3, which has python3-distributed) connects to the
// scheduler and submits one task a run; each task runs the same kest-paint on its worker as a
// subprocess with an argument list (`simulate worker --level L --seed S ...`, exactly what a local
// worker plays) and hands back the run's row and picture as bytes, which the driver writes into
// DIR/runs/ as a local worker would. So a study gives the same rows and pictures on a cluster as at
// home. The scheduler re-runs the tasks of a worker that dies or leaves; a task that fails anyway is
// reported in its run's row. The coordinator (Simulator.cpp) collects the rows and keeps its journal,
// so an interrupted study resumes with `--resume`.
// Lifetime: RunOnCluster blocks until every run is back, the driver fails, or `interrupted` is set
// (the driver is then stopped, and with it the tasks it submitted).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kest {

struct ClusterRun {
    int level = 0;
    uint64_t seed = 0;
    std::string name;  // DIR/runs/NAME.csv and NAME.png
};

struct ClusterStudy {
    std::string address;     // tcp://HOST:PORT of the scheduler
    std::string executable;  // the kest-paint the workers run (the same path on every machine)
    std::vector<std::string> workerSettings;  // the study's settings, as a local worker gets them
    double hangSeconds = 1200;                // a run that takes longer on its worker is stopped
    std::filesystem::path outDir;
    std::string python = "/usr/bin/python3";
};

// `finished(index, code, failedAs, note)` is called once per run as it comes back: with the worker's
// exit code and an empty `failedAs` once DIR/runs/NAME.csv is written (when the worker wrote one), or
// with how it failed ("crashed", "hung", "error") and a note saying why. False with `error` when the
// driver could not start, could not reach the scheduler or ended before every run was back.
using ClusterFinished =
    std::function<void(size_t index, int code, const std::string& failedAs, const std::string& note)>;
bool RunOnCluster(const ClusterStudy& study, const std::vector<ClusterRun>& runs,
                  const ClusterFinished& finished, const std::atomic<bool>& interrupted, std::string& error);

// The driver's Python text (for the README's and the tests' sake as much as for RunOnCluster).
const char* ClusterDriverSource();

}  // namespace kest
