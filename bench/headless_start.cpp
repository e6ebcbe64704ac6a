// Headless start-up: from nothing to the end of the first frame, as `kest-paint --headless` does it
// (BootRuntime: asset folder, data folder, engine and systems, the type lists, the template root,
// scene 0 with its level and menus, the default configurations; then one frame), timed in this
// process (median of 15 boots, each in a fresh data folder), and the whole program as a new process
// (`kest-paint --headless --frames 1`, median of 15), which adds the process start and exit.
// Goal: at most 40 ms to the first frame.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/TempDir.h"
#include "app/Host.h"
#include "root/KestTemplate.h"
#include "runtime/core/Log.h"

extern char** environ;

namespace {

constexpr double kGoalMs = 40;
constexpr int kBoots = 15;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double BootToFirstFrameMs() {
    TempDir data;
    kest::AppOptions o;
    o.headless = true;
    o.dataDir = data.path;
    const auto start = std::chrono::steady_clock::now();
    int exitCode = 0;
    auto rt = kest::BootRuntime(o, {}, exitCode);
    if (!rt) return -1;
    rt->Step();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rt.reset();
    KestTemplate::ResetAccessors();
    return ms;
}

double ProcessMs(const std::string& exe) {
    TempDir data;
    std::vector<std::string> args = {exe, "--headless", "--frames", "1", "--data-dir", data.path.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", 01, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", 01, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    kest::Log::SetStderrLevel(kest::LogLevel::Error);
    std::vector<double> boots, processes;
    for (int i = 0; i < kBoots; ++i) boots.push_back(BootToFirstFrameMs());
    const double boot = Median(boots);
    std::printf("headless start-up to the first frame, in process: %.1f ms (goal: at most %.0f ms): %s\n",
                boot, kGoalMs, boot >= 0 && boot <= kGoalMs ? "goal met" : "goal NOT met");
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "kest-paint";
    if (ec || !std::filesystem::exists(exe)) return 0;
    for (int i = 0; i < kBoots; ++i) processes.push_back(ProcessMs(exe.string()));
    std::printf(
        "  the whole program (kest-paint --headless --frames 1, with process start and exit): %.1f ms\n",
        Median(processes));
    return 0;
}
