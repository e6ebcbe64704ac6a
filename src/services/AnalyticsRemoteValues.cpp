// The remote-configuration half of AnalyticsModule: locale-independent parsing of text values, the
// typed lookups that answer the caller's default for anything missing or unreadable, and the check a
// fetched table passes before it replaces the current one.
#include <charconv>
#include <cmath>
#include <limits>

#include "runtime/core/Log.h"
#include "runtime/core/NumberText.h"
#include "services/AnalyticsModule.h"

namespace KestTemplateNamespace {

namespace {

// A fixed ASCII set instead of std::isspace, whose answer depends on the process locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Returns a view into the caller's text, which must outlive it; text of nothing but spaces becomes
// empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Gives the text each kind of value is read as. The visitor must accept every alternative of
// RemoteValue, or std::visit does not compile.
std::string TextForm(const AnalyticsModule::RemoteValue& value) {
    struct Visitor {
        // Lookups do not get here with a null value, since FindRemote filters it out.
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(int32_t v) const {
            char buf[16];
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
            return std::string(buf, end);
        }
        std::string operator()(float v) const {
            char buf[32];
            char* end = kest::FormatShortest(buf, buf + sizeof buf, v);
            return std::string(buf, end ? end : buf);
        }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, value);
}

// Folds only A to Z and compares other bytes exactly. The length test comes first because the loop
// indexes both texts by the length of a.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Remote keys whose value divides a length (the level-failed countdown runs at 1 / value per second):
// zero would divide by zero and a negative or endless value would never let the countdown end.
constexpr std::string_view kPositiveFloatKeys[] = {"fail_v2_timer"};

}  // namespace

// Accepts one optional sign and then digits only. "12.5" and "1e3" give none, which is what lets
// GetRemoteIntValue go on to try them as floats.
std::optional<int32_t> AnalyticsModule::ParseInvariantInt(std::string_view text) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Catches empty text as well as a lone sign.
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (!IsDigit(c)) return std::nullopt;
    int64_t value = 0;
    for (char c : s) {
        value = value * 10 + (c - '0');
        // Checked on each digit so that a long run of digits cannot overflow the 64-bit total. The
        // limit is one above the int32 maximum because 2147483648 is still valid with a minus
        // sign.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    // Settles that last case by sign: "-2147483648" is accepted, "2147483648" is not.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<float> AnalyticsModule::ParseInvariantFloat(std::string_view text) {
    std::string_view s = Trim(text);
    // The sign is taken off here and put back at the end: "-2.5e1" is parsed as 2.5e1, which is
    // 25, and returned as -25.
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Accept exactly: digits [ '.' digits ] [ e|E [sign] digits ], with a digit on either side of the point.
    size_t i = 0, mantissaDigits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "."
    // fails. Words such as "inf" and "nan" stop here too.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    // Anything left over rejects the whole text, so "1,5" or "1.5f" is not read as a shorter
    // number.
    if (i != s.size()) return std::nullopt;
    float value = 0;
    // from_chars reads the C locale's format whatever the process locale is; it refuses a leading '+'.
    const char* end = kest::ParseFloat(s.data(), s.data() + s.size(), value);
    if (end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

std::optional<int32_t> AnalyticsModule::RoundToInt(float value) {
    if (!std::isfinite(value)) return std::nullopt;
    // 2.5 becomes 2 and 3.5 becomes 4.
    const double rounded = std::nearbyint(static_cast<double>(value));  // default mode: ties to even
    // Compared as doubles, which hold both int32 limits exactly; a float cannot hold 2147483647.
    // The test must precede the cast, which is undefined for values out of range.
    if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(rounded);
}

// A missing key and a null value both come back as nullptr, so callers need one test. The pointer
// leads into remoteData and must not be kept across a SetRemoteData call.
const AnalyticsModule::RemoteValue* AnalyticsModule::FindRemote(std::string_view key) const {
    // The map's std::less<> comparator lets the view be looked up without building a string.
    auto it = remoteData.find(key);
    if (it == remoteData.end() || std::holds_alternative<std::monostate>(it->second)) return nullptr;
    return &it->second;
}

std::string AnalyticsModule::GetRemoteStringValue(std::string_view key, std::string_view defaultValue) const {
    const RemoteValue* v = FindRemote(key);
    return v ? TextForm(*v) : std::string(defaultValue);
}

int32_t AnalyticsModule::GetRemoteIntValue(std::string_view key, int32_t defaultValue) const {
    const RemoteValue* v = FindRemote(key);
    if (!v) return defaultValue;
    if (auto* i = std::get_if<int32_t>(v)) return *i;
    if (auto* f = std::get_if<float>(v)) return RoundToInt(*f).value_or(defaultValue);
    // Only bools and text are left here. "7" is read as 7 and "7.5" rounds to 8, while
    // "3000000000" fits no int32 and a bool's "true" is no number, so both answer the default.
    const std::string text = TextForm(*v);
    if (auto i = ParseInvariantInt(text)) return *i;
    if (auto f = ParseInvariantFloat(text)) return RoundToInt(*f).value_or(defaultValue);
    return defaultValue;
}

float AnalyticsModule::GetRemoteFloatValue(std::string_view key, float defaultValue) const {
    const RemoteValue* v = FindRemote(key);
    if (!v) return defaultValue;
    // Integers beyond 16777216 may be rounded, as a float cannot hold them all.
    if (auto* i = std::get_if<int32_t>(v)) return static_cast<float>(*i);
    if (auto* f = std::get_if<float>(v)) return *f;
    return ParseInvariantFloat(TextForm(*v)).value_or(defaultValue);
}

bool AnalyticsModule::GetRemoteBoolValue(std::string_view key, bool defaultValue) const {
    const RemoteValue* v = FindRemote(key);
    if (!v) return defaultValue;
    if (auto* b = std::get_if<bool>(v)) return *b;
    if (auto* i = std::get_if<int32_t>(v)) return *i != 0;
    if (auto* f = std::get_if<float>(v)) return *f != 0;
    const std::string text = TextForm(*v);
    // Text that is present but is neither "true" nor "1" reads as false, whatever the default:
    // "yes" gives false. Surrounding spaces are not trimmed.
    return EqualsIgnoreCase(text, "true") || text == "1";
}

std::string AnalyticsModule::CheckRemoteData(const RemoteTable& values) {
    for (const auto& [key, value] : values) {
        // Text needs no such test, since ParseInvariantFloat refuses anything that is not finite.
        if (auto* f = std::get_if<float>(&value); f && !std::isfinite(*f))
            return kest::Str(REMOTE_DATA_ASSET_NAME, ": value of '", key, "' is not a finite number");
    }
    for (std::string_view key : kPositiveFloatKeys) {
        auto it = values.find(key);
        if (it == values.end() || std::holds_alternative<std::monostate>(it->second)) continue;
        // Stays empty for a bool, which passes because GetRemoteFloatValue answers the default for
        // it. A value of 0, -1 or "0" is rejected, 0.5 is accepted.
        std::optional<float> f;
        if (auto* i = std::get_if<int32_t>(&it->second))
            f = static_cast<float>(*i);
        else if (auto* fl = std::get_if<float>(&it->second))
            f = *fl;
        else if (auto* s = std::get_if<std::string>(&it->second))
            f = ParseInvariantFloat(*s);
        // Text that does not parse reads as the caller's default, which is safe.
        if (f && !(*f > 0))
            return kest::Str(REMOTE_DATA_ASSET_NAME, ": value of '", key, "' must be above 0");
    }
    return {};
}

bool AnalyticsModule::SetRemoteData(RemoteTable values, OnlineStatus status) {
    // The check runs before any member is touched, so a rejected table changes nothing. An empty
    // table passes and clears the previous values.
    if (std::string error = CheckRemoteData(values); !error.empty()) {
        kest::Log::Error(kest::Str(error, "; keeping the previous values"));
        return false;
    }
    // Replaces the whole table without merging: keys absent from the new one fall back to the
    // callers' defaults.
    remoteData = std::move(values);
    remoteDataStatus = status;
    return true;
}

}  // namespace KestTemplateNamespace
