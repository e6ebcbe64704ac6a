#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <fstream>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/render/Texture.h"
#include "TempDir.h"

using namespace kest;

namespace {

// A huge image is refused, by either loader, from its header, before gigabytes of pixels are decoded.
TEST(TextureLoading, RefusesImagesAboveTheSizeLimit) {
    TempDir dir;
    struct Case {
        int width, height;
        bool loads;
    };
    const Case cases[] = {{Texture::kMaxTextureSide, 1, true},
                          {Texture::kMaxTextureSide + 1, 1, false},
                          {1, Texture::kMaxTextureSide + 1, false}};
    for (const Case& c : cases) {
        const auto file = dir.path / (std::to_string(c.width) + "x" + std::to_string(c.height) + ".png");
        const std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * static_cast<size_t>(c.height) * 4, 200);
        ASSERT_TRUE(stbi_write_png(file.string().c_str(), c.width, c.height, 4, pixels.data(), c.width * 4));
        for (auto load : {&Texture::LoadFromFile, &Texture::LoadFromFileLazily}) {
            LogCapture cap;
            const auto texture = load(file);
            EXPECT_EQ(texture != nullptr, c.loads) << file;
            if (!c.loads) {
                EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "larger than 8192 x 8192")) << file;
            }
        }
    }
}

// A lazily loaded texture knows its size at once and decodes on the first read, to the same bytes
// an eager load gives; a file that is no image is refused at once, and one whose pixels break after
// a sound header is logged by name when first read and reads as transparent black.
TEST(TextureLoading, LazyLoadDecodesOnFirstReadToTheSameBytes) {
    TempDir dir;
    const auto file = dir.path / "picture.png";
    std::vector<uint8_t> pixels(5 * 3 * 4);
    for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint8_t>(k * 7);
    ASSERT_TRUE(stbi_write_png(file.string().c_str(), 5, 3, 4, pixels.data(), 5 * 4));

    const auto eager = Texture::LoadFromFile(file);
    const auto lazy = Texture::LoadFromFileLazily(file);
    ASSERT_TRUE(eager && lazy);
    EXPECT_FALSE(lazy->Decoded());
    EXPECT_EQ(lazy->Width(), 5);
    EXPECT_EQ(lazy->Height(), 3);
    EXPECT_EQ(lazy->ByteSize(), eager->ByteSize());
    EXPECT_EQ(lazy->PendingUpload(), eager->PendingUpload());
    EXPECT_EQ(std::vector<uint8_t>(lazy->Data(), lazy->Data() + lazy->ByteSize()),
              std::vector<uint8_t>(eager->Data(), eager->Data() + eager->ByteSize()));
    EXPECT_TRUE(lazy->Decoded());

    const auto text = dir.path / "notes.png";
    std::ofstream(text) << "not a picture";
    {
        LogCapture cap;
        EXPECT_EQ(Texture::LoadFromFileLazily(text), nullptr);
        EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "Cannot load texture " + text.string())) << text;
    }

    const auto broken = dir.path / "broken.png";
    const std::string whole = ReadText(file);
    std::ofstream(broken, std::ios::binary) << whole.substr(0, 40);  // the header and little else
    const auto damaged = Texture::LoadFromFileLazily(broken);
    ASSERT_TRUE(damaged);
    LogCapture cap;
    EXPECT_EQ(damaged->GetPixel(1, 1), Color::Clear());
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "Cannot decode texture " + broken.string())) << broken;
}

}  // namespace
