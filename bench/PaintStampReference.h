// ReferencePaintSurface: the stamp and the erasure written as plainly as they can be read, pixel by
// pixel through the texture's colour accessors, in float colours, brush column by brush column.
// It is the yardstick for PaintSurface: the stamp benchmark times both, and a test checks that both
// leave the same bytes and counts after the same stamps. It counts take-over events as PaintSurface
// does: an empty pixel counts for the stamping side; a painted one whose stored colour is close to
// the other side's colour moves one from the other side's count; erasing changes no count.
// Header only, used by bench/paint_stamp.cpp and tests/game.
#pragma once

#include <cstdint>

#include "games/paint/PaintSurface.h"
#include "runtime/render/Texture.h"

class ReferencePaintSurface {
public:
    ReferencePaintSurface(int width, int height, kest::Color clear)
        : c_color(clear),
          texture(width, height) {
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) texture.SetPixel(x, y, c_color);
        texture.Apply();
    }

    void PaintOn(kest::Vec2 uv, const kest::Texture& brush, kest::Color colour, bool player) {
        const int W = texture.Width(), H = texture.Height();
        const int bw = brush.Width(), bh = brush.Height();
        const int x0 = static_cast<int>(uv.x * static_cast<float>(W)) - bw / 2;
        const int y0 = static_cast<int>(uv.y * static_cast<float>(H)) - bh / 2;
        for (int i = 0; i < bw; ++i) {
            for (int j = 0; j < bh; ++j) {
                const int x = x0 + i, y = y0 + j;
                if (x < 0 || x > W - 1 || y < 0 || y > H - 1) continue;
                const kest::Color old = texture.GetPixel(x, y);
                const float oa = old.a;
                const float ba = brush.GetPixel(i, j).a;
                const float na = oa + ba;
                const float f = kest::Clamp01(ba);
                if (na == 0) {
                    texture.SetPixel(x, y, {0, 0, 0, 0});
                } else {
                    texture.SetPixel(x, y,
                                     {old.r + (colour.r - old.r) * f, old.g + (colour.g - old.g) * f,
                                      old.b + (colour.b - old.b) * f, na});
                }
                if (na == 0) continue;
                if (oa == 0) {
                    ++paintedPixelCount;
                    if (player) {
                        ++playerPixelCount;
                    } else {
                        ++aiPixelCount;
                    }
                } else if (ba != 0 && player &&
                           PaintSurface::GetDistance(old, aiColor) < PaintSurface::PLAYER_TAKE_OVER_DISTANCE) {
                    ++playerPixelCount;
                    --aiPixelCount;
                } else if (ba != 0 && !player &&
                           PaintSurface::GetDistance(old, playerColor) < PaintSurface::AI_TAKE_OVER_DISTANCE) {
                    ++aiPixelCount;
                    --playerPixelCount;
                }
            }
        }
        texture.Apply();
    }

    void RemoveOn(kest::Vec2 uv, const kest::Texture& brush) {
        const int W = texture.Width(), H = texture.Height();
        const int bw = brush.Width(), bh = brush.Height();
        const int x0 = static_cast<int>(uv.x * static_cast<float>(W)) - bw / 2;
        const int y0 = static_cast<int>(uv.y * static_cast<float>(H)) - bh / 2;
        for (int i = 0; i < bw; ++i) {
            for (int j = 0; j < bh; ++j) {
                const int x = x0 + i, y = y0 + j;
                if (x < 0 || x > W - 1 || y < 0 || y > H - 1) continue;
                if (brush.GetPixel(i, j).a <= 0) continue;
                texture.SetPixel(x, y, c_color);
            }
        }
        texture.Apply();
    }

    kest::Color c_color;
    kest::Color playerColor{1, 1, 1, 1};
    kest::Color aiColor{1, 1, 1, 1};
    kest::Texture texture;
    int32_t paintedPixelCount = 0;
    int32_t playerPixelCount = 0;
    int32_t aiPixelCount = 0;
};
