// What the three fuzzers share: their start-up hook and the writing of their seed inputs.
// `FUZZER --make-seeds DIR` writes the target's seed corpus into DIR (scripts/fuzz starts every run
// from it) and exits; any other start goes on to fuzzing. Each target defines MakeSeeds and includes
// this header once, from its one source file.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

namespace fuzz {

inline void WriteSeed(const std::string& dir, const char* name, std::span<const uint8_t> bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteSeed(const std::string& dir, const char* name, std::string_view text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
}

// Writes the target's seed inputs into dir; defined by each fuzzer.
void MakeSeeds(const std::string& dir);

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i + 1 < *argc; ++i) {
        if (std::strcmp((*argv)[i], "--make-seeds") == 0) {
            fuzz::MakeSeeds((*argv)[i + 1]);
            std::exit(0);
        }
    }
    return 0;
}
