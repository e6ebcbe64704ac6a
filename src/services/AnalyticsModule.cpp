#include "services/AnalyticsModule.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <limits>

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Time.h"
#include "runtime/services/AnalyticsService.h"
#include "runtime/services/SocialService.h"

namespace KestTemplateNamespace {

namespace {

constexpr size_t kEventParamsCapacity = 64;

void AppendInt(std::string& out, int64_t value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

void AppendDouble(std::string& out, double value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);  // shortest text that reads back the same
    out.append(buf, end);
}

// "07", "12", "123", "-07": at least two digits, the sign ahead of the padding.
std::string TwoDigits(int32_t value) {
    std::string out;
    int64_t v = value;
    if (v < 0) {
        out += '-';
        v = -v;
    }
    if (v < 10) out += '0';
    AppendInt(out, v);
    return out;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string TextForm(const AnalyticsModule::RemoteValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(int32_t v) const {
            std::string s;
            AppendInt(s, v);
            return s;
        }
        std::string operator()(float v) const {
            char buf[32];
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
            return std::string(buf, end);
        }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, value);
}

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

// ---- Parameter ----------------------------------------------------------------------------------------

AnalyticsModule::Parameter::Parameter(std::string name_, std::string value)
    : name(std::move(name_)), valueType(ValueType::String), valueString(std::move(value)) {}

AnalyticsModule::Parameter::Parameter(std::string name_, const char* value)
    : name(std::move(name_)), valueType(ValueType::String) {
    if (value) valueString = value;
}

AnalyticsModule::Parameter::Parameter(std::string name_, int32_t value)
    : name(std::move(name_)), valueType(ValueType::Integer), valueInt(value) {}

void AnalyticsModule::Parameter::ToEventParams(std::string& out) const {
    out += ':';
    out += name;
    out += '_';
    switch (valueType) {
        case ValueType::String:
            if (valueString) out += *valueString;
            break;
        case ValueType::Double:
            AppendDouble(out, valueDouble);
            break;
        case ValueType::Integer:
            AppendInt(out, valueInt);
            break;
    }
}

// ---- Progression --------------------------------------------------------------------------------------

AnalyticsModule::Progression::Progression(int32_t level_) : level(level_) {}
AnalyticsModule::Progression::Progression(std::string levelName_) : levelName(std::move(levelName_)) {}
AnalyticsModule::Progression::Progression(const char* levelName_) {
    if (levelName_) levelName = levelName_;
}

std::string AnalyticsModule::Progression::FirstName() const {
    if (levelName && !levelName->empty()) return *levelName;
    return "level_" + TwoDigits(level);
}

void AnalyticsModule::Progression::SendProgressionEvent(ProgressionStatus eventType) const {
    auto& service = kest::AnalyticsService::For(kest::Runtime::Current());
    const std::string first = FirstName();
    if (hasCheckpoint) {
        const std::string second = "checkpoint_" + TwoDigits(checkpoint.index);
        if (hasScore)
            service.RecordProgression(eventType, first, second, score);
        else
            service.RecordProgression(eventType, first, second);
    } else if (hasScore) {
        service.RecordProgression(eventType, first, score);
    } else {
        service.RecordProgression(eventType, first);
    }
}

// ---- lifecycle ----------------------------------------------------------------------------------------

void AnalyticsModule::Awake() { EnsureServices(); }

// The template root initialises the module from its own Awake, which runs before the module's (parents
// awake first), so the services are looked up on whichever call comes first.
void AnalyticsModule::EnsureServices() {
    if (analytics && social) return;
    eventParams.reserve(kEventParamsCapacity);
    auto& rt = kest::Runtime::Current();
    analytics = &kest::AnalyticsService::For(rt);
    social = &kest::SocialService::For(rt);
}

void AnalyticsModule::Initialize() {
    EnsureServices();
    remoteDataStatus = OnlineStatus::Pending;
    try {
        if (social->IsInitialized()) {
            social->ActivateApp();
        } else {
            // The layer may call back at any later time: hold the module by handle, not by pointer.
            kest::Ref<AnalyticsModule> self(this);
            social->Initialize(
                [self] {
                    if (self) self->SocialInitResult();
                },
                [self](bool isGameShown) {
                    if (self) self->SocialInitTimeHandler(isGameShown);
                });
        }
    } catch (const std::exception& e) {
        kest::Log::Error(
            kest::Str("Analytics: starting the ", kest::SocialService::Name(), " SDK threw: ", e.what()));
    }
    try {
        analytics->Initialize();
    } catch (const std::exception& e) {
        kest::Log::Error(kest::Str("Analytics: initialising the analytics SDK threw: ", e.what()));
    }
}

void AnalyticsModule::SocialInitResult() {
    if (social->IsInitialized()) {
        social->ActivateApp();
    } else {
        kest::Log::Info(kest::Str("Failed to Initialize the ", kest::SocialService::Name(), " SDK"));
    }
}

void AnalyticsModule::SocialInitTimeHandler(bool isGameShown) {
    kest::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

// ---- events -------------------------------------------------------------------------------------------

void AnalyticsModule::LevelStartedEvent(const Progression& p) {
    p.SendProgressionEvent(ProgressionStatus::Start);
}
void AnalyticsModule::LevelCompletedEvent(const Progression& p) {
    p.SendProgressionEvent(ProgressionStatus::Complete);
}
void AnalyticsModule::LevelFailedEvent(const Progression& p) {
    p.SendProgressionEvent(ProgressionStatus::Fail);
}
void AnalyticsModule::LevelSkippedEvent(const Progression& p) {
    p.SendProgressionEvent(ProgressionStatus::Complete);
}

void AnalyticsModule::SendNamedEvent(std::string_view eventName, const std::vector<Parameter>& parameters) {
    if (parameters.empty()) {
        analytics->RecordEvent(eventName);
        return;
    }
    eventParams.clear();
    eventParams += eventName;
    for (const Parameter& p : parameters) p.ToEventParams(eventParams);
    analytics->RecordEvent(eventParams);
}

void AnalyticsModule::CustomEvent(std::string_view eventName, int32_t /*level*/,
                                  const std::vector<Parameter>& parameters) {
    SendNamedEvent(eventName, parameters);
}

void AnalyticsModule::TutorialCompletedEvent(int32_t step, const std::vector<Parameter>& parameters) {
    SendNamedEvent("tutorial_completed",
                   AnalyticsModuleExtensions::CombineWith(parameters, Parameter("step", step)));
}

void AnalyticsModule::TutorialCompletedEvent(std::string_view step,
                                             const std::vector<Parameter>& parameters) {
    SendNamedEvent("tutorial_completed",
                   AnalyticsModuleExtensions::CombineWith(parameters, Parameter("step", std::string(step))));
}

void AnalyticsModule::ContentUnlockedEvent(std::string_view content, int32_t numberOfUnlocks,
                                           int32_t /*level*/, const std::vector<Parameter>& parameters) {
    Parameter contentParameter("content", std::string(content));
    if (numberOfUnlocks > 0)
        SendNamedEvent("content_unlock",
                       AnalyticsModuleExtensions::CombineWith(parameters, contentParameter,
                                                              Parameter("unlock_count", numberOfUnlocks)));
    else
        SendNamedEvent("content_unlock",
                       AnalyticsModuleExtensions::CombineWith(parameters, contentParameter));
}

void AnalyticsModule::TransactionEvent(std::string_view source, std::string_view currencyType,
                                       int32_t /*level*/, int64_t /*transactionAmount*/,
                                       int64_t /*finalCurrency*/, std::string_view eventName,
                                       std::string_view unlockedItemID) {
    eventParams.clear();
    eventParams += source;
    eventParams += ':';
    eventParams += eventName;
    eventParams += ':';
    eventParams += currencyType;
    if (!unlockedItemID.empty()) {
        eventParams += ':';
        eventParams += unlockedItemID;
    }
    analytics->RecordEvent(eventParams);
}

void AnalyticsModule::UpgradePurchasedEvent(std::string_view upgrade, int32_t upgradeLevel, int32_t level,
                                            std::string_view currencyType, int64_t cost,
                                            int64_t finalCurrency) {
    std::string eventName(upgrade);
    eventName += '_';
    AppendInt(eventName, upgradeLevel);
    TransactionEvent("upgrade_purchase", currencyType, level, cost, finalCurrency, eventName);
}

// ---- remote values ------------------------------------------------------------------------------------

std::optional<int32_t> AnalyticsModule::ParseInvariantInt(std::string_view text) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (!IsDigit(c)) return std::nullopt;
    int64_t value = 0;
    for (char c : s) {
        value = value * 10 + (c - '0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<float> AnalyticsModule::ParseInvariantFloat(std::string_view text) {
    std::string_view s = Trim(text);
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
    if (mantissaDigits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    float value = 0;
    // from_chars reads the C locale's format whatever the process locale is; it refuses a leading '+'.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

std::optional<int32_t> AnalyticsModule::RoundToInt(float value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = std::nearbyint(static_cast<double>(value));  // default mode: ties to even
    if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(rounded);
}

const AnalyticsModule::RemoteValue* AnalyticsModule::FindRemote(std::string_view key) const {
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
    const std::string text = TextForm(*v);
    if (auto i = ParseInvariantInt(text)) return *i;
    if (auto f = ParseInvariantFloat(text)) return RoundToInt(*f).value_or(defaultValue);
    return defaultValue;
}

float AnalyticsModule::GetRemoteFloatValue(std::string_view key, float defaultValue) const {
    const RemoteValue* v = FindRemote(key);
    if (!v) return defaultValue;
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
    return EqualsIgnoreCase(text, "true") || text == "1";
}

std::string AnalyticsModule::CheckRemoteData(const RemoteTable& values) {
    for (const auto& [key, value] : values) {
        if (auto* f = std::get_if<float>(&value); f && !std::isfinite(*f))
            return kest::Str(REMOTE_DATA_ASSET_NAME, ": value of '", key, "' is not a finite number");
    }
    for (std::string_view key : kPositiveFloatKeys) {
        auto it = values.find(key);
        if (it == values.end() || std::holds_alternative<std::monostate>(it->second)) continue;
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
    if (std::string error = CheckRemoteData(values); !error.empty()) {
        kest::Log::Error(kest::Str(error, "; keeping the previous values"));
        return false;
    }
    remoteData = std::move(values);
    remoteDataStatus = status;
    return true;
}

// ---- extensions ---------------------------------------------------------------------------------------

std::vector<AnalyticsModule::Parameter> AnalyticsModuleExtensions::CombineWith(
    const std::vector<Parameter>& parameters, const Parameter& parameter) {
    std::vector<Parameter> out;
    out.reserve(parameters.size() + 1);
    out.assign(parameters.begin(), parameters.end());
    out.push_back(parameter);
    return out;
}

std::vector<AnalyticsModule::Parameter> AnalyticsModuleExtensions::CombineWith(
    const std::vector<Parameter>& parameters, const Parameter& parameter1, const Parameter& parameter2) {
    std::vector<Parameter> out;
    out.reserve(parameters.size() + 2);
    out.assign(parameters.begin(), parameters.end());
    out.push_back(parameter1);
    out.push_back(parameter2);
    return out;
}

}  // namespace KestTemplateNamespace
