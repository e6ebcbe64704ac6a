// The JSON line AnalyticsService writes reads as the JSON library writes it.
#include "runtime/services/AnalyticsService.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using kest::AnalyticsRecord;

namespace {

// The line as the JSON library writes it, field for field: the log must read the same whichever way
// a line was written.
std::string LibraryLine(const AnalyticsRecord& r) {
    // ordered_json keeps keys in insertion order, so the assignments below fix the field order of
    // the line. The plain json type would sort the keys and the text comparison would fail.
    nlohmann::ordered_json j;
    j["time"] = r.time;
    j["kind"] = r.kind == AnalyticsRecord::Kind::Event ? "event" : "progression";
    j["id"] = r.id;
    j["status"] = r.kind == AnalyticsRecord::Kind::Progression
                      ? nlohmann::ordered_json(kest::ProgressionStatusName(r.status))
                      : nlohmann::ordered_json(nullptr);
    j["names"] = r.names;
    j["score"] = r.score ? nlohmann::ordered_json(*r.score) : nlohmann::ordered_json(nullptr);
    // An indent of -1 keeps the dump on one line, and false leaves non-ASCII text as UTF-8. The
    // replace handler puts U+FFFD where bytes are not valid UTF-8, as in "bad\xff"; the default
    // handler would throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

TEST(AnalyticsServiceTest, JsonLineReadsAsTheJsonLibraryWritesIt) {
    using Kind = AnalyticsRecord::Kind;
    using kest::ProgressionStatus;
    const double inf = std::numeric_limits<double>::infinity();
    // The infinite time is here because JSON has no infinity and the library writes null for it. A
    // score of 0 is a present value and must not read like nullopt. The lowest int is spelled as a
    // subtraction because 2147483648 does not fit an int.
    const std::vector<AnalyticsRecord> cases = {
        {0.0, Kind::Event, "open_menu:menu_shop", ProgressionStatus::Undefined, {}, std::nullopt},
        {0.02, Kind::Event, "a", ProgressionStatus::Undefined, {}, std::nullopt},
        {1234567.125, Kind::Event, "", ProgressionStatus::Undefined, {}, std::nullopt},
        {1e-7, Kind::Event, "q\"b\\s/\b\f\n\r\t\x01\x1f\x7f", ProgressionStatus::Undefined, {}, std::nullopt},
        {1e300, Kind::Event, "bad\xff", ProgressionStatus::Undefined, {}, std::nullopt},
        {inf, Kind::Event, "ünïcode", ProgressionStatus::Undefined, {}, std::nullopt},
        {3.0, Kind::Progression, "level_07", ProgressionStatus::Start, {"level_07"}, std::nullopt},
        {0.1, Kind::Progression, "level_07:cp", ProgressionStatus::Fail, {"level_07", "cp"}, -2147483647 - 1},
        {7.5, Kind::Progression, "L:\"x\"", ProgressionStatus::Complete, {"L", "\"x\""}, 90},
        {7.5, Kind::Progression, "L:\xc3", ProgressionStatus::Complete, {"L", "\xc3"}, 0},
    };
    for (const AnalyticsRecord& r : cases) {
        EXPECT_EQ(kest::AnalyticsService::ToJsonLine(r), LibraryLine(r)) << "id " << r.id;
    }
}


}  // namespace
