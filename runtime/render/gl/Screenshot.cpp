#include "runtime/render/gl/Screenshot.h"

#include <stb/stb_image_write.h>

#include "runtime/core/Log.h"
#include "runtime/render/Texture.h"

namespace kest {

Color Screenshot::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    const uint8_t* p =
        rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {ByteToChannel(p[0]), ByteToChannel(p[1]), ByteToChannel(p[2]), ByteToChannel(p[3])};
}

bool Screenshot::WritePng(const std::filesystem::path& file, std::string* error) const {
    if (Empty()) {
        if (error) *error = "there is no picture to write";
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // PNG rows run top first; ours bottom first.
    stbi_flip_vertically_on_write(1);
    const int ok = stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4);
    stbi_flip_vertically_on_write(0);
    if (!ok) {
        if (error) *error = Str("cannot write ", file.string());
        return false;
    }
    return true;
}

}  // namespace kest
