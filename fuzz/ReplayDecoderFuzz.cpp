// libFuzzer target for the replay decoder: any input must be decoded or refused with a message that
// starts with its byte offset, without a crash, sanitizer report, hang or large allocation; a replay
// that decodes must keep to its bounds (known start files, frames within the limit, every event and
// hash frame within the run) and survive an encode/decode round trip unchanged. Built by
// fuzz/CMakeLists.txt, run by scripts/fuzz.
// With --make-seeds DIR (outside libFuzzer's own flags) it writes encoded sample replays to DIR as the
// seed corpus instead.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/ReplayFile.h"
#include "fuzz/FuzzSeeds.h"

using namespace kest;

namespace {

[[noreturn]] void Fault(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "%s %s\n", what, detail.c_str());
    std::abort();
}

bool Known(const std::string& name) {
    for (const char* known : kReplayStartFiles)
        if (name == known) return true;
    return false;
}

void CheckBounds(const ReplayData& d) {
    if (d.frames < 0 || d.frames > ReplayData::kMaxFrames) Fault("frame count out of bounds");
    if (d.screenWidth < ReplayData::kMinScreenSide || d.screenWidth > ReplayData::kMaxScreenSide ||
        d.screenHeight < ReplayData::kMinScreenSide || d.screenHeight > ReplayData::kMaxScreenSide)
        Fault("screen size out of bounds");
    if (!d.game.empty() && !IsGameName(d.game)) Fault("not a game's name", d.game);
    if (d.overrides.find_first_not_of(ReplayData::kOverrideCharacters) != std::string::npos)
        Fault("content overrides with a character no override has", d.overrides);
    for (const ReplayStartFile& f : d.startFiles)
        if (!Known(f.name)) Fault("unknown start file", f.name);
    int64_t last = 0;
    for (const RecordedEvent& e : d.events) {
        if (e.frame < last || e.frame > d.frames) Fault("event frame out of order or past the run");
        last = e.frame;
    }
    last = 0;
    for (const ReplayHash& h : d.hashes) {
        if (h.frame < last || h.frame > d.frames) Fault("hash frame out of order or past the run");
        if (h.values.size() != d.partNames.size()) Fault("hash with the wrong number of values");
        last = h.frame;
    }
}

bool Same(const ReplayData& a, const ReplayData& b) {
    if (a.version != b.version || a.game != b.game || a.flow != b.flow || a.overrides != b.overrides ||
        a.assetDigest != b.assetDigest || a.seed != b.seed ||
        std::memcmp(&a.step, &b.step, sizeof a.step) != 0 || a.screenWidth != b.screenWidth ||
        a.screenHeight != b.screenHeight || a.frames != b.frames || a.partNames != b.partNames ||
        a.startFiles.size() != b.startFiles.size() || a.events.size() != b.events.size() ||
        a.hashes.size() != b.hashes.size())
        return false;
    for (size_t i = 0; i < a.startFiles.size(); ++i)
        if (a.startFiles[i].name != b.startFiles[i].name || a.startFiles[i].bytes != b.startFiles[i].bytes)
            return false;
    for (size_t i = 0; i < a.events.size(); ++i) {
        const RecordedEvent &x = a.events[i], &y = b.events[i];
        if (x.frame != y.frame || x.event.kind != y.event.kind || x.event.fingerId != y.event.fingerId ||
            std::memcmp(&x.event.position, &y.event.position, sizeof x.event.position) != 0)
            return false;
    }
    for (size_t i = 0; i < a.hashes.size(); ++i)
        if (a.hashes[i].frame != b.hashes[i].frame || a.hashes[i].values != b.hashes[i].values) return false;
    return true;
}

}  // namespace

void fuzz::MakeSeeds(const std::string& dir) {
    ReplayData empty;
    empty.version = "0.1.0";
    empty.game = "paint";
    fuzz::WriteSeed(dir, "empty", EncodeReplay(empty));
    ReplayData d;
    d.version = "0.1.0";
    d.game = "runner";
    d.assetDigest = 0x0123456789abcdefull;
    d.seed = 42;
    d.frames = 200;
    d.startFiles = {{"levels.dat", {1, 2, 3}}, {"preferences.json", {'{', '}'}}};
    d.partNames = {"texture", "bodies"};
    using K = InputEvent::Kind;
    d.events = {{3, {K::PointerDown, {10.5f, 20.25f}, 0}},
                {4, {K::PointerMove, {10.5f, 20.25f}, 0}},
                {150, {K::PointerUp, {-3.0f, 1e6f}, 0}},
                {151, {K::TouchDown, {1, 2}, 7}}};
    d.hashes = {{59, {1, 2}}, {119, {3, 4}}, {200, {5, 6}}};
    fuzz::WriteSeed(dir, "runner", EncodeReplay(d));
    // A paint run with content overrides (the newest format's field).
    d.game = "paint";
    d.flow = "plain";
    d.overrides = "3:ai=2,force=1.2,brush=52,friction=0.35;8:ai=4";
    fuzz::WriteSeed(dir, "overrides", EncodeReplay(d));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ReplayParse parsed = DecodeReplay(std::span<const uint8_t>(data, size));
    if (!parsed.data) {
        if (parsed.error.rfind("byte ", 0) != 0) Fault("refusal without a byte offset:", parsed.error);
        return 0;
    }
    CheckBounds(*parsed.data);
    const ReplayParse again = DecodeReplay(EncodeReplay(*parsed.data));
    if (!again.data || !Same(*again.data, *parsed.data)) Fault("round trip changed the replay:", again.error);
    return 0;
}
