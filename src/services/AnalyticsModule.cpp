/*
 * Turns game happenings into analytics calls and starts the social and analytics layers. Level
 * reports go out as separate progression names and look the service up themselves; other events
 * are flattened into one colon-separated id and sent through the stored analytics pointer. That
 * pointer is set by EnsureServices, so Awake or Initialize must run before any of those other
 * events. The id is built in the shared eventParams buffer, which each such event clears and
 * refills.
 */
#include "services/AnalyticsModule.h"

#include <charconv>
#include <exception>

#include "runtime/core/Log.h"
#include "runtime/core/NumberText.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Time.h"
#include "runtime/services/AnalyticsService.h"
#include "runtime/services/SocialService.h"

namespace KestTemplateNamespace {

namespace {

// A starting size only: a longer id makes the buffer grow.
constexpr size_t kEventParamsCapacity = 64;

void AppendInt(std::string& out, int64_t value) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion
    // cannot run out of room and ec needs no check.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

void AppendDouble(std::string& out, double value) {
    char buf[32];
    char* end = kest::FormatShortest(buf, buf + sizeof buf, value);  // shortest text that reads back the same
    // A null end counts as a failed conversion and appends nothing.
    out.append(buf, end ? end : buf);
}

// "07", "12", "123", "-07": at least two digits, the sign ahead of the padding.
std::string TwoDigits(int32_t value) {
    std::string out;
    // Widened to 64 bits so that negating -2147483648 cannot overflow.
    int64_t v = value;
    if (v < 0) {
        out += '-';
        v = -v;
    }
    if (v < 10) out += '0';
    AppendInt(out, v);
    return out;
}

}  // namespace

// ---- Parameter ----------------------------------------------------------------------------------------

AnalyticsModule::Parameter::Parameter(std::string name_, std::string value)
    : name(std::move(name_)), valueType(ValueType::String), valueString(std::move(value)) {}

AnalyticsModule::Parameter::Parameter(std::string name_, const char* value)
    : name(std::move(name_)), valueType(ValueType::String) {
    // Building a string from a null pointer is undefined, so null leaves valueString unset and the
    // parameter is written as ":name_".
    if (value) valueString = value;
}

AnalyticsModule::Parameter::Parameter(std::string name_, int32_t value)
    : name(std::move(name_)), valueType(ValueType::Integer), valueInt(value) {}

// Appends without clearing, so calls can be chained onto one id: "shop" followed by item = "sword"
// and count = 3 becomes "shop:item_sword:count_3".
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
// A null name leaves levelName unset and level at 0, so FirstName then gives "level_00", the same
// as for an empty name.
AnalyticsModule::Progression::Progression(const char* levelName_) {
    if (levelName_) levelName = levelName_;
}

std::string AnalyticsModule::Progression::FirstName() const {
    if (levelName && !levelName->empty()) return *levelName;
    return "level_" + TwoDigits(level);
}

// The two flags alone decide which overload is used, so the default score of -1 is not sent unless
// hasScore is set. Level 3 with checkpoint 2 and score 50 is recorded as "level_03",
// "checkpoint_02", 50; without the checkpoint, the score follows the first name directly.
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
    // Awake and Initialize both come through here, so whichever runs second returns at once and
    // the stored pointers stay as they are.
    if (analytics && social) return;
    eventParams.reserve(kEventParamsCapacity);
    auto& rt = kest::Runtime::Current();
    analytics = &kest::AnalyticsService::For(rt);
    social = &kest::SocialService::For(rt);
}

void AnalyticsModule::Initialize() {
    EnsureServices();
    // Neither layer's start-up below changes this status; SetRemoteData is what moves it on.
    // Values already in the remote table are left alone.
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
    // A separate try block, so an exception from the social layer does not keep the analytics
    // layer from starting.
    try {
        analytics->Initialize();
    } catch (const std::exception& e) {
        kest::Log::Error(kest::Str("Analytics: initialising the analytics SDK threw: ", e.what()));
    }
}

void AnalyticsModule::SocialInitResult() {
    // The completion callback carries no result, so success is read back from the service.
    if (social->IsInitialized()) {
        social->ActivateApp();
    } else {
        kest::Log::Info(kest::Str("Failed to Initialize the ", kest::SocialService::Name(), " SDK"));
    }
}

// Writes the scale outright, 0 while the game is hidden and 1 when it is shown again, without
// remembering the value set before.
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

void AnalyticsModule::SendNamedEvent(std::string_view eventName, std::span<const Parameter> parameters) {
    if (parameters.empty()) {
        // With no parameters the name is already the complete id, so it is sent without touching
        // the shared buffer.
        analytics->RecordEvent(eventName);
        return;
    }
    // eventName must not be a view into eventParams, because the buffer is emptied before the name
    // is copied in.
    eventParams.clear();
    eventParams += eventName;
    for (const Parameter& p : parameters) p.ToEventParams(eventParams);
    analytics->RecordEvent(eventParams);
}

// level is accepted but not sent.
void AnalyticsModule::CustomEvent(std::string_view eventName, int32_t /*level*/,
                                  const std::vector<Parameter>& parameters) {
    SendNamedEvent(eventName, parameters);
}

void AnalyticsModule::CustomEvent(std::string_view eventName, int32_t /*level*/, const Parameter& parameter) {
    // The span points at the caller's own object, which is enough because SendNamedEvent has
    // finished reading it when it returns.
    SendNamedEvent(eventName, std::span<const Parameter>(&parameter, 1));
}

// The step goes after the caller's parameters: mode = "easy" with step 2 gives
// "tutorial_completed:mode_easy:step_2".
void AnalyticsModule::TutorialCompletedEvent(int32_t step, const std::vector<Parameter>& parameters) {
    SendNamedEvent("tutorial_completed",
                   AnalyticsModuleExtensions::CombineWith(parameters, Parameter("step", step)));
}

void AnalyticsModule::TutorialCompletedEvent(std::string_view step,
                                             const std::vector<Parameter>& parameters) {
    // The explicit std::string is needed because no Parameter constructor takes a string_view.
    SendNamedEvent("tutorial_completed",
                   AnalyticsModuleExtensions::CombineWith(parameters, Parameter("step", std::string(step))));
}

void AnalyticsModule::ContentUnlockedEvent(std::string_view content, int32_t numberOfUnlocks,
                                           int32_t /*level*/, const std::vector<Parameter>& parameters) {
    Parameter contentParameter("content", std::string(content));
    // A zero or negative count is left out of the id. Content "hat" gives
    // "content_unlock:content_hat:unlock_count_2" for a count of 2 and
    // "content_unlock:content_hat" for 0.
    if (numberOfUnlocks > 0)
        SendNamedEvent("content_unlock",
                       AnalyticsModuleExtensions::CombineWith(parameters, contentParameter,
                                                              Parameter("unlock_count", numberOfUnlocks)));
    else
        SendNamedEvent("content_unlock",
                       AnalyticsModuleExtensions::CombineWith(parameters, contentParameter));
}

// Writes bare values in a fixed order, source, event name, currency, then item, instead of the
// name_value pairs of ToEventParams. The views passed in must not point into eventParams, which is
// cleared first.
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
    // The separator is added together with the item, so an id without one does not end in a colon.
    if (!unlockedItemID.empty()) {
        eventParams += ':';
        eventParams += unlockedItemID;
    }
    analytics->RecordEvent(eventParams);
}

void AnalyticsModule::UpgradePurchasedEvent(std::string_view upgrade, int32_t upgradeLevel, int32_t level,
                                            std::string_view currencyType, int64_t cost,
                                            int64_t finalCurrency) {
    // Built in its own string because TransactionEvent clears eventParams before reading the name.
    // Upgrade "speed" at level 3 paid in "coins" is sent as "upgrade_purchase:speed_3:coins".
    std::string eventName(upgrade);
    eventName += '_';
    AppendInt(eventName, upgradeLevel);
    TransactionEvent("upgrade_purchase", currencyType, level, cost, finalCurrency, eventName);
}

// ---- extensions ---------------------------------------------------------------------------------------

std::vector<AnalyticsModule::Parameter> AnalyticsModuleExtensions::CombineWith(
    const std::vector<Parameter>& parameters, const Parameter& parameter) {
    std::vector<Parameter> out;
    // Reserving for the final size lets the copy and the append share one vector allocation.
    out.reserve(parameters.size() + 1);
    out.assign(parameters.begin(), parameters.end());
    out.push_back(parameter);
    return out;
}

// The result is a separate vector, so either new parameter may itself be an element of the input
// list.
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
