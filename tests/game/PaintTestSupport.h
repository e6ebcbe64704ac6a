// Brushes and surface checks shared by the paint tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "games/paint/PaintSurface.h"
#include "runtime/render/Texture.h"

// A w x h brush whose every pixel has the given alpha byte (its colour is white and never read).
inline std::unique_ptr<kest::Texture> SolidBrush(int w, int h, uint8_t alpha) {
    auto brush = std::make_unique<kest::Texture>(w, h, "brush");
    uint8_t* p = brush->Data();
    for (size_t k = 0; k < brush->ByteSize(); k += 4) p[k] = p[k + 1] = p[k + 2] = 255, p[k + 3] = alpha;
    return brush;
}

// A size x size soft round dot like the game's brushes: full alpha in the middle, fading to 0 at the
// rim, with the corners 0.
inline std::unique_ptr<kest::Texture> RoundBrush(int size) {
    auto brush = SolidBrush(size, size, 0);
    uint8_t* p = brush->Data();
    const float centre = (static_cast<float>(size) - 1) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d =
                std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre) / centre;
            const float a = d < 0.35f ? 1.0f : std::max(0.0f, 1 - (d - 0.35f) / 0.65f);
            p[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4 + 3] =
                static_cast<uint8_t>(a * 255 + 0.5f);
        }
    return brush;
}

// A brush of random size and random alpha bytes, a quarter of them 0 and a quarter full.
inline std::unique_ptr<kest::Texture> RandomBrush(std::mt19937& rng) {
    std::uniform_int_distribution<int> size(1, 12), byte(0, 255), kind(0, 3);
    auto brush = SolidBrush(size(rng), size(rng), 0);
    uint8_t* p = brush->Data();
    for (size_t k = 3; k < brush->ByteSize(); k += 4) {
        const int choice = kind(rng);
        p[k] = choice == 0 ? 0 : (choice == 1 ? 255 : static_cast<uint8_t>(byte(rng)));
    }
    return brush;
}
