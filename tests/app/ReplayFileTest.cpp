// The replay file codec: a round trip keeps every field; every truncation and every flipped byte of a
// file is reported with a byte offset instead of being read as a shorter or different run; crafted
// counts, frames, start-file names and screen sizes are refused before they can crash, hang or write. And the
// command line's record, replay and script options.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>

#include "app/CommandLine.h"
#include "app/ReplayFile.h"

using namespace kest;

namespace {

ReplayData Sample() {
    ReplayData d;
    d.version = "1.2.3";
    d.assetDigest = 0x0123456789abcdefull;
    d.seed = 99;
    d.screenWidth = 720;
    d.screenHeight = 1280;
    d.frames = 200;
    d.flow = "rewards";
    d.overrides = "3:ai=2,force=1.2;8:brush=52";
    d.startFiles = {{"levels.dat", {1, 2, 3}}, {"preferences.json", {'{', '}'}}};
    d.partNames = {"texture", "bodies"};
    using K = InputEvent::Kind;
    d.events = {{3, {K::PointerDown, {10.5f, 20.25f}, 0}}, {3, {K::PointerMove, {10.5f, 20.25f}, 0}},
                {4, {K::PointerMove, {-3.0f, 1e6f}, 0}},   {150, {K::PointerUp, {-3.0f, 1e6f}, 0}},
                {151, {K::TouchDown, {1, 2}, 7}},          {151, {K::TouchCancel, {0, 0}, 7}}};
    d.hashes = {{59, {1, 2}}, {119, {3, 4}}, {200, {5, 6}}};
    return d;
}

TEST(ReplayFile, RoundTripKeepsEveryField) {
    const ReplayData d = Sample();
    const ReplayParse p = DecodeReplay(EncodeReplay(d));
    ASSERT_TRUE(p.data) << p.error;
    const ReplayData& r = *p.data;
    EXPECT_EQ(r.version, d.version);
    EXPECT_EQ(r.assetDigest, d.assetDigest);
    EXPECT_EQ(r.seed, d.seed);
    EXPECT_EQ(r.step, d.step);
    EXPECT_EQ(r.screenWidth, 720);
    EXPECT_EQ(r.screenHeight, 1280);
    EXPECT_EQ(r.frames, d.frames);
    EXPECT_EQ(r.flow, "rewards");
    EXPECT_EQ(r.overrides, d.overrides);
    ASSERT_EQ(r.startFiles.size(), 2u);
    EXPECT_EQ(r.startFiles[1].name, "preferences.json");
    EXPECT_EQ(r.startFiles[0].bytes, d.startFiles[0].bytes);
    EXPECT_EQ(r.partNames, d.partNames);
    EXPECT_TRUE(r.events == d.events);
    ASSERT_EQ(r.hashes.size(), 3u);
    EXPECT_EQ(r.hashes[2].frame, 200);
    EXPECT_EQ(r.hashes[1].values, (std::vector<uint64_t>{3, 4}));
}

TEST(ReplayFile, EveryTruncationIsAnErrorWithAnOffset) {
    const std::vector<uint8_t> bytes = EncodeReplay(Sample());
    // Starts at 0, so the empty file is covered, and stops one byte short of the full file, which
    // would decode.
    for (size_t n = 0; n < bytes.size(); ++n) {
        const ReplayParse p = DecodeReplay(std::span(bytes).first(n));
        ASSERT_FALSE(p.data) << "a file cut to " << n << " bytes was read";
        // rfind with position 0 can match just at the start of the string, so this checks that the
        // message begins with "byte ".
        EXPECT_EQ(p.error.rfind("byte ", 0), 0u) << p.error;
    }
}

TEST(ReplayFile, EveryFlippedByteIsAnError) {
    const std::vector<uint8_t> good = EncodeReplay(Sample());
    for (size_t i = 0; i < good.size(); ++i) {
        // A fresh copy each round keeps the damage to a single byte.
        std::vector<uint8_t> bad = good;
        // XOR with a non-zero mask changes the byte whatever its value was, so no round can pass
        // an undamaged file to the decoder. The loop reaches the checksum's own bytes too.
        bad[i] ^= 0x41;
        const ReplayParse p = DecodeReplay(bad);
        ASSERT_FALSE(p.data) << "a flipped byte " << i << " went unnoticed";
        EXPECT_EQ(p.error.rfind("byte ", 0), 0u) << p.error;
    }
}

TEST(ReplayFile, MessagesNameWhatIsWrong) {
    std::vector<uint8_t> bytes = EncodeReplay(Sample());
    bytes[11] = 9;  // the format byte
    EXPECT_EQ(DecodeReplay(bytes).error,
              "byte 11: replay format 9 is not supported (this build reads formats 1 to 3)");

    ReplayData unknownFlow = Sample();
    unknownFlow.flow = "fast";
    const std::string flowError = DecodeReplay(EncodeReplay(unknownFlow)).error;
    EXPECT_EQ(flowError.rfind("byte ", 0), 0u) << flowError;
    EXPECT_NE(flowError.find(": level flow \"fast\" is not plain or rewards"), std::string::npos)
        << flowError;

    bytes = EncodeReplay(Sample());
    bytes.push_back(0);
    EXPECT_NE(DecodeReplay(bytes).error.find("1 unexpected byte(s) after the checksum"), std::string::npos);

    bytes = EncodeReplay(Sample());
    bytes.resize(14);  // the version's length (5) and one of its characters
    EXPECT_EQ(DecodeReplay(bytes).error, "byte 12: the version: 5 is more than the 1 byte(s) left can hold");
}

// A replay written field by field, so a test can put any value where the encoder never would.
struct Crafted {
    uint8_t format = ReplayData::kFormat;
    std::string game = "paint";
    std::string flow = "plain";
    std::string overrides;
    uint64_t width = 720, height = 1280, frames = 200;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    uint64_t eventCount = 0;
    std::vector<uint8_t> events;  // as written after the count
    uint64_t hashCount = 0;
    std::vector<uint8_t> hashes;  // as written after the count (no hash parts, so frame deltas only)

    static void Varint(std::vector<uint8_t>& out, uint64_t v) {
        for (; v >= 0x80; v >>= 7) out.push_back(static_cast<uint8_t>(v | 0x80));
        out.push_back(static_cast<uint8_t>(v));
    }
    static void Fixed(std::vector<uint8_t>& out, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    static void Text(std::vector<uint8_t>& out, std::string_view t) {
        Varint(out, t.size());
        out.insert(out.end(), t.begin(), t.end());
    }
    // One pointer event: frame delta, a PointerMove tag, a position given as float bits.
    Crafted& Event(uint64_t delta, uint32_t xBits = 0, uint32_t yBits = 0,
                   std::optional<uint64_t> finger = {}) {
        ++eventCount;
        Varint(events, delta);
        events.push_back(
            static_cast<uint8_t>(static_cast<int>(InputEvent::Kind::PointerMove) | (finger ? 0x10 : 0)));
        if (finger) Varint(events, *finger);
        Fixed(events, xBits, 4);
        Fixed(events, yBits, 4);
        return *this;
    }
    Crafted& Hash(uint64_t delta) {
        ++hashCount;
        Varint(hashes, delta);
        return *this;
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        for (char c : std::string_view("KESTREPLAY\n")) out.push_back(static_cast<uint8_t>(c));
        out.push_back(format);
        Text(out, "1.2.3");
        if (format >= 2) Text(out, game);
        Fixed(out, 7, 8);  // digest
        Fixed(out, 9, 8);  // seed
        float step = 1.0f / 60.0f;
        uint32_t bits = 0;
        std::memcpy(&bits, &step, 4);
        Fixed(out, bits, 4);
        Varint(out, width);
        Varint(out, height);
        Varint(out, frames);
        if (format >= 2) Text(out, flow);
        if (format >= 3) Text(out, overrides);
        Varint(out, files.size());
        for (const auto& [name, bytes] : files) {
            Text(out, name);
            Varint(out, bytes.size());
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
        Varint(out, 0);  // hash parts
        Varint(out, eventCount);
        out.insert(out.end(), events.begin(), events.end());
        Varint(out, hashCount);
        out.insert(out.end(), hashes.begin(), hashes.end());
        uint64_t h = 0xcbf29ce484222325ull;
        for (uint8_t b : out) h = (h ^ b) * 0x100000001b3ull;
        Fixed(out, h, 8);
        return out;
    }
};

// Replays crafted to crash, hang or write outside the save files: each is refused at a byte offset
// with what was wrong, before anything is allocated or played.
TEST(ReplayFile, CraftedCountsFramesNamesAndSizesAreRefused) {
    constexpr uint64_t kTop = std::numeric_limits<uint64_t>::max();
    const uint32_t nan = 0x7fc00000u;
    auto with = [](auto edit) {
        Crafted c;
        edit(c);
        return c;
    };
    auto file = [&](std::string name) { return with([name](Crafted& c) { c.files = {{name, {1, 2}}}; }); };
    const struct {
        const char* name;
        Crafted replay;
        std::string message;
    } cases[] = {
        {"event count 2^63", with([](Crafted& c) { c.eventCount = 1ull << 63; }),
         "the event count: 9223372036854775808 is more than the"},
        {"event count 2^64-1", with([&](Crafted& c) { c.eventCount = kTop; }),
         "the event count: 18446744073709551615 is more than the"},
        {"frame count 2^62", with([](Crafted& c) { c.frames = 1ull << 62; }),
         "frame count 4611686018427387904 is more than the limit of 5184000"},
        {"frame count 2^64-1", with([&](Crafted& c) { c.frames = kTop; }),
         "frame count 18446744073709551615 is more than the limit"},
        {"event after the run", with([](Crafted& c) {
             c.frames = 10;
             c.Event(4).Event(7);
         }),
         "event 1 is after the last of the 10 frames"},
        {"event frame wraps", with([](Crafted& c) { c.Event(1ull << 63).Event(1ull << 63); }),
         "event 0 is after the last of the 200 frames"},
        {"hash frame wraps", with([&](Crafted& c) { c.Hash(kTop); }),
         "hash 0 is after the last of the 200 frames"},
        {"more hashes than frames", with([](Crafted& c) {
             c.frames = 10;
             c.Hash(1).Hash(1);
         }),
         "the hash count: 2 is more than the limit of 1"},
        {"NaN position", with([&](Crafted& c) { c.Event(1, nan, 0); }),
         "event 0: the position is not a finite number"},
        {"finger id past 32 bits", with([](Crafted& c) { c.Event(1, 0, 0, 1ull << 40); }),
         "event 0: finger id 1099511627776 is out of range"},
        {"another file", file("notes.txt"),
         "start file name \"notes.txt\" is not one of configuration.dat, levels.dat, preferences.json"},
        {"a hidden file", file(".profile"), "start file name \".profile\" is not one of"},
        {"the lock", file(".lock"), "start file name \".lock\" is not one of"},
        {"a name with a NUL", file(std::string("configuration.dat\0junk", 22)),
         "start file name \"configuration.dat\\x00junk\" is not one of"},
        {"a path", file("../levels.dat"), "start file name \"../levels.dat\" is not one of"},
        {"a file twice", with([](Crafted& c) {
             c.files = {{"levels.dat", {1}}, {"levels.dat", {2}}};
         }),
         "start file levels.dat is there twice"},
        {"a huge screen", with([](Crafted& c) { c.width = c.height = 16384; }),
         "screen size 16384x16384 is out of range (each side 64..8192)"},
        {"a tiny screen", with([](Crafted& c) { c.width = 1; }), "screen size 1x1280 is out of range"},
        {"not a game's name", with([](Crafted& c) { c.game = "Chess/../x"; }),
         "game \"Chess/../x\" is not a game's name"},
        {"overrides with a space", with([](Crafted& c) { c.overrides = "3:ai=1; x"; }),
         "content overrides \"3:ai=1; x\" hold a character that no override has"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReplayParse p = DecodeReplay(c.replay.Bytes());
        ASSERT_FALSE(p.data);
        EXPECT_EQ(p.error.rfind("byte ", 0), 0u) << p.error;
        EXPECT_NE(p.error.find(c.message), std::string::npos) << p.error;
    }
    // The crafted writer itself makes readable replays: the refusals above are the values' doing.
    const ReplayParse good = DecodeReplay(with([](Crafted& c) {
                                              c.files = {{"levels.dat", {1}}};
                                              c.Event(3).Hash(59);
                                          }).Bytes());
    ASSERT_TRUE(good.data) << good.error;
    EXPECT_EQ(good.data->events.size(), 1u);
}

// Format 1 had no game or flow name: such a replay still reads, with no game (the replay host plays it
// as the game table's default, the paint game) and the rewarding flow (the only flow then); format 2
// keeps the game, and reads as a run without content overrides.
TEST(ReplayFile, TheGameIsKeptAndAFormatOneFileReadsAsTheDefaultGame) {
    Crafted two;
    two.format = 2;
    two.game = "runner";
    two.Hash(59);
    const ReplayParse p2 = DecodeReplay(two.Bytes());
    ASSERT_TRUE(p2.data) << p2.error;
    EXPECT_EQ(p2.data->game, "runner");
    EXPECT_EQ(p2.data->overrides, "");
    Crafted old;
    old.format = 1;
    old.Hash(59);
    const ReplayParse p = DecodeReplay(old.Bytes());
    ASSERT_TRUE(p.data) << p.error;
    EXPECT_EQ(p.data->game, "");
    EXPECT_EQ(p.data->flow, "rewards");
    ReplayData d = Sample();
    d.game = "runner";
    const ReplayParse again = DecodeReplay(EncodeReplay(d));
    ASSERT_TRUE(again.data) << again.error;
    EXPECT_EQ(again.data->game, "runner");
}

}  // namespace

namespace {

// Tells whether the parser accepts the arguments and drops what it prints. They are string
// literals behind a const_cast, so the parser must not write into them.
bool Parses(std::vector<const char*> args, kest::AppOptions& o) {
    args.insert(args.begin(), "kest-paint");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const bool run =
        kest::ParseCommandLine(static_cast<int>(args.size()), const_cast<char**>(args.data()), o).run;
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    return run;
}

TEST(ReplayCommandLine, OptionsAndTheirCombinations) {
    kest::AppOptions o;
    ASSERT_TRUE(
        Parses({"--replay", "r.rpl", "--verify", "--offscreen", "--screenshot-every", "120", "shots"}, o));
    EXPECT_EQ(o.replayFile, "r.rpl");
    EXPECT_TRUE(o.verify);
    EXPECT_EQ(o.screenshotEvery, 120);
    EXPECT_EQ(o.screenshotDir, "shots");
    kest::AppOptions r;
    ASSERT_TRUE(Parses({"--headless", "--bot", "--script", "s.txt", "--record", "r.rpl"}, r));
    EXPECT_EQ(r.scriptFile, "s.txt");
    EXPECT_EQ(r.recordFile, "r.rpl");
    // In order: recording while replaying, checking without a replay, screenshots without a
    // replay, an interval of 0, an interval in letters, a missing folder, and a script that would
    // compete with the replay's input.
    const std::vector<std::vector<const char*>> refused = {
        {"--record", "a.rpl", "--replay", "b.rpl"},
        {"--verify"},
        {"--screenshot-every", "10", "shots"},
        {"--replay", "r.rpl", "--screenshot-every", "0", "shots"},
        {"--replay", "r.rpl", "--screenshot-every", "ten", "shots"},
        {"--replay", "r.rpl", "--screenshot-every", "10"},
        {"--replay", "r.rpl", "--script", "s.txt"},
    };
    for (const auto& args : refused) {
        // Fresh options for each row, so nothing set by an earlier parse can decide this one.
        kest::AppOptions x;
        // The --verify row has a single argument, so the second is printed just when it exists.
        EXPECT_FALSE(Parses(args, x)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    }
}

}  // namespace
