// A Dask cluster on 127.0.0.1 for the cluster test and benchmark: a scheduler and single-threaded
// workers without nannies (so a killed worker stays dead), started from Debian's dask-scheduler and
// dask-worker with their logs in a temporary folder, stopped when it goes.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace loopback {

namespace fs = std::filesystem;

inline pid_t Spawn(std::vector<std::string> args, const fs::path& log) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return rc == 0 ? pid : 0;
}

inline int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    close(s);
    return ntohs(a.sin_port);
}

struct LoopbackCluster {
    TempDir dir;
    std::string address;
    pid_t scheduler = 0;
    std::vector<pid_t> workers;

    explicit LoopbackCluster(int count) {
        const int port = FreePort();
        address = "tcp://127.0.0.1:" + std::to_string(port);
        scheduler = Spawn({"/usr/bin/dask-scheduler", "--host", "127.0.0.1", "--port", std::to_string(port),
                           "--no-dashboard"},
                          dir.path / "scheduler.log");
        for (int k = 0; k < count; ++k) {
            const fs::path local = dir.path / ("worker-" + std::to_string(k));
            fs::create_directories(local);
            workers.push_back(
                Spawn({"/usr/bin/dask-worker", address, "--nthreads", "1", "--no-nanny", "--no-dashboard",
                       "--local-directory", local.string(), "--name", "w" + std::to_string(k)},
                      dir.path / ("worker-" + std::to_string(k) + ".log")));
        }
    }
    ~LoopbackCluster() {
        for (pid_t pid : workers) Stop(pid);
        Stop(scheduler);
    }
    // Blocks until `count` workers have joined the scheduler (or a minute has passed).
    bool WaitForWorkers(int count) const {
        const pid_t pid =
            Spawn({"/usr/bin/python3", "-c",
                   "import sys\nfrom distributed import Client\n"
                   "Client(sys.argv[1], timeout=60).wait_for_workers(int(sys.argv[2]), timeout=60)",
                   address, std::to_string(count)},
                  dir.path / "wait.log");
        int status = 0;
        return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    static void Stop(pid_t pid) {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
};

inline bool DaskInstalled() {
    return access("/usr/bin/dask-scheduler", X_OK) == 0 && access("/usr/bin/dask-worker", X_OK) == 0;
}

}  // namespace loopback
