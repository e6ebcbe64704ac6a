// Soak run: the bot plays many levels headless through the real menus (as `kest-paint --headless
// --bot --levels N`), in a fresh data folder, saving after every level as the game does. Prints the
// resident memory after the first level, its peak and its final value, then decodes every save file
// the run left behind. Not a test: a long run to show that nothing grows and nothing is lost.
// Goal: resident memory flat after the first level and at most 40 MB; every save file decodes.
// Usage: bench_soak [LEVELS] (default 200).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Host.h"
#include "games/paint/LevelRunMonitor.h"
#include "games/paint/PaintBot.h"
#include "persistence/SaveCodec.h"
#include "persistence/SaveFile.h"
#include "root/GameManager.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/storage/FileIo.h"
#include "runtime/storage/PreferenceStore.h"

namespace {

// A level neither side has won after this much play is skipped the way the player can skip one
// (the skip button's rewarded ad, then the level counts as completed), so the soak goes on.
constexpr int kMaxFramesPerLevel = 60 * 150;

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double PeakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

// Decodes one save file of the folder with its own decoder; prints the outcome.
template <typename Decode>
bool CheckFile(const std::filesystem::path& file, Decode decode) {
    std::string error;
    const auto bytes = kest::ReadFile(file, &error, nullptr, KestTemplateNamespace::kMaxSaveFileBytes);
    if (!bytes) {
        std::printf("  %s: %s\n", file.filename().c_str(), error.c_str());
        return false;
    }
    const bool ok = decode(*bytes, error);
    std::printf("  %s: %zu bytes, %s%s\n", file.filename().c_str(), bytes->size(), ok ? "decodes" : "DOES NOT DECODE: ",
                ok ? "" : error.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int levels = argc > 1 ? std::atoi(argv[1]) : 200;
    if (levels < 1) {
        std::fprintf(stderr, "bench_soak: LEVELS needs a whole number of at least 1\n");
        return 2;
    }
    kest::Log::SetStderrLevel(kest::LogLevel::Warning);
    char pattern[] = "/tmp/kest-soak-XXXXXX";
    if (!::mkdtemp(pattern)) return 2;
    const std::filesystem::path data = pattern;

    kest::AppOptions options;
    options.headless = true;
    options.bot = true;
    options.levels = levels;
    options.dataDir = data;
    kest::HostBackends backends;
    backends.systems.input = PaintBot::MakeSource(options.seed);
    int exitCode = 0;
    auto rt = kest::BootRuntime(options, std::move(backends), exitCode);
    if (!rt) return exitCode;

    LevelRunMonitor monitor;
    double afterFirst = 0;
    double sampledPeak = 0;  // the largest value read after a level, beside the kernel's peak
    int won = 0;
    int framesSinceResult = 0;
    int skipped = 0;
    size_t reported = 0;
    while (reported < static_cast<size_t>(levels)) {
        rt->Step();
        monitor.Poll();
        if (++framesSinceResult > kMaxFramesPerLevel) {
            GameManager* game = rt->FindComponent<GameManager>();
            if (!game || ++skipped > levels) {
                std::printf("level %zu: undecided after %d s of play; stopping\n", reported + 1, kMaxFramesPerLevel / 60);
                break;
            }
            std::printf("level %zu: undecided after %d s of play; skipped\n", reported + 1, kMaxFramesPerLevel / 60);
            game->SkipLevel();
            framesSinceResult = 0;
        }
        for (; reported < monitor.Results().size() && reported < static_cast<size_t>(levels); ++reported) {
            framesSinceResult = 0;
            sampledPeak = std::max(sampledPeak, ResidentMb());
            if (monitor.Results()[reported].Describe().find("player won") != std::string::npos) ++won;
            if (reported == 0) afterFirst = ResidentMb();
            if ((reported + 1) % 20 == 0 || reported == 0)
            {
                std::printf("level %zu: resident %.1f MB\n", reported + 1, ResidentMb());
                std::fflush(stdout);
            }
        }
    }
    rt->RunFrames(4 * 60);  // the last level-end menu and its save
    const double final = ResidentMb();
    // The two counters round differently; the larger one is reported.
    const double peak = std::max({PeakMb(), sampledPeak, final});
    rt.reset();

    std::printf("\nPlayed %zu of %d levels headless (player won %d; %d undecided levels skipped).\n", reported,
                levels, won, skipped);
    std::printf("Resident memory: after level 1 %.1f MB, final %.1f MB, peak %.1f MB "
                "(goal: flat after the first level, at most 40 MB) -- %s\n",
                afterFirst, final, peak, peak <= 40 && final <= afterFirst + 2 ? "goal met" : "goal NOT met");
    std::printf("Save files in %s:\n", data.c_str());
    bool allDecode = true;
    allDecode &= CheckFile(data / "levels.dat", [](auto bytes, std::string& error) {
        auto r = KestTemplateNamespace::DecodeGallery(bytes);
        error = r.error;
        if (r.Ok()) std::printf("  (levels.dat: totalPlayedLevelCount %d)\n", r.record->totalPlayedLevelCount);
        return r.Ok();
    });
    if (std::filesystem::exists(data / "configuration.dat")) {
        allDecode &= CheckFile(data / "configuration.dat", [](auto bytes, std::string& error) {
            auto r = KestTemplateNamespace::DecodeShop(bytes);
            error = r.error;
            return r.Ok();
        });
    }
    allDecode &= CheckFile(data / kest::PreferenceStore::kFileName, [](auto bytes, std::string& error) {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return kest::PreferenceStore::Parse(text, &error).has_value();
    });
    std::printf("Every save file decodes: %s\n", allDecode ? "yes" : "NO");
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    return allDecode && reported == static_cast<size_t>(levels) ? 0 : 1;
}
