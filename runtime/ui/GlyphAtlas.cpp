#include "runtime/ui/GlyphAtlas.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "runtime/core/Log.h"

namespace kest {
namespace {

constexpr int kAtlasWidth = 2048;
constexpr int kAtlasHeight = 1024;
constexpr int kWhiteBlock = 4;  // texels of the opaque block in the top-left corner

// Printable ASCII and Latin-1, plus a few marks game text uses and the HUD's icons (retry ↻, skip ⏭).
struct Range {
    int first, count;
};
constexpr Range kRanges[] = {{32, 95},    {160, 96},   {0x2013, 2}, {0x2018, 2}, {0x201C, 2},
                             {0x2026, 1}, {0x21BB, 1}, {0x23ED, 1}, {0x2605, 2}};

// The skip icon (⏭: two right-pointing triangles and a bar), drawn by the atlas itself when the font
// has none (DejaVu has none), so the HUD's skip button never shows '?'.
constexpr uint32_t kSkipIcon = 0x23ED;
// Rows at the atlas's bottom kept out of the font's packing for drawn icons.
constexpr int kIconRows = 96;

// Coverage 0..1 of the skip icon at (u, v) in a w x h box (v down).
bool InSkipIcon(float u, float v, float w, float h) {
    const float triangle = 0.42f * w;
    const float half = h * 0.5f;
    const float taper = 1.0f - std::abs(v - half) / half;  // 1 at the middle row, 0 at the top and bottom
    for (float left : {0.0f, triangle})
        if (u >= left && u <= left + triangle * taper) return true;
    return u >= 0.86f * w && u <= w && v >= 0 && v <= h;
}

// Decodes one UTF-8 sequence at `i`, advancing it; malformed bytes read as '?'.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b0 = byte(i++);
    if (b0 < 0x80) return b0;
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    // A stray continuation byte or a sequence cut off by the end of the text consumes only its
    // first byte, so decoding always moves forward and never reads past the end.
    if (extra < 0 || i + static_cast<size_t>(extra) > s.size()) return '?';
    // The mask keeps the lead byte's payload bits: 0x1F for two-byte sequences, 0x0F for three and
    // 0x07 for four. For example E2 80 A6 gives 2, then 0x80, then 0x2026.
    uint32_t cp = b0 & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        const uint8_t b = byte(i);
        // The offending byte is not consumed, so it is decoded afresh as the start of the next
        // character.
        if ((b & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    return cp;
}

}  // namespace

std::filesystem::path GlyphAtlas::FindFont(const std::filesystem::path& preferred) {
    // A preferred path is returned without checking that it exists; Load reports the failure if it
    // cannot be opened.
    if (!preferred.empty()) return preferred;
    std::error_code ec;
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::is_regular_file(p, ec)) return p;
    return {};
}

bool GlyphAtlas::Load(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = Str("cannot open the font file ", file.string());
        return false;
    }
    const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        if (error) *error = Str("the font file ", file.string(), " is not a TrueType font");
        return false;
    }

    std::vector<uint8_t> atlas(static_cast<size_t>(kAtlasWidth) * kAtlasHeight, 0);
    for (int y = 0; y < kWhiteBlock; ++y)
        std::fill_n(atlas.begin() + static_cast<std::ptrdiff_t>(y) * kAtlasWidth, kWhiteBlock, uint8_t{255});

    // Glyphs are packed below the opaque block's rows, so the packer cannot cover it.
    constexpr int kPackTop = kWhiteBlock * 2;
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, atlas.data() + static_cast<std::ptrdiff_t>(kPackTop) * kAtlasWidth,
                         kAtlasWidth, kAtlasHeight - kPackTop - kIconRows, kAtlasWidth, 2, nullptr)) {
        if (error) *error = "cannot start packing the glyph atlas";
        return false;
    }
    stbtt_PackSetOversampling(&pack, 2, 1);
    std::vector<Glyph> baked;
    for (const Range& r : kRanges) {
        std::vector<stbtt_packedchar> chars(static_cast<size_t>(r.count));
        if (!stbtt_PackFontRange(&pack, ttf.data(), 0, BakePixelHeight, r.first, r.count, chars.data()))
            Log::Warning(Str("Font ", file.filename().string(), ": not every glyph from U+", r.first,
                             " fitted the atlas"));
        for (int k = 0; k < r.count; ++k) {
            const stbtt_packedchar& c = chars[static_cast<size_t>(k)];
            if (stbtt_FindGlyphIndex(&info, r.first + k) == 0) continue;  // drawn below, or '?'
            baked.push_back({static_cast<uint32_t>(r.first + k), float(c.x0), float(c.y0 + kPackTop),
                             float(c.x1), float(c.y1 + kPackTop), c.xoff, c.yoff, c.xoff2, c.yoff2,
                             c.xadvance});
        }
    }
    stbtt_PackEnd(&pack);

    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&info, &a, &d, &g);
    const float scale = stbtt_ScaleForPixelHeight(&info, BakePixelHeight);
    ascent = static_cast<float>(a) * scale;
    descent = static_cast<float>(d) * scale;
    lineGap = static_cast<float>(g) * scale;

    const auto capital =
        std::find_if(baked.begin(), baked.end(), [](const Glyph& g) { return g.codepoint == 'H'; });
    const bool hasSkip =
        std::any_of(baked.begin(), baked.end(), [](const Glyph& g) { return g.codepoint == kSkipIcon; });
    if (!hasSkip && capital != baked.end()) {
        // As tall as a capital letter, sitting on the baseline, drawn 4x4-supersampled into the rows
        // kept for icons (one texel per bake pixel: no horizontal oversampling).
        const float h = capital->yoff2 - capital->yoff;
        const int w = static_cast<int>(std::lround(h * 1.1f)), rows = static_cast<int>(std::lround(h));
        const int left = kWhiteBlock * 2, top = kAtlasHeight - kIconRows + 2;
        if (rows > 0 && rows + 4 <= kIconRows) {
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < w; ++x) {
                    int inside = 0;
                    for (int sy = 0; sy < 4; ++sy)
                        for (int sx = 0; sx < 4; ++sx)
                            inside += InSkipIcon(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4,
                                                 static_cast<float>(w), static_cast<float>(rows));
                    atlas[static_cast<size_t>(top + y) * kAtlasWidth + static_cast<size_t>(left + x)] =
                        static_cast<uint8_t>(inside * 255 / 16);
                }
            const float pad = std::round(h * 0.08f);
            baked.push_back({kSkipIcon, float(left), float(top), float(left + w), float(top + rows), pad,
                             capital->yoff2 - float(rows), pad + float(w), capital->yoff2,
                             float(w) + 2 * pad});
        }
    }

    std::sort(baked.begin(), baked.end(),
              [](const Glyph& x, const Glyph& y) { return x.codepoint < y.codepoint; });
    glyphs = std::move(baked);
    pixels = std::move(atlas);
    width = kAtlasWidth;
    height = kAtlasHeight;
    whiteUv = {kWhiteBlock * 0.5f / kAtlasWidth, kWhiteBlock * 0.5f / kAtlasHeight};
    return !glyphs.empty();
}

const GlyphAtlas::Glyph* GlyphAtlas::Find(uint32_t cp) const {
    auto it = std::lower_bound(glyphs.begin(), glyphs.end(), cp,
                               [](const Glyph& g, uint32_t c) { return g.codepoint < c; });
    if (it != glyphs.end() && it->codepoint == cp) return &*it;
    // Recurses at most once: when '?' itself is absent the result is nullptr, and callers skip the
    // character.
    if (cp != '?') return Find('?');
    return nullptr;
}

void GlyphAtlas::MissingCodepoints(std::string_view text, std::vector<uint32_t>& out) const {
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = NextCodepoint(text, i);
        if (cp == '\n') continue;
        // Searches directly instead of calling Find, whose '?' fallback would hide the missing
        // character.
        const auto it = std::lower_bound(glyphs.begin(), glyphs.end(), cp,
                                         [](const Glyph& g, uint32_t c) { return g.codepoint < c; });
        const bool found = it != glyphs.end() && it->codepoint == cp;
        if (!found && std::find(out.begin(), out.end(), cp) == out.end()) out.push_back(cp);
    }
}

float GlyphAtlas::LineWidth(std::string_view line, float fontSize) const {
    const float scale = fontSize / BakePixelHeight;
    float w = 0;
    for (size_t i = 0; i < line.size();)
        if (const Glyph* g = Find(NextCodepoint(line, i))) w += g->advance * scale;
    return w;
}

void GlyphAtlas::Layout(std::string_view text, float fontSize, TextAlignment alignment, const Rect& rect,
                        std::vector<GlyphQuad>& out) const {
    if (!Loaded() || text.empty() || !(fontSize > 0)) return;
    const float scale = fontSize / BakePixelHeight;

    // Break into lines: at '\n', and before a word that would overflow the rectangle's width.
    std::vector<std::string_view> lines;
    size_t start = 0;
    // The <= lets text that ends in '\n' produce a final empty line: "a\n" gives two lines.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view paragraph = text.substr(start, end - start);
        while (LineWidth(paragraph, fontSize) > rect.width && paragraph.find(' ') != std::string_view::npos) {
            size_t cut = paragraph.size();
            // The longest prefix ending at a space that fits; at least one word.
            for (size_t sp = paragraph.rfind(' '); sp != std::string_view::npos && sp > 0;
                 sp = paragraph.rfind(' ', sp - 1)) {
                // Spaces are tried from the right, so the first fit is the longest. If none fits,
                // cut is left at the leftmost usable space and the first word overflows on its own
                // line.
                cut = sp;
                if (LineWidth(paragraph.substr(0, sp), fontSize) <= rect.width) break;
            }
            // Reached when the only space is at the very start: no cut was found, and leaving the
            // loop keeps it from spinning on the same paragraph.
            if (cut == 0 || cut >= paragraph.size()) break;
            lines.push_back(paragraph.substr(0, cut));
            // Drops the space that was cut at, so the next line starts at the following character.
            paragraph = paragraph.substr(cut + 1);
        }
        lines.push_back(paragraph);
        start = end + 1;
    }

    const float lineHeight = (ascent - descent + lineGap) * scale;
    // Descent is negative in stb_truetype, so subtracting it above adds height. The gap lies only
    // between lines, so one is removed here.
    const float blockHeight = static_cast<float>(lines.size()) * lineHeight - lineGap * scale;
    // Relies on the enum running row by row: a value of 5 gives column 2 and row 1, right and
    // middle.
    const int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(alignment) / 3;     // 0 upper, 1 middle, 2 lower
    float top = rect.yMax();
    // Top edge of a centred block: for a rectangle at y 0 with height 100 and a block of 40, top
    // is 70 and the block ends at 30.
    if (row == 1) top = rect.y + (rect.height + blockHeight) * 0.5f;
    if (row == 2) top = rect.y + blockHeight;

    for (size_t li = 0; li < lines.size(); ++li) {
        const std::string_view line = lines[li];
        const float baseline = top - ascent * scale - static_cast<float>(li) * lineHeight;
        const float w = LineWidth(line, fontSize);
        float pen = rect.x;
        if (column == 1) pen = rect.x + (rect.width - w) * 0.5f;
        if (column == 2) pen = rect.xMax() - w;
        for (size_t i = 0; i < line.size();) {
            const Glyph* g = Find(NextCodepoint(line, i));
            if (!g) continue;
            // A glyph with an empty texel box adds no quad but still advances the pen.
            if (g->x1 > g->x0 && g->y1 > g->y0) {
                GlyphQuad q;
                // Bake offsets grow downwards, so yoff2, the glyph's lower edge, is subtracted to
                // get the quad's minimum y. uvMin still belongs to the top-left texel, so v runs
                // opposite to y across the quad.
                q.min = {pen + g->xoff * scale, baseline - g->yoff2 * scale};
                q.max = {pen + g->xoff2 * scale, baseline - g->yoff * scale};
                q.uvMin = {g->x0 / static_cast<float>(width), g->y0 / static_cast<float>(height)};
                q.uvMax = {g->x1 / static_cast<float>(width), g->y1 / static_cast<float>(height)};
                out.push_back(q);
            }
            pen += g->advance * scale;
        }
    }
}

}  // namespace kest
