#include "games/paint/PaintSurface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "games/paint/PaintBlend.h"
#include "runtime/core/Log.h"

using kest::Color;
using kest::Texture;

namespace {

// Keeps the surface's size product inside 32 bits and its memory sane.
constexpr int32_t MAX_TEXTURE_SIZE = 8192;
// Brushes remembered at once; a level has two (one per thrower), often the same texture.
constexpr size_t MAX_REMEMBERED_BRUSHES = 8;

bool IsFinite(const kest::Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
bool IsFinite(const Color& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b);
}

}  // namespace

// The brush's alpha channel, row by row, read once per brush texture (and again after it changes).
struct PaintSurface::BrushMask {
    uint64_t id = 0;
    uint64_t revision = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
};

// Per channel and stored byte, the squared difference to one side's colour, so the take-over test is
// three loads and two adds. The sum runs in the same order as GetDistance, so the test answers as
// GetDistance on the stored colour would, to the last bit.
struct PaintSurface::DistanceTable {
    Color match;
    bool valid = false;
    std::array<std::array<float, 256>, 3> channel{};
};

// For a brush colour off the 1/255 steps: per brush alpha and channel, the byte BlendChannelFloat
// makes of each stored byte, filled one alpha at a time as stamps meet it. The stamp then reads three
// bytes per pixel instead of three float blends, with the very same results.
struct PaintSurface::BlendTable {
    Color colour;
    std::array<bool, 256> filled{};
    std::array<std::array<uint8_t, 256>, 256 * 3> rows{};  // [alpha * 3 + channel][stored byte]
    // Whether a pixel holding the colour's own bytes keeps them under every brush alpha (see
    // OwnBytesAreFixed); worked out once, when the table is made.
    bool ownFixed = false;

    const uint8_t* Rows(unsigned alpha) {
        if (!filled[alpha]) Fill(alpha);
        return rows[alpha * 3].data();
    }
    void Fill(unsigned alpha) {
        const float f = BYTE_TO_CHANNEL[alpha];
        const float c[3] = {colour.r, colour.g, colour.b};
        for (unsigned ch = 0; ch < 3; ++ch)
            for (unsigned old = 0; old < 256; ++old)
                rows[alpha * 3 + ch][old] = BlendChannelFloat(static_cast<uint8_t>(old), c[ch], f);
        filled[alpha] = true;
    }
};

// The colour's own bytes (ChannelToByte of each channel) are a fixed point of the blend when every
// brush alpha blends them back to themselves: a pixel painted over in full by its own side then stays
// as it is under all later stamps of that colour, and the stamp may skip it. Always so for a colour the
// texture stores exactly ((c * 255 + 127) / 255 = c); for any other colour it depends on the float
// rounding, so it is checked for each channel and alpha, with the very operations of the stamp.
static bool OwnBytesAreFixed(const Color& colour) {
    const float c[3] = {colour.r, colour.g, colour.b};
    for (unsigned ch = 0; ch < 3; ++ch) {
        const uint8_t own = kest::ChannelToByte(c[ch]);
        for (unsigned a = 1; a < 256; ++a)
            if (BlendChannelFloat(own, c[ch], BYTE_TO_CHANNEL[a]) != own) return false;
    }
    return true;
}

// The part of a stamp that falls inside the texture: brush columns [i0, i1) and rows [j0, j1), with
// brush pixel (i0, j0) on texture pixel (x0, y0).
struct PaintSurface::StampArea {
    int x0 = 0, y0 = 0;
    int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    kest::PixelRect Rect() const { return {x0, y0, i1 - i0, j1 - j0}; }
};

namespace {

// The stamp's corner and its clipping against a texture; false when nothing of it is inside.
// The corner is trunc(u * W) - bw / 2, computed in 64 bits so far-off coordinates cannot overflow.
template <typename Area>
bool ClipStamp(kest::Vec2 uv, int bw, int bh, int W, int H, Area& area) {
    constexpr float FAR = 1.0e9f;  // beyond any texture; keeps the float-to-integer cast defined
    const int64_t cx = static_cast<int64_t>(std::clamp(uv.x * static_cast<float>(W), -FAR, FAR));
    const int64_t cy = static_cast<int64_t>(std::clamp(uv.y * static_cast<float>(H), -FAR, FAR));
    const int64_t x0 = cx - bw / 2;
    const int64_t y0 = cy - bh / 2;
    const int64_t i0 = std::max<int64_t>(0, -x0), i1 = std::min<int64_t>(bw, W - x0);
    const int64_t j0 = std::max<int64_t>(0, -y0), j1 = std::min<int64_t>(bh, H - y0);
    if (i0 >= i1 || j0 >= j1) return false;
    // The first pixel inside the texture fits in int; the corner itself may not.
    area.x0 = static_cast<int>(x0 + i0);
    area.y0 = static_cast<int>(y0 + j0);
    area.i0 = static_cast<int>(i0);
    area.i1 = static_cast<int>(i1);
    area.j0 = static_cast<int>(j0);
    area.j1 = static_cast<int>(j1);
    return true;
}

}  // namespace

PaintSurface::PaintSurface() = default;
PaintSurface::~PaintSurface() = default;

void PaintSurface::Construct(int32_t _width, int32_t _height) {
    if (_width < 1 || _height < 1 || _width > MAX_TEXTURE_SIZE || _height > MAX_TEXTURE_SIZE) {
        kest::Log::Error(kest::Str("PaintSurface.Construct needs sizes from 1 to ", MAX_TEXTURE_SIZE,
                                   ", got ", _width, " x ", _height, "; the call is skipped"));
        return;
    }
    width = _width;
    height = _height;
    m_texture = std::make_unique<Texture>(width, height, "DrawingTexture");
    m_texture->Fill(c_color);
    m_texture->Apply();
    paintedCount = playerCount = aiCount = 0;
    isEnabled = true;
}

float PaintSurface::GetDistance(const Color& current, const Color& match) {
    const float dr = current.r - match.r;
    const float dg = current.g - match.g;
    const float db = current.b - match.b;
    return dr * dr + dg * dg + db * db;
}

const PaintSurface::BrushMask& PaintSurface::MaskFor(const Texture& brush) {
    auto it = std::find_if(masks.begin(), masks.end(),
                           [&](const BrushMask& m) { return m.id == brush.InstanceId(); });
    if (it != masks.end() && it->revision == brush.Revision()) return *it;
    if (it == masks.end()) {
        if (masks.size() >= MAX_REMEMBERED_BRUSHES) masks.erase(masks.begin());
        it = masks.emplace(masks.end());
    }
    it->id = brush.InstanceId();
    it->revision = brush.Revision();
    it->width = brush.Width();
    it->height = brush.Height();
    const size_t count = static_cast<size_t>(brush.Width()) * static_cast<size_t>(brush.Height());
    it->alpha.resize(count);
    const uint8_t* rgba = brush.Data();
    for (size_t k = 0; k < count; ++k) it->alpha[k] = rgba[k * 4 + 3];
    return *it;
}

const PaintSurface::DistanceTable& PaintSurface::DistancesTo(const Color& match, DistanceTable& table) {
    if (table.valid && table.match.r == match.r && table.match.g == match.g && table.match.b == match.b)
        return table;
    const float m[3] = {match.r, match.g, match.b};
    for (size_t c = 0; c < 3; ++c) {
        for (size_t b = 0; b < 256; ++b) {
            const float d = BYTE_TO_CHANNEL[b] - m[c];
            table.channel[c][b] = d * d;
        }
    }
    table.match = match;
    table.valid = true;
    return table;
}

PaintSurface::BlendTable& PaintSurface::BlendTableFor(const Color& colour) {
    for (auto& t : blendTables)
        if (t->colour.r == colour.r && t->colour.g == colour.g && t->colour.b == colour.b) return *t;
    // Two sides paint a level; a few more colours are kept before the oldest table is reused.
    constexpr size_t kTablesKept = 4;
    if (blendTables.size() >= kTablesKept) blendTables.erase(blendTables.begin());
    auto& t = blendTables.emplace_back(std::make_unique<BlendTable>());
    t->colour = colour;
    t->ownFixed = OwnBytesAreFixed(colour);
    return *t;
}

void PaintSurface::PaintOn(kest::Vec2 textureCoord, const Texture* brushTexture, Color brushColor,
                           bool player) {
    if (!isEnabled || !m_texture) return;
    if (!brushTexture) {
        kest::Log::Error("PaintArea.PaintOn needs a brush texture; the stamp is skipped");
        return;
    }
    if (!IsFinite(textureCoord) || !IsFinite(brushColor)) {
        kest::Log::Error(
            "PaintArea.PaintOn got a texture coordinate or colour that is not a finite number; the stamp is "
            "skipped");
        return;
    }
    const BrushMask& mask = MaskFor(*brushTexture);
    StampArea area;
    if (!ClipStamp(textureCoord, mask.width, mask.height, width, height, area)) return;

    if (!toPlayer) toPlayer = std::make_unique<DistanceTable>();
    if (!toAI) toAI = std::make_unique<DistanceTable>();
    const DistanceTable& other = player ? DistancesTo(aiColor, *toAI) : DistancesTo(playerColor, *toPlayer);
    const float threshold = player ? PLAYER_TAKE_OVER_DISTANCE : AI_TAKE_OVER_DISTANCE;
    if (IsByteExact(brushColor)) {
        StampPixels<true>(area, mask, brushColor, player, other, threshold, nullptr);
    } else {
        StampPixels<false>(area, mask, brushColor, player, other, threshold, &BlendTableFor(brushColor));
    }
    m_texture->MarkChanged(area.Rect());
    m_texture->Apply();
}

#if defined(__SSE2__)
namespace {

// Four pixels of a stamp at a time, with the same bytes and the same counts as the per-pixel loop in
// StampPixels, for any brush colour:
//   - a colour the texture stores exactly blends as (old * (255 - a) + c * a + 127) / 255 in 16-bit
//     lanes, the division by 255 done as (x + 1 + (x >> 8)) >> 8, exact for every x up to
//     255 * 255 + 127; any other colour blends in float lanes with the very operations of
//     BlendChannelFloat (byte / 255, r + (c - r) * f, then ChannelToByte's clamp and rounding);
//   - the new alpha is old + a saturated at 255, as the byte store clamps it;
//   - a brush pixel of alpha 0 leaves a painted pixel as it is and writes an empty one (0, 0, 0, 0);
//   - the take-over distance runs in float lanes with the operations of the distance table
//     ((byte / 255 - m)^2 per channel, summed red + green, then + blue), so it compares with the
//     threshold exactly as the table's sum does.
// SSE has no fused multiply-add, so no operation here is rounded differently from its scalar twin.
struct StampLanes {
    bool byteExact = true;
    // A pixel of the colour's own bytes at full alpha, four times, when those bytes are a fixed point
    // of the blend (OwnBytesAreFixed); ownFixed false otherwise.
    bool ownFixed = false;
    __m128i ownFull;
    // Whether such a pixel lies within the take-over distance of the other side's colour (then each
    // stamp over it counts a take-over, as for any pixel that close).
    bool ownNear = false;
    __m128i colourBytes;  // u16 lanes: c.r c.g c.b 0, twice
    __m128 colour[3];     // the brush colour's channels
    __m128 match[3];      // the other side's channels
    __m128 threshold;

    // The stored bytes of one channel (0 red, 1 green, 2 blue) of four pixels as channels in 0..1:
    // byte / 255 in float. A float division is slow in lanes; byte * (1 / 255) in double, rounded to
    // float, is the float quotient for every byte (the stamp tests check all 256).
    template <int C>
    static __m128 Channel(__m128i pixels) {
        const __m128i byte = _mm_and_si128(_mm_srli_epi32(pixels, 8 * C), _mm_set1_epi32(0xFF));
        const __m128d step = _mm_set1_pd(1.0 / 255.0);
        const __m128d lo = _mm_mul_pd(_mm_cvtepi32_pd(byte), step);
        const __m128d hi =
            _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(byte, _MM_SHUFFLE(3, 2, 3, 2))), step);
        return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
    }
    // ChannelToByte on four lanes, as 32-bit integers.
    static __m128i ToByte(__m128 v) {
        const __m128i rounded =
            _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
        const __m128i positive = _mm_castps_si128(_mm_cmpgt_ps(v, _mm_setzero_ps()));
        const __m128i full = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(1.0f)));
        const __m128i inside = _mm_andnot_si128(full, rounded);
        return _mm_and_si128(positive, _mm_or_si128(inside, _mm_and_si128(full, _mm_set1_epi32(255))));
    }

    __m128i BlendBytes(__m128i old, __m128i a) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i c255 = _mm_set1_epi16(255), c127 = _mm_set1_epi16(127), one = _mm_set1_epi16(1);
        const auto blend = [&](__m128i o, __m128i al) {
            __m128i x =
                _mm_add_epi16(_mm_mullo_epi16(o, _mm_sub_epi16(c255, al)), _mm_mullo_epi16(colourBytes, al));
            x = _mm_add_epi16(x, c127);
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
        };
        const __m128i lo = blend(_mm_unpacklo_epi8(old, zero), _mm_unpacklo_epi8(a, zero));
        const __m128i hi = blend(_mm_unpackhi_epi8(old, zero), _mm_unpackhi_epi8(a, zero));
        return _mm_packus_epi16(lo, hi);
    }

    template <int C>
    __m128i BlendChannel(const __m128& r, const __m128& f) const {
        const __m128 v = _mm_add_ps(r, _mm_mul_ps(_mm_sub_ps(colour[C], r), f));
        return _mm_slli_epi32(ToByte(v), 8 * C);
    }
    __m128i BlendFloats(const __m128 (&r)[3], __m128i a) const {
        const __m128 f = Channel<0>(a);
        return _mm_or_si128(_mm_or_si128(BlendChannel<0>(r[0], f), BlendChannel<1>(r[1], f)),
                            BlendChannel<2>(r[2], f));
    }

    // Counts the empty pixels painted and the take-overs among the four: each lane of `painted` and
    // `taken` goes down by one per event (a lane mask is -1), so the caller sums and negates them.
    [[gnu::always_inline]] void Stamp(uint8_t* px, const uint8_t* alpha, __m128i& painted,
                                      __m128i& taken) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i alphaByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
        uint32_t a4;
        std::memcpy(&a4, alpha, 4);
        if (a4 == 0) {
            // No brush over any of the four (the brush's corners): painted pixels are kept, empty ones
            // become (0, 0, 0, 0); nothing is counted.
            const __m128i empty = _mm_cmpeq_epi32(_mm_and_si128(old, alphaByte), zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(px), _mm_andnot_si128(empty, old));
            return;
        }
        __m128i a = _mm_cvtsi32_si128(static_cast<int>(a4));
        a = _mm_unpacklo_epi8(a, a);
        a = _mm_unpacklo_epi16(a, a);  // each pixel's brush alpha in all four of its bytes
        if (ownFixed && _mm_movemask_epi8(_mm_cmpeq_epi8(old, ownFull)) == 0xFFFF) {
            // All four already hold the colour's own bytes at full alpha: the blend gives them back and
            // the alpha stays full, so the bytes are kept. Not empty, so only a take-over can count.
            if (ownNear)
                taken = _mm_add_epi32(taken, _mm_andnot_si128(_mm_cmpeq_epi32(a, zero), _mm_set1_epi32(-1)));
            return;
        }

        const __m128 r[3] = {Channel<0>(old), Channel<1>(old), Channel<2>(old)};
        const __m128i colours = byteExact ? BlendBytes(old, a) : BlendFloats(r, a);
        const __m128i alphas = _mm_adds_epu8(old, a);
        __m128i result = _mm_or_si128(_mm_andnot_si128(alphaByte, colours), _mm_and_si128(alphaByte, alphas));

        const __m128i empty = _mm_cmpeq_epi32(_mm_and_si128(old, alphaByte), zero);
        const __m128i noBrush = _mm_cmpeq_epi32(a, zero);
        // Under brush alpha 0: a painted pixel is kept, an empty one cleared.
        result = _mm_or_si128(_mm_andnot_si128(noBrush, result),
                              _mm_andnot_si128(empty, _mm_and_si128(noBrush, old)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px), result);

        const auto square = [&](int c) {
            const __m128 d = _mm_sub_ps(r[c], match[c]);
            return _mm_mul_ps(d, d);
        };
        const __m128 distance = _mm_add_ps(_mm_add_ps(square(0), square(1)), square(2));
        const __m128i near = _mm_castps_si128(_mm_cmplt_ps(distance, threshold));
        painted = _mm_add_epi32(painted, _mm_andnot_si128(noBrush, empty));
        taken = _mm_add_epi32(taken, _mm_andnot_si128(_mm_or_si128(noBrush, empty), near));
    }

    // The events a lane count holds (see Stamp).
    static int32_t Events(__m128i counts) {
        alignas(16) int32_t lane[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lane), counts);
        return -(lane[0] + lane[1] + lane[2] + lane[3]);
    }
};

}  // namespace
#endif

template <bool ByteExactColour>
void PaintSurface::StampPixels(const StampArea& area, const BrushMask& mask, const Color& colour, bool player,
                               const DistanceTable& other, float threshold, BlendTable* blend) {
    const unsigned colourB[3] = {kest::ChannelToByte(colour.r), kest::ChannelToByte(colour.g),
                                 kest::ChannelToByte(colour.b)};
    const auto& d = other.channel;
    int32_t painted = 0;  // empty pixels painted
    int32_t taken = 0;    // take-over events: painted pixels in (nearly) the other side's colour
    const int n = area.i1 - area.i0;
#if defined(__SSE2__)
    StampLanes lanes;
    lanes.byteExact = ByteExactColour;
    lanes.colourBytes = _mm_setr_epi16(static_cast<short>(colourB[0]), static_cast<short>(colourB[1]),
                                       static_cast<short>(colourB[2]), 0, static_cast<short>(colourB[0]),
                                       static_cast<short>(colourB[1]), static_cast<short>(colourB[2]), 0);
    lanes.colour[0] = _mm_set1_ps(colour.r);
    lanes.colour[1] = _mm_set1_ps(colour.g);
    lanes.colour[2] = _mm_set1_ps(colour.b);
    lanes.match[0] = _mm_set1_ps(other.match.r);
    lanes.match[1] = _mm_set1_ps(other.match.g);
    lanes.match[2] = _mm_set1_ps(other.match.b);
    lanes.threshold = _mm_set1_ps(threshold);
    lanes.ownFixed = ByteExactColour || blend->ownFixed;
    lanes.ownNear = d[0][colourB[0]] + d[1][colourB[1]] + d[2][colourB[2]] < threshold;
    lanes.ownFull =
        _mm_set1_epi32(static_cast<int>(colourB[0] | colourB[1] << 8 | colourB[2] << 16 | 0xFF000000u));
#endif
    for (int j = area.j0; j < area.j1; ++j) {
        const int y = area.y0 + (j - area.j0);
        uint8_t* px = m_texture->Row(y) + static_cast<size_t>(area.x0) * 4;
        const uint8_t* alpha = mask.alpha.data() + static_cast<size_t>(j) * static_cast<size_t>(mask.width) +
                               static_cast<size_t>(area.i0);
        int k = 0;
#if defined(__SSE2__)
        if (n >= 4) {
            __m128i paintedLanes = _mm_setzero_si128(), takenLanes = _mm_setzero_si128();
            for (; k + 4 <= n; k += 4, px += 16) lanes.Stamp(px, alpha + k, paintedLanes, takenLanes);
            painted += StampLanes::Events(paintedLanes);
            taken += StampLanes::Events(takenLanes);
        }
#endif
        for (; k < n; ++k, px += 4) {
            const unsigned a = alpha[k];
            const unsigned oldAlpha = px[3];
            if (a == 0) {
                // Nothing added: a painted pixel keeps its colour exactly, an empty one reads (0, 0, 0, 0).
                if (oldAlpha == 0) px[0] = px[1] = px[2] = 0;
                continue;
            }
            // Counted on the stored pixel, before this stamp blends it. Without branches: whether a pixel
            // is empty or near the other colour changes from stamp to stamp, so branches mispredict.
            const bool empty = oldAlpha == 0;
            const bool take = !empty && d[0][px[0]] + d[1][px[1]] + d[2][px[2]] < threshold;
            painted += empty;
            taken += take;
            if constexpr (ByteExactColour) {
                px[0] = BlendChannelBytes(px[0], colourB[0], a);
                px[1] = BlendChannelBytes(px[1], colourB[1], a);
                px[2] = BlendChannelBytes(px[2], colourB[2], a);
            } else {
                const uint8_t* rows = blend->Rows(a);
                px[0] = rows[px[0]];
                px[1] = rows[256 + px[1]];
                px[2] = rows[512 + px[2]];
            }
            px[3] = static_cast<uint8_t>(std::min(oldAlpha + a, 255u));
        }
    }
    paintedCount += painted;
    if (player) {
        playerCount += painted + taken;
        aiCount -= taken;
    } else {
        aiCount += painted + taken;
        playerCount -= taken;
    }
}

void PaintSurface::RemoveOn(kest::Vec2 textureCoord, const Texture* brushTexture) {
    if (!isEnabled || !m_texture) return;
    if (!brushTexture) {
        kest::Log::Error("PaintArea.RemoveOn needs a brush texture; the erasure is skipped");
        return;
    }
    if (!IsFinite(textureCoord)) {
        kest::Log::Error(
            "PaintArea.RemoveOn got a texture coordinate that is not a finite number; the erasure is "
            "skipped");
        return;
    }
    const BrushMask& mask = MaskFor(*brushTexture);
    StampArea area;
    if (!ClipStamp(textureCoord, mask.width, mask.height, width, height, area)) return;

    const uint8_t clear[4] = {kest::ChannelToByte(c_color.r), kest::ChannelToByte(c_color.g),
                              kest::ChannelToByte(c_color.b), kest::ChannelToByte(c_color.a)};
    const int n = area.i1 - area.i0;
    for (int j = area.j0; j < area.j1; ++j) {
        const int y = area.y0 + (j - area.j0);
        uint8_t* px = m_texture->Row(y) + static_cast<size_t>(area.x0) * 4;
        const uint8_t* alpha = mask.alpha.data() + static_cast<size_t>(j) * static_cast<size_t>(mask.width) +
                               static_cast<size_t>(area.i0);
        for (int k = 0; k < n; ++k, px += 4) {
            if (alpha[k] != 0) std::copy(clear, clear + 4, px);
        }
    }
    m_texture->MarkChanged(area.Rect());
    m_texture->Apply();
}
