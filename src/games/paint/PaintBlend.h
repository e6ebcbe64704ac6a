// PaintBlend: the per-channel arithmetic of a stamp on 8-bit channels, shared by PaintSurface and its
// tests. The stored colour moves toward the brush colour by the brush alpha: r + (c - r) * f.
//
// Two forms give the same bytes. BlendChannelFloat repeats that float expression on byte inputs
// exactly as the colour accessors of Texture would (byte / 255 in, clamp and round to nearest out),
// so it holds for any brush colour. BlendChannelBytes is the integer form for a brush colour that
// the texture can store exactly (a whole number of 1/255 steps): there the exact result is
// (r * (255 - a) + c * a) / 255, whose fraction is a multiple of 1/255 and so never within 1/510 of a
// rounding tie, far beyond the float form's error; rounding it to nearest gives the float form's byte.
// The tests check this for every combination of the three bytes.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/render/Texture.h"

// Byte to channel, as Texture::GetPixel reads it (byte / 255 in float); a table so the stamp does no
// division. Built at compile time, so reading it costs no initialisation check.
inline constexpr std::array<float, 256> BYTE_TO_CHANNEL = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<float>(i) / 255.0f;
    return t;
}();

// True when every colour channel is a whole number of 1/255 steps in 0..1, so the integer form holds.
inline bool IsByteExact(const kest::Color& c) {
    return kest::ByteToChannel(kest::ChannelToByte(c.r)) == c.r &&
           kest::ByteToChannel(kest::ChannelToByte(c.g)) == c.g &&
           kest::ByteToChannel(kest::ChannelToByte(c.b)) == c.b;
}

// old, colour and alpha are bytes; the result rounds to nearest (no ties can occur, see above).
inline uint8_t BlendChannelBytes(unsigned old, unsigned colour, unsigned alpha) {
    return static_cast<uint8_t>((old * (255u - alpha) + colour * alpha + 127u) / 255u);
}

// factor is the brush alpha as a channel (byte / 255); colour any finite float.
inline uint8_t BlendChannelFloat(uint8_t old, float colour, float factor) {
    const float r = BYTE_TO_CHANNEL[old];
    return kest::ChannelToByte(r + (colour - r) * factor);
}
