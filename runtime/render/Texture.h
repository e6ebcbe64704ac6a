// Texture: a CPU-side RGBA8 image with per-pixel read and write, and the upload step that tells the
// render backend which part changed. The paint surface writes its drawing texture through here every
// frame, so the raw byte access (Data, Row) is the fast path and the colour accessors the convenient one.
// Colours are written clamped to 0..1 and read back in steps of 1/255. Textures carry no mipmaps.
// Owned by whoever created them (the resource store for loaded ones); others keep Ref<Texture>.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/assets/Asset.h"
#include "runtime/core/Object.h"

namespace kest {

// A rectangle of pixels, x and y from the texture's first row and column; empty when width is 0.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    // The smallest rectangle holding both.
    PixelRect Union(const PixelRect& other) const;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

enum class TextureFilter { Point, Bilinear };
enum class TextureWrap { Clamp, Repeat };

class Texture : public Asset {
public:
    Texture(int width, int height, std::string name = {});

    // Largest width or height LoadFromFile accepts (8192 x 8192 RGBA is 256 MB).
    static constexpr int kMaxTextureSide = 8192;
    // Loads a PNG (or any format stb_image reads) as RGBA8; nullptr with the error logged, also for
    // an image wider or taller than kMaxTextureSide.
    static std::unique_ptr<Texture> LoadFromFile(const std::filesystem::path& file);
    // As LoadFromFile, but only the size is read now (a file that is not an image is refused at
    // once); the pixels are decoded when something first reads or writes them. Runs that draw
    // nothing load textures so: most are only ever drawn. A file whose pixels then cannot be decoded
    // is logged with its name and reads as transparent black.
    static std::unique_ptr<Texture> LoadFromFileLazily(const std::filesystem::path& file);

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    int Width() const { return width; }
    int Height() const { return height; }

    // Out-of-range reads answer transparent black; out-of-range writes are ignored.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);
    // Texture coordinates in 0..1 (clamped), nearest pixel.
    Color GetPixelBilinear(float u, float v) const;
    void Fill(const Color& c);

    // Raw RGBA8 bytes, row by row from y = 0; writers must call MarkChanged for the part they wrote.
    uint8_t* Data() {
        Decode();
        return pixels.data();
    }
    const uint8_t* Data() const {
        Decode();
        return pixels.data();
    }
    uint8_t* Row(int y) { return Data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4; }
    size_t ByteSize() const { return static_cast<size_t>(width) * static_cast<size_t>(height) * 4; }
    // False while a lazily loaded texture's pixels are still in its file.
    bool Decoded() const { return undecodedFile.empty(); }

    // Records a changed rectangle (clipped to the texture) for the next upload.
    void MarkChanged(PixelRect rect);
    // The upload step: everything written since the last Apply becomes the pending upload that the
    // backend takes with TakePendingUpload. Writes by SetPixel are tracked automatically.
    void Apply();
    PixelRect PendingUpload() const { return pendingUpload; }
    PixelRect TakePendingUpload();
    // Increases with every Apply that changed something; backends compare it to their copy.
    uint64_t Revision() const { return revision; }

    TextureFilter filter = TextureFilter::Bilinear;
    TextureWrap wrap = TextureWrap::Clamp;

private:
    void Decode() const {
        if (!undecodedFile.empty()) DecodeNow();
    }
    void DecodeNow() const;

    std::string name;
    int width;
    int height;
    // Decoding on first use fills these from a const accessor too.
    mutable std::vector<uint8_t> pixels;
    mutable std::filesystem::path undecodedFile;
    PixelRect dirty;          // written since the last Apply
    PixelRect pendingUpload;  // applied, not yet taken by the backend
    uint64_t revision = 1;
};

// Float colour channel to byte: clamped, rounded to the nearest step. NaN writes 0 (converting it to
// an integer would be undefined).
inline uint8_t ChannelToByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}
inline float ByteToChannel(uint8_t b) { return static_cast<float>(b) / 255.0f; }

// A region of a texture drawn as one picture (UI images, icons).
class Sprite : public Asset {
public:
    Sprite(Ref<Texture> texture, Rect region, std::string name = {})
        : texture(texture), region(region), name(std::move(name)) {}
    // The whole texture.
    explicit Sprite(Texture& t) : texture(&t), region{0, 0, float(t.Width()), float(t.Height())}, name(t.Name()) {}

    Ref<Texture> GetTexture() const { return texture; }
    Rect Region() const { return region; }
    float PixelWidth() const { return region.width; }
    float PixelHeight() const { return region.height; }
    const std::string& Name() const { return name; }
    // Nine-slice borders in pixels: left, bottom, right, top; all zero draws the sprite stretched.
    Vec4 border{0};

private:
    Ref<Texture> texture;
    Rect region;
    std::string name;
};

}  // namespace kest
