// The replay file codec: a round trip keeps every field; every truncation and every flipped byte of a
// file is reported with a byte offset instead of being read as a shorter or different run. And the
// command line's record, replay and script options.
#include <gtest/gtest.h>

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
    for (size_t n = 0; n < bytes.size(); ++n) {
        const ReplayParse p = DecodeReplay(std::span(bytes).first(n));
        ASSERT_FALSE(p.data) << "a file cut to " << n << " bytes was read";
        EXPECT_EQ(p.error.rfind("byte ", 0), 0u) << p.error;
    }
}

TEST(ReplayFile, EveryFlippedByteIsAnError) {
    const std::vector<uint8_t> good = EncodeReplay(Sample());
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<uint8_t> bad = good;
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
              "byte 11: replay format 9 is not supported (this build reads formats 1 to 2)");

    bytes = EncodeReplay(Sample());
    bytes.push_back(0);
    EXPECT_NE(DecodeReplay(bytes).error.find("1 unexpected byte(s) after the checksum"), std::string::npos);

    bytes = EncodeReplay(Sample());
    bytes.resize(14);  // the version's length (5) and one of its characters
    EXPECT_EQ(DecodeReplay(bytes).error, "byte 12: the version: 5 is more than the 1 byte(s) left can hold");
}

}  // namespace

namespace {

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
        kest::AppOptions x;
        EXPECT_FALSE(Parses(args, x)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    }
}

}  // namespace
