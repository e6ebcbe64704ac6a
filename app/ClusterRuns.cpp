#include "app/ClusterRuns.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "runtime/core/Log.h"

extern char** environ;

namespace kest {
namespace {

namespace fs = std::filesystem;

// Run as `python3 -c SOURCE ADDRESS OUT_DIR EXECUTABLE HANG_SECONDS RUNS_FILE SETTING...`; RUNS_FILE
// holds "INDEX<tab>LEVEL<tab>SEED<tab>NAME" a line. It answers on standard output, a line a run:
//   done<tab>INDEX<tab>CODE               the run's files are in OUT_DIR/runs/
//   failed<tab>INDEX<tab>HOW<tab>NOTE     no row (HOW: crashed, hung or error)
//   error<tab>MESSAGE                     the study cannot go on (no scheduler, ...)
// The task is a plain function of this script: Dask pickles it by value, so the workers need only
// python3-distributed and kest-paint, not this file.
constexpr const char* kDriver = R"PY(
import os, shutil, subprocess, sys, tempfile, uuid


def run_one(exe, settings, level, seed, hang):
    """One run on a worker: kest-paint plays it in a folder of its own; its row and picture come back."""
    base = None
    try:
        from distributed import get_worker
        base = get_worker().local_directory
    except Exception:
        pass
    folder = tempfile.mkdtemp(prefix="kest-run-", dir=base)
    try:
        row, picture = os.path.join(folder, "row.csv"), os.path.join(folder, "picture.png")
        data = os.path.join(folder, "data")
        os.makedirs(data)
        command = [exe, "simulate", "worker"] + list(settings) + [
            "--level", str(level), "--seed", str(seed), "--data-dir", data, "--result", row, "--picture", picture]
        try:
            done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=hang)
        except subprocess.TimeoutExpired:
            return {"failed": "hung", "note": "no decision after %g s of wall time on its worker; the run was stopped" % hang}
        except OSError as e:
            return {"failed": "error", "note": "the worker could not start %s: %s" % (exe, e)}
        if done.returncode < 0:
            return {"failed": "crashed", "note": "the worker died of signal %d" % -done.returncode,
                    "log": done.stdout[-65536:]}
        out = {"code": done.returncode, "log": done.stdout[-65536:]}
        for key, path in (("row", row), ("picture", picture)):
            if os.path.exists(path):
                with open(path, "rb") as f:
                    out[key] = f.read()
        return out
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def say(*fields):
    sys.stdout.write("\t".join(str(f).replace("\t", " ").replace("\n", " ") for f in fields) + "\n")
    sys.stdout.flush()


def write(path, data):
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)


def main():
    address, out_dir, exe, hang, runs_file = sys.argv[1:6]
    settings = sys.argv[6:]
    with open(runs_file) as f:
        runs = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    try:
        from distributed import Client, as_completed
    except ImportError as e:
        say("error", "python3-distributed is not installed for %s (%s); scripts/setup installs it" % (sys.executable, e))
        return 3
    try:
        client = Client(address, timeout="30s")
    except Exception as e:
        say("error", "cannot reach the Dask scheduler at %s: %s" % (address, e))
        return 3
    token = uuid.uuid4().hex[:12]
    futures = {}
    for index, level, seed, name in runs:
        future = client.submit(run_one, exe, settings, int(level), int(seed), float(hang),
                               key="kest-run-%s-%s" % (token, name), pure=False, retries=1)
        futures[future] = (index, name)
    for future in as_completed(futures):
        index, name = futures.pop(future)
        try:
            r = future.result()
        except Exception as e:
            say("failed", index, "error", "the cluster could not run it: %s: %s" % (type(e).__name__, e))
            continue
        if r.get("log") and (r.get("failed") or r.get("code")):
            write(os.path.join(out_dir, "logs", name + ".log"), r["log"])
        if r.get("failed"):
            say("failed", index, r["failed"], r["note"])
            continue
        if "picture" in r:
            write(os.path.join(out_dir, "runs", name + ".png"), r["picture"])
        if "row" in r:
            write(os.path.join(out_dir, "runs", name + ".csv"), r["row"])
        say("done", index, r["code"])
    client.close()
    return 0


sys.exit(main())
)PY";

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream parts(line);
    for (std::string f; std::getline(parts, f, '\t');) fields.push_back(f);
    return fields;
}

}  // namespace

const char* ClusterDriverSource() {
    return kDriver;
}

bool RunOnCluster(const ClusterStudy& study, const std::vector<ClusterRun>& runs,
                  const ClusterFinished& finished, const std::atomic<bool>& interrupted, std::string& error) {
    const fs::path runsFile = study.outDir / "logs" / "cluster-runs.tsv";
    {
        std::ofstream out(runsFile);
        for (size_t i = 0; i < runs.size(); ++i)
            out << i << '\t' << runs[i].level << '\t' << runs[i].seed << '\t' << runs[i].name << '\n';
        if (!out) {
            error = Str("cannot write ", runsFile.string());
            return false;
        }
    }
    const fs::path logFile = study.outDir / "logs" / "cluster.log";
    std::vector<std::string> args = {study.python,
                                     "-c",
                                     kDriver,
                                     study.address,
                                     study.outDir.string(),
                                     study.executable,
                                     Str(study.hangSeconds),
                                     runsFile.string()};
    for (const std::string& a : study.workerSettings) args.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int answers[2];
    if (pipe2(answers, O_CLOEXEC) != 0) {
        error = "cannot make a pipe for the cluster driver";
        return false;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, answers[1], STDOUT_FILENO);
    // Dask's own messages (connections, retries) go to a log beside the results.
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, study.python.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    close(answers[1]);
    if (rc != 0) {
        close(answers[0]);
        error = Str("cannot start ", study.python, " for the cluster: ", std::strerror(rc));
        return false;
    }
    std::string received, failure;
    size_t back = 0;
    bool open = true;
    while (open && !interrupted) {
        pollfd fd{answers[0], POLLIN, 0};
        const int ready = poll(&fd, 1, 200);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(answers[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            open = false;
            break;
        }
        received.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = received.find('\n')) != std::string::npos; received.erase(0, end + 1)) {
            const std::vector<std::string> f = SplitTabs(received.substr(0, end));
            if (f.size() == 2 && f[0] == "error") failure = f[1];
            size_t index = 0;
            if (f.size() < 3 || (index = std::strtoull(f[1].c_str(), nullptr, 10)) >= runs.size()) continue;
            if (f[0] == "done") {
                finished(index, std::atoi(f[2].c_str()), "", "");
                ++back;
            } else if (f[0] == "failed" && f.size() == 4) {
                finished(index, 2, f[2], f[3]);
                ++back;
            }
        }
    }
    close(answers[0]);
    if (interrupted) kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (interrupted || back == runs.size()) return true;
    error = !failure.empty() ? failure
                             : Str("the cluster driver ended with ", back, " of ", runs.size(),
                                   " runs back (status ", status, "; ", logFile.string(), " says why)");
    return false;
}

}  // namespace kest
