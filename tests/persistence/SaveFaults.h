// Ways to make a save in the data folder fail, for the modules' save-failure tests. Each runs `save`
// while the fault is in place and removes the fault afterwards. Written to work as root too, where
// permission bits stop nothing.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

struct SaveFault {
    const char* name;
    std::function<void(const std::filesystem::path& dataDir, const std::function<void()>& save)> run;
};

inline std::vector<SaveFault> SaveFaults() {
    return {
#ifndef __EMSCRIPTEN__
        // The disk fills up mid-write: a file-size limit makes the write fail with EFBIG. (The
        // WebAssembly build has no file-size limits; the other faults run there.)
        {"disk full",
         [](const std::filesystem::path&, const std::function<void()>& save) {
             rlimit old{};
             getrlimit(RLIMIT_FSIZE, &old);
             auto oldHandler = signal(SIGXFSZ, SIG_IGN);
             rlimit tiny = old;
             tiny.rlim_cur = 16;
             setrlimit(RLIMIT_FSIZE, &tiny);
             save();
             setrlimit(RLIMIT_FSIZE, &old);
             signal(SIGXFSZ, oldHandler);
         }},
#endif
        // The data folder is replaced by a regular file while the game runs.
        {"data folder replaced by a file",
         [](const std::filesystem::path& dataDir, const std::function<void()>& save) {
             std::filesystem::path moved = dataDir;
             moved += ".moved";
             std::filesystem::rename(dataDir, moved);
             { std::ofstream(dataDir) << "not a folder"; }
             save();
             std::filesystem::remove(dataDir);
             std::filesystem::rename(moved, dataDir);
         }},
    };
}
