#include "runtime/render/Texture.h"

#include <algorithm>
#include <utility>
#include <stb/stb_image.h>

#include "runtime/core/Log.h"

namespace kest {

// Empty rectangles are skipped first, or their zero origin would stretch the result to the corner.
// For example {2,3,4,1} and {5,1,2,2} give {2,1,5,3}.
PixelRect PixelRect::Union(const PixelRect& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    const int x1 = std::max(x + width, o.x + o.width), y1 = std::max(y + height, o.y + o.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The pixel buffer is sized from the clamped members, which works because `width` and `height` are
// declared before `pixels`. Negative sizes give an empty texture.
Texture::Texture(int w, int h, std::string n)
    : name(std::move(n)), width(std::max(w, 0)), height(std::max(h, 0)),
      pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0) {
    // A new texture is uploaded whole the first time.
    pendingUpload = {0, 0, width, height};
}

std::unique_ptr<Texture> Texture::LoadFromFile(const std::filesystem::path& file) {
    int w = 0, h = 0, channels = 0;
    // The header tells the size before any pixel is decoded: a huge image would otherwise cost
    // gigabytes (16000 x 16000 is 1 GB of RGBA, twice over while copied) before it could be refused.
    if (stbi_info(file.string().c_str(), &w, &h, &channels) && (w > kMaxTextureSide || h > kMaxTextureSide)) {
        Log::Error(Str("Cannot load texture ", file.string(), ": it is ", w, " x ", h, " pixels, larger than ",
                       kMaxTextureSide, " x ", kMaxTextureSide));
        return nullptr;
    }
    // The final 4 makes stb_image convert to RGBA whatever the file holds; `channels` still
    // receives the file's own count.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data) {
        Log::Error(Str("Cannot load texture ", file.string(), ": ", stbi_failure_reason()));
        return nullptr;
    }
    auto t = std::make_unique<Texture>(w, h, file.stem().string());
    std::copy(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4, t->pixels.begin());
    stbi_image_free(data);
    return t;
}

std::unique_ptr<Texture> Texture::LoadFromFileLazily(const std::filesystem::path& file) {
    int w = 0, h = 0, channels = 0;
    if (!stbi_info(file.string().c_str(), &w, &h, &channels)) {
        Log::Error(Str("Cannot load texture ", file.string(), ": ", stbi_failure_reason()));
        return nullptr;
    }
    if (w > kMaxTextureSide || h > kMaxTextureSide) {
        Log::Error(Str("Cannot load texture ", file.string(), ": it is ", w, " x ", h,
                       " pixels, larger than ", kMaxTextureSide, " x ", kMaxTextureSide));
        return nullptr;
    }
    auto t = std::make_unique<Texture>(0, 0, file.stem().string());
    t->width = w;
    t->height = h;
    t->pendingUpload = {0, 0, w, h};
    t->undecodedFile = file;
    return t;
}

void Texture::DecodeNow() const {
    const std::filesystem::path file = std::exchange(undecodedFile, {});
    pixels.assign(ByteSize(), 0);
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data || w != width || h != height) {
        Log::Error(Str("Cannot decode texture ", file.string(), ": ",
                       data ? "its size changed" : stbi_failure_reason(), "; it reads as transparent black"));
    } else {
        std::copy(data, data + ByteSize(), pixels.begin());
    }
    if (data) stbi_image_free(data);
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    Decode();
    const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {ByteToChannel(p[0]), ByteToChannel(p[1]), ByteToChannel(p[2]), ByteToChannel(p[3])};
}

void Texture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    Decode();
    uint8_t* p = pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    p[0] = ChannelToByte(c.r);
    p[1] = ChannelToByte(c.g);
    p[2] = ChannelToByte(c.b);
    p[3] = ChannelToByte(c.a);
    dirty = dirty.Union({x, y, 1, 1});
}

Color Texture::GetPixelBilinear(float u, float v) const {
    // Picks one pixel without blending. At width 4, u = 0.5 gives column 2, and u = 1 gives 4,
    // which is clamped to 3.
    const int x = std::clamp(static_cast<int>(Clamp01(u) * static_cast<float>(width)), 0, std::max(width - 1, 0));
    const int y = std::clamp(static_cast<int>(Clamp01(v) * static_cast<float>(height)), 0, std::max(height - 1, 0));
    return GetPixel(x, y);
}

void Texture::Fill(const Color& c) {
    const uint8_t b[4] = {ChannelToByte(c.r), ChannelToByte(c.g), ChannelToByte(c.b), ChannelToByte(c.a)};
    Decode();
    for (size_t i = 0; i < pixels.size(); i += 4) std::copy(b, b + 4, pixels.begin() + static_cast<std::ptrdiff_t>(i));
    dirty = {0, 0, width, height};
}

// Clips to the texture: {-2,0,5,3} on a 4 x 4 texture records {0,0,3,3}. A rectangle wholly
// outside records nothing.
void Texture::MarkChanged(PixelRect r) {
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.width, width), y1 = std::min(r.y + r.height, height);
    if (x1 <= x0 || y1 <= y0) return;
    dirty = dirty.Union({x0, y0, x1 - x0, y1 - y0});
}

void Texture::Apply() {
    if (dirty.Empty()) return;
    // Merging rather than replacing keeps earlier changes when Apply runs several times before the
    // backend takes them.
    pendingUpload = pendingUpload.Union(dirty);
    dirty = {};
    ++revision;
}

PixelRect Texture::TakePendingUpload() { return std::exchange(pendingUpload, {}); }

}  // namespace kest
