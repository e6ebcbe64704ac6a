// PaintSurface: the drawing texture of the paint surface and the
// pixel counts the level turns into the fill bars. PaintArea (the component on the surface's object)
// is one; it adds the material and collider around it. Brushes stamp and erase through PaintOn and
// RemoveOn, once per thrower per frame, so these two are the hot path: they work on the raw RGBA8
// bytes, clip once per stamp and record only the stamped rectangle for the upload. A stamp in a
// colour the texture stores exactly (the side colours) runs four pixels at a time in SSE2 lanes
// where the machine has them, with the same bytes and counts as one pixel at a time. Four pixels
// under no brush, or four already holding the stamp colour's own bytes at full alpha (when the blend
// keeps those bytes under every alpha), are settled without the blend.
//
// Stamp rules. The stamp's corner is (trunc(u * W) - bw / 2, trunc(v * H) - bh / 2); pixels outside
// the texture are skipped. Each pixel under a brush pixel of alpha ba (the brush's alpha channel;
// its colour is never read) gets new alpha oa + ba (clamped by the 8-bit store) and its colour
// blended toward the brush colour by ba; a result of alpha 0 is written as (0, 0, 0, 0).
//
// Counting. The counters count events, pixel by pixel under brush pixels of alpha above 0, on the
// stored pixel before the stamp blends it. An empty pixel (alpha 0) counts once for paintedPixelCount
// and the stamping side. A painted pixel whose stored colour lies within the taker's squared RGB
// distance of the other side's colour (below 0.2 for the player, 0.1 for the computer) is a
// take-over: the taker's count grows by one and the other side's falls by one. Any other painted
// pixel only changes colour. Erasing changes no count; an erased pixel counts as empty again.
// So a pixel left near the other colour by a partial-alpha stamp is taken over again by the next
// stamp, both sides together can exceed paintedPixelCount, and a side's count can fall below zero:
// the level clamps its bars. This is what lets a contested floor be decided.
//
// Lifetime: nothing works until Construct; Construct again starts over from an empty texture and
// zero counts. The surface owns its drawing texture; others keep Ref<Texture>, which reads none once
// the surface is gone or rebuilt. Brush textures are read once and remembered by identity and
// revision: a brush changed in place is read again after its Apply.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/render/Texture.h"

class PaintSurface {
public:
    // The squared distances below which a stamp takes an opponent's pixel over.
    static constexpr float PLAYER_TAKE_OVER_DISTANCE = 0.2f;
    static constexpr float AI_TAKE_OVER_DISTANCE = 0.1f;

    PaintSurface();
    ~PaintSurface();
    PaintSurface(const PaintSurface&) = delete;
    PaintSurface& operator=(const PaintSurface&) = delete;

    // Makes the drawing texture (_width x _height, every pixel c_color, uploaded), zeroes the counts
    // and enables the surface. Sizes below 1 are logged and the call is skipped.
    void Construct(int32_t _width, int32_t _height);

    // Stamps brushTexture's alpha centred at textureCoord (0..1 on both axes) in brushColor, for the
    // player's side when player is true, else the computer's. Ignored while isEnabled is false.
    void PaintOn(kest::Vec2 textureCoord, const kest::Texture* brushTexture, kest::Color brushColor,
                 bool player);
    // Sets every pixel under a brush pixel of alpha above 0 to c_color; no count changes.
    void RemoveOn(kest::Vec2 textureCoord, const kest::Texture* brushTexture);

    // Squared distance of red, green and blue; alpha is ignored.
    static float GetDistance(const kest::Color& current, const kest::Color& match);

    int32_t textureWidth() const { return width; }
    int32_t textureHeight() const { return height; }
    int32_t paintedPixelCount() const { return paintedCount; }
    int32_t playerPixelCount() const { return playerCount; }
    int32_t aiPixelCount() const { return aiCount; }
    int32_t totalPixelCount() const { return width * height; }
    float paintRate() const { return Rate(paintedCount); }
    float playerPaintRate() const { return Rate(playerCount); }
    float AIPaintRate() const { return Rate(aiCount); }

    // The drawing texture; null before Construct.
    kest::Texture* DrawingTexture() const { return m_texture.get(); }

    // The clear colour: the drawing texture's initial content and the eraser's colour.
    kest::Color c_color{0, 0, 0, 0};
    // Stamps and erasures are ignored while false; Construct sets it.
    bool isEnabled = false;
    // The side colours, set by the level; the take-over test compares stored pixels with them.
    kest::Color playerColor{1, 1, 1, 1};
    kest::Color aiColor{1, 1, 1, 1};

private:
    struct BrushMask;
    struct DistanceTable;
    struct StampArea;
    struct BlendTable;

    float Rate(int32_t count) const {
        const int32_t total = totalPixelCount();
        return total > 0 ? static_cast<float>(count) / static_cast<float>(total) : 0.0f;
    }
    const BrushMask& MaskFor(const kest::Texture& brush);
    const DistanceTable& DistancesTo(const kest::Color& match, DistanceTable& table);
    BlendTable& BlendTableFor(const kest::Color& colour);
    template <bool ByteExactColour>
    void StampPixels(const StampArea& area, const BrushMask& mask, const kest::Color& colour, bool player,
                     const DistanceTable& other, float threshold, BlendTable* blend);

    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<kest::Texture> m_texture;
    int32_t paintedCount = 0;
    int32_t playerCount = 0;
    int32_t aiCount = 0;

    std::vector<BrushMask> masks;
    std::unique_ptr<DistanceTable> toPlayer;
    std::unique_ptr<DistanceTable> toAI;
    std::vector<std::unique_ptr<BlendTable>> blendTables;  // the latest brush colours off the 1/255 steps
};
