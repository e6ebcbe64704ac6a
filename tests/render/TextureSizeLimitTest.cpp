/*
 * Writes real PNG files just at and just above the side limit into a temporary directory, then
 * loads each one. An image at the limit must load; one pixel more on either side must give a null
 * texture and a logged error.
 */
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <vector>

#include "runtime/core/Log.h"
#include "runtime/render/Texture.h"
#include "TempDir.h"

using namespace kest;

namespace {

// A huge image is refused from its header, before gigabytes of pixels are decoded.
TEST(TextureLoading, RefusesImagesAboveTheSizeLimit) {
    TempDir dir;
    struct Case {
        int width, height;
        bool loads;
    };
    // The other side is 1, so even the longest image needs only about 32 KB of pixels.
    const Case cases[] = {{Texture::kMaxTextureSide, 1, true},
                          {Texture::kMaxTextureSide + 1, 1, false},
                          {1, Texture::kMaxTextureSide + 1, false}};
    for (const Case& c : cases) {
        const auto file = dir.path / (std::to_string(c.width) + "x" + std::to_string(c.height) + ".png");
        const std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * static_cast<size_t>(c.height) * 4, 200);
        ASSERT_TRUE(stbi_write_png(file.string().c_str(), c.width, c.height, 4, pixels.data(), c.width * 4));
        // A new capture per case keeps an earlier refusal from satisfying a later check.
        LogCapture cap;
        const auto texture = Texture::LoadFromFile(file);
        EXPECT_EQ(texture != nullptr, c.loads) << file;
        if (!c.loads) {
            EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "larger than 8192 x 8192")) << file;
        }
    }
}

}  // namespace
