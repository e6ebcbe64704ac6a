// Screenshot: pixels read back from the GL backend's framebuffer, and writing them as a PNG
// (stb_image_write). Rows are kept from the bottom up, so At(x, y) takes screen coordinates as the
// rest of the runtime uses them (origin bottom left, y up); the PNG is written top row first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/core/Math.h"

namespace kest {

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, bottom row first

    bool Empty() const { return width <= 0 || height <= 0; }
    // Out of range: transparent black.
    Color At(int x, int y) const;
    // False with `error` set when the file cannot be written.
    bool WritePng(const std::filesystem::path& file, std::string* error) const;
};

}  // namespace kest
