#include "app/ReplayFile.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "app/Printable.h"
#include "runtime/core/Log.h"
#include "runtime/storage/FileIo.h"

namespace kest {

bool IsGameName(std::string_view name) {
    if (name.empty() || name.size() > 32) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}
namespace {

constexpr std::string_view kMagic = "KESTREPLAY\n";
constexpr int kKindCount = 8;  // InputEvent::Kind values
constexpr uint8_t kTagKindMask = 0x07;
// The flags sit above the kind bits: kind 2 at an unchanged position with a finger gives 0x02 |
// 0x08 | 0x10 = 0x1A.
constexpr uint8_t kTagSamePosition = 0x08;
constexpr uint8_t kTagHasFinger = 0x10;
// Sanity limits, so a damaged length cannot ask for absurd amounts of memory.
constexpr uint64_t kMaxText = 4096;
constexpr uint64_t kMaxParts = 64;
constexpr uint64_t kMaxStartFiles = 64;

template <typename List>
bool IsKnown(const List& list, std::string_view name) {
    for (const char* known : list)
        if (name == known) return true;
    return false;
}

// The xor comes before the multiply, and the product wraps at 64 bits. Changing either would make
// the checksums of existing files fail. Empty input returns the start value.
uint64_t Fnv(std::span<const uint8_t> bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

class Writer {
public:
    void Byte(uint8_t b) { out.push_back(b); }
    // Writes seven bits at a time, lowest first, with the top bit set while more follow: 300
    // becomes 0xAC 0x02, and values below 128 take one byte.
    void Varint(uint64_t v) {
        while (v >= 0x80) {
            out.push_back(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        out.push_back(static_cast<uint8_t>(v));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Copies the float's bit pattern and writes it by shifts, so the value comes back bit for bit
    // and the byte order does not depend on the host.
    void F32(float f) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    void Raw(std::span<const uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
    void Text(std::string_view s) {
        Varint(s.size());
        out.insert(out.end(), s.begin(), s.end());
    }
    std::vector<uint8_t> out;
};

// Every read checks the bytes left; the first failure keeps its offset and message and every later
// read fails at once, so the decoder can read a whole section and check once.
class Reader {
public:
    // Keeps only a view, so the caller's bytes must outlive the reader.
    explicit Reader(std::span<const uint8_t> bytes) : bytes(bytes) {}

    bool Ok() const { return error.empty(); }
    size_t Offset() const { return at; }
    size_t Left() const { return bytes.size() - at; }
    const std::string& Error() const { return error; }

    void Fail(std::string what) { Fail(at, std::move(what)); }
    // Only the first failure is stored, since later ones are mere consequences of it. Callers pass
    // an offset taken before a read when the error should point at the start of the bad value.
    void Fail(size_t offset, std::string what) {
        if (Ok()) error = Str("byte ", offset, ": ", what);
    }

    uint8_t Byte(const char* what) {
        if (!Need(1, what)) return 0;
        return bytes[at++];
    }
    uint64_t Varint(const char* what) {
        const size_t start = at;
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (!Need(1, what)) return 0;
            const uint8_t b = bytes[at++];
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail(start, Str(what, ": a number longer than 64 bits"));
        return 0;
    }
    uint64_t U64(const char* what) {
        if (!Need(8, what)) return 0;
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(bytes[at++]) << (8 * i);
        return v;
    }
    float F32(const char* what) {
        if (!Need(4, what)) return 0;
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(bytes[at++]) << (8 * i);
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // A count of things each taking at least `minBytes` bytes, checked against what is left.
    uint64_t Count(const char* what, uint64_t limit, uint64_t minBytes) {
        const size_t start = at;
        const uint64_t n = Varint(what);
        // Divided rather than multiplied: a count near 2^64 must not wrap into a small product.
        if (Ok() && n > limit) Fail(start, Str(what, ": ", n, " is more than the limit of ", limit));
        if (Ok() && minBytes > 0 && n > Left() / minBytes)
            Fail(start, Str(what, ": ", n, " is more than the ", Left(), " byte(s) left can hold"));
        return Ok() ? n : 0;
    }
    std::string Text(const char* what) {
        const uint64_t n = Count(what, kMaxText, 1);
        if (!Ok()) return {};
        std::string s(reinterpret_cast<const char*>(bytes.data() + at), n);
        at += n;
        return s;
    }
    std::vector<uint8_t> Blob(const char* what) {
        const uint64_t n = Count(what, UINT64_MAX, 1);
        if (!Ok()) return {};
        std::vector<uint8_t> v(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                               bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        return v;
    }

private:
    bool Need(size_t n, const char* what) {
        if (!Ok()) return false;
        if (Left() >= n) return true;
        Fail(Str("the file ends inside ", what, " (", n, " byte(s) expected, ", Left(), " left)"));
        return false;
    }

    std::span<const uint8_t> bytes;
    size_t at = 0;
    std::string error;
};

void WriteEvents(Writer& w, const std::vector<RecordedEvent>& events) {
    w.Varint(events.size());
    int64_t frame = 0;
    Vec2 last{0};
    for (const RecordedEvent& r : events) {
        // Frames only grow in a recording; an out-of-order list is written with a zero delta.
        w.Varint(static_cast<uint64_t>(std::max<int64_t>(r.frame - frame, 0)));
        // The running frame never goes back, which keeps it in step with the reader's sum: frames
        // 10, 8, 12 are written as 10, 0, 2 and read back as 10, 10, 12.
        frame = std::max(frame, r.frame);
        const bool same = r.event.position == last;
        uint8_t tag = static_cast<uint8_t>(r.event.kind);
        if (same) tag |= kTagSamePosition;
        if (r.event.fingerId != 0) tag |= kTagHasFinger;
        w.Byte(tag);
        // Going through 32 bits keeps a negative id to five bytes, where sign extension to 64 bits
        // would take ten. The reader casts back the same way, so -1 survives.
        if (r.event.fingerId != 0) w.Varint(static_cast<uint32_t>(r.event.fingerId));
        if (!same) {
            w.F32(r.event.position.x);
            w.F32(r.event.position.y);
            last = r.event.position;
        }
    }
}

// A frame given as a delta from `frame`, which must stay within the run's `frames`.
uint64_t NextFrame(Reader& r, uint64_t frame, uint64_t frames, const char* what, const char* whose) {
    const size_t at = r.Offset();
    const uint64_t delta = r.Varint(what);
    if (r.Ok() && delta > frames - frame)
        r.Fail(at, Str(whose, " is after the last of the ", frames, " frames"));
    return r.Ok() ? frame + delta : frame;
}

void ReadEvents(Reader& r, std::vector<RecordedEvent>& events, uint64_t frames) {
    const uint64_t n = r.Count("the event count", UINT64_MAX, 2);
    events.reserve(n);
    uint64_t frame = 0;
    Vec2 last{0};
    for (uint64_t i = 0; i < n && r.Ok(); ++i) {
        RecordedEvent e;
        frame = NextFrame(r, frame, frames, "an event's frame", Str("event ", i).c_str());
        e.frame = static_cast<int64_t>(frame);
        const size_t tagAt = r.Offset();
        const uint8_t tag = r.Byte("an event's kind");
        if (r.Ok() && ((tag & kTagKindMask) >= kKindCount ||
                       (tag & ~(kTagKindMask | kTagSamePosition | kTagHasFinger))))
            r.Fail(tagAt, Str("event ", i, ": unknown kind tag ", int(tag)));
        e.event.kind = static_cast<InputEvent::Kind>(tag & kTagKindMask);
        if (tag & kTagHasFinger) {
            const size_t fingerAt = r.Offset();
            const uint64_t finger = r.Varint("a finger id");
            if (r.Ok() && finger > static_cast<uint64_t>(INT32_MAX))
                r.Fail(fingerAt, Str("event ", i, ": finger id ", finger, " is out of range"));
            e.event.fingerId = static_cast<int>(finger);
        }
        if (!(tag & kTagSamePosition)) {
            const size_t positionAt = r.Offset();
            last.x = r.F32("an event's position");
            last.y = r.F32("an event's position");
            if (r.Ok() && !(std::isfinite(last.x) && std::isfinite(last.y)))
                r.Fail(positionAt, Str("event ", i, ": the position is not a finite number"));
        }
        e.event.position = last;
        if (r.Ok()) events.push_back(e);
    }
}

}  // namespace

std::vector<uint8_t> EncodeReplay(const ReplayData& d) {
    Writer w;
    w.Raw({reinterpret_cast<const uint8_t*>(kMagic.data()), kMagic.size()});
    w.Byte(ReplayData::kFormat);
    w.Text(d.version);
    w.Text(d.game);
    w.U64(d.assetDigest);
    w.U64(d.seed);
    w.F32(d.step);
    w.Varint(static_cast<uint32_t>(d.screenWidth));
    w.Varint(static_cast<uint32_t>(d.screenHeight));
    w.Varint(static_cast<uint64_t>(d.frames));
    w.Text(d.flow);
    w.Text(d.overrides);
    w.Varint(d.startFiles.size());
    for (const auto& f : d.startFiles) {
        w.Text(f.name);
        w.Varint(f.bytes.size());
        w.Raw(f.bytes);
    }
    w.Varint(d.partNames.size());
    for (const auto& n : d.partNames) w.Text(n);
    WriteEvents(w, d.events);
    w.Varint(d.hashes.size());
    int64_t frame = 0;
    for (const auto& h : d.hashes) {
        w.Varint(static_cast<uint64_t>(std::max<int64_t>(h.frame - frame, 0)));
        frame = std::max(frame, h.frame);
        for (size_t i = 0; i < d.partNames.size(); ++i) w.U64(i < h.values.size() ? h.values[i] : 0);
    }
    w.U64(Fnv(w.out));
    return std::move(w.out);
}

ReplayParse DecodeReplay(std::span<const uint8_t> bytes) {
    ReplayParse result;
    if (bytes.size() < kMagic.size() || std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) {
        result.error = "byte 0: not a replay file (the \"KESTREPLAY\" header is missing)";
        return result;
    }
    Reader r(bytes.subspan(0));
    for (size_t i = 0; i < kMagic.size(); ++i) r.Byte("the header");
    const size_t formatAt = r.Offset();
    const uint8_t format = r.Byte("the format number");
    if (r.Ok() && (format < ReplayData::kOldestFormat || format > ReplayData::kFormat))
        r.Fail(formatAt, Str("replay format ", int(format), " is not supported (this build reads formats ",
                             int(ReplayData::kOldestFormat), " to ", int(ReplayData::kFormat), ")"));
    ReplayData d;
    d.version = r.Text("the version");
    if (format >= 2) {
        const size_t gameAt = r.Offset();
        d.game = r.Text("the game's name");
        if (r.Ok() && !d.game.empty() && !IsGameName(d.game))
            r.Fail(gameAt, Str("game \"", Printable(d.game), "\" is not a game's name (1 to 32 of a-z, 0-9, -)"));
    }
    d.assetDigest = r.U64("the asset digest");
    d.seed = r.U64("the seed");
    const size_t stepAt = r.Offset();
    d.step = r.F32("the time step");
    if (r.Ok() && !(d.step > 0 && d.step <= 1)) r.Fail(stepAt, Str("time step ", d.step, " is out of range"));
    const size_t screenAt = r.Offset();
    const uint64_t width = r.Varint("the screen width"), height = r.Varint("the screen height");
    constexpr uint64_t kMinSide = ReplayData::kMinScreenSide, kMaxSide = ReplayData::kMaxScreenSide;
    if (r.Ok() && (width < kMinSide || width > kMaxSide || height < kMinSide || height > kMaxSide))
        r.Fail(screenAt, Str("screen size ", width, "x", height, " is out of range (each side ", kMinSide,
                             "..", kMaxSide, ")"));
    d.screenWidth = static_cast<int32_t>(width);
    d.screenHeight = static_cast<int32_t>(height);
    const size_t framesAt = r.Offset();
    const uint64_t frames = r.Varint("the frame count");
    if (r.Ok() && frames > static_cast<uint64_t>(ReplayData::kMaxFrames))
        r.Fail(framesAt, Str("frame count ", frames, " is more than the limit of ", ReplayData::kMaxFrames,
                             " (a day at 60 frames a second)"));
    d.frames = static_cast<int64_t>(frames);
    if (format >= 2) {
        const size_t flowAt = r.Offset();
        d.flow = r.Text("the level flow");
        if (r.Ok() && !d.flow.empty() && d.flow != "plain" && d.flow != "rewards")
            r.Fail(flowAt, Str("level flow \"", Printable(d.flow), "\" is not plain or rewards"));
    } else {
        d.flow = "rewards";  // format 1 was written when the rewarding flow was the only one
    }
    if (format >= 3) {
        const size_t overridesAt = r.Offset();
        d.overrides = r.Text("the content overrides");
        if (r.Ok() && d.overrides.find_first_not_of(ReplayData::kOverrideCharacters) != std::string::npos)
            r.Fail(overridesAt, Str("content overrides \"", Printable(d.overrides),
                                    "\" hold a character that no override has"));
    }
    const uint64_t files = r.Count("the start file count", kMaxStartFiles, 2);
    for (uint64_t i = 0; i < files && r.Ok(); ++i) {
        ReplayStartFile f;
        const size_t nameAt = r.Offset();
        f.name = r.Text("a start file's name");
        if (r.Ok() && !IsKnown(kReplayStartFiles, f.name))
            r.Fail(nameAt, Str("start file name \"", Printable(f.name),
                               "\" is not one of configuration.dat, levels.dat, preferences.json"));
        for (const ReplayStartFile& earlier : d.startFiles)
            if (r.Ok() && earlier.name == f.name)
                r.Fail(nameAt, Str("start file ", f.name, " is there twice"));
        f.bytes = r.Blob("a start file's size");
        d.startFiles.push_back(std::move(f));
    }
    const uint64_t parts = r.Count("the hash part count", kMaxParts, 1);
    for (uint64_t i = 0; i < parts && r.Ok(); ++i) d.partNames.push_back(r.Text("a hash part's name"));
    ReadEvents(r, d.events, frames);
    // One hash every kHashInterval frames and one after the last frame.
    const uint64_t hashLimit = frames / ReplayData::kHashInterval + 1;
    const uint64_t hashes = r.Count("the hash count", hashLimit, 1 + 8 * parts);
    uint64_t frame = 0;
    for (uint64_t i = 0; i < hashes && r.Ok(); ++i) {
        ReplayHash h;
        frame = NextFrame(r, frame, frames, "a hash's frame", Str("hash ", i).c_str());
        h.frame = static_cast<int64_t>(frame);
        for (uint64_t p = 0; p < parts; ++p) h.values.push_back(r.U64("a hash value"));
        d.hashes.push_back(std::move(h));
    }
    const size_t sumAt = r.Offset();
    const uint64_t sum = r.U64("the checksum");
    if (r.Ok() && sum != Fnv(bytes.subspan(0, sumAt)))
        r.Fail(sumAt, "the checksum does not match: the file is damaged somewhere before this byte");
    if (r.Ok() && r.Left() > 0) r.Fail(Str(r.Left(), " unexpected byte(s) after the checksum"));
    if (!r.Ok()) {
        result.error = r.Error();
        return result;
    }
    result.data = std::move(d);
    return result;
}

bool WriteReplayFile(const std::filesystem::path& file, const ReplayData& data, std::string& error) {
    const std::vector<uint8_t> bytes = EncodeReplay(data);
    std::string why;
    if (WriteFileAtomic(file, bytes, &why)) return true;
    error = Str("Replay not written: ", why);
    return false;
}

// A file that cannot be read and one that does not decode give different messages, and in both
// cases data stays empty.
ReplayParse ReadReplayFile(const std::filesystem::path& file) {
    std::string why;
    auto bytes = ReadFile(file, &why);
    if (!bytes) return {std::nullopt, Str("Cannot read the replay ", file.string(), ": ", why)};
    ReplayParse parsed = DecodeReplay(*bytes);
    if (!parsed.data) parsed.error = Str("Replay ", file.string(), " is damaged: ", parsed.error);
    return parsed;
}

}  // namespace kest
