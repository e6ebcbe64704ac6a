// AnalyticsModule: the one gateway from the template and the game to the analytics and social layers
// (runtime/services) and to remote-configuration values. It lives on its own kept-alive object
// ("Analytics") made by the template root and is reached as KestTemplate::Analytics.
//
// Initialize runs once, when the root is created: it starts the social layer (or activates the app when
// that is already initialised) and then the analytics layer; a failure of either is logged and the
// module keeps working. Every report is fire-and-forget. Event ids are built in one reused buffer, so
// the operations are not re-entrant (none calls back into the module).
//
// Remote values: the table is empty unless a remote-configuration source calls SetRemoteData; every
// lookup answers the caller's default for a missing key, a null value or text that does not parse.
// Number parsing never depends on the process locale.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/core/Component.h"
#include "services/ProgressionStatus.h"

namespace kest {
class AnalyticsService;
class SocialService;
}  // namespace kest

namespace KestTemplateNamespace {

class AnalyticsModule : public kest::Component {
public:
    enum class OnlineStatus : int32_t { Pending = 0, Failure = 1, Success = 2 };

    // One named parameter of an event; written into the event id as ":name_value".
    struct Parameter {
        enum class ValueType : int32_t { String = 0, Double = 1, Integer = 2 };

        std::string name;
        ValueType valueType = ValueType::String;
        std::optional<std::string> valueString;  // none writes nothing after the '_'
        double valueDouble = 0;
        int32_t valueInt = 0;

        Parameter() = default;
        Parameter(std::string name, std::string value);
        Parameter(std::string name, const char* value);  // null is allowed
        Parameter(std::string name, int32_t value);

        void ToEventParams(std::string& eventParams) const;
    };

    struct Checkpoint {
        enum class CheckpointState : int32_t { First = 0, Middle = 1, Last = 2 };
        int32_t index = 0;
        CheckpointState state = CheckpointState::First;  // carried, never sent
    };

    // A level's progress report: the level by name, or by number when the name is empty.
    struct Progression {
        int32_t level = 0;
        std::optional<std::string> levelName;
        Checkpoint checkpoint;
        bool hasCheckpoint = false;
        int32_t score = -1;
        bool hasScore = false;

        explicit Progression(int32_t level);
        explicit Progression(std::string levelName);
        explicit Progression(const char* levelName);

        // The first progression name: levelName when not empty, else "level_" + level (two digits at least).
        std::string FirstName() const;
        void SendProgressionEvent(ProgressionStatus eventType) const;
    };

    // A remote value: none (null), a 32-bit integer, a 32-bit float, a bool, or text.
    using RemoteValue = std::variant<std::monostate, int32_t, float, bool, std::string>;
    using RemoteTable = std::map<std::string, RemoteValue, std::less<>>;

    // Keys compared ordinally. Names the source in messages about rejected values.
    static constexpr std::string_view REMOTE_DATA_ASSET_NAME = "Remote configuration";

    void Awake() override;
    void EnsureServices();

    void Initialize();

    void LevelStartedEvent(const Progression& progression);
    void LevelCompletedEvent(const Progression& progression);
    void LevelFailedEvent(const Progression& progression);
    // A skip is reported as a completion.
    void LevelSkippedEvent(const Progression& progression);

    void TutorialCompletedEvent(int32_t step, const std::vector<Parameter>& parameters = {});
    void TutorialCompletedEvent(std::string_view step, const std::vector<Parameter>& parameters = {});
    // level, transactionAmount and finalCurrency are accepted for callers' symmetry and not sent.
    void TransactionEvent(std::string_view source, std::string_view currencyType, int32_t level,
                          int64_t transactionAmount, int64_t finalCurrency, std::string_view eventName,
                          std::string_view unlockedItemID = {});
    void UpgradePurchasedEvent(std::string_view upgrade, int32_t upgradeLevel, int32_t level,
                               std::string_view currencyType, int64_t cost, int64_t finalCurrency);
    void ContentUnlockedEvent(std::string_view content, int32_t numberOfUnlocks, int32_t level,
                              const std::vector<Parameter>& parameters = {});
    void CustomEvent(std::string_view eventName, int32_t level,
                     const std::vector<Parameter>& parameters = {});
    // One parameter, passed without building a list (menu show hooks send these and allocate nothing).
    void CustomEvent(std::string_view eventName, int32_t level, const Parameter& parameter);

    std::string GetRemoteStringValue(std::string_view key, std::string_view defaultValue) const;
    int32_t GetRemoteIntValue(std::string_view key, int32_t defaultValue) const;
    float GetRemoteFloatValue(std::string_view key, float defaultValue) const;
    bool GetRemoteBoolValue(std::string_view key, bool defaultValue) const;

    OnlineStatus RemoteDataStatus() const { return remoteDataStatus; }

    // The entry a remote-configuration source calls with what it fetched. A table holding a value that
    // would stall or break a reader (see CheckRemoteData) is rejected as a whole and logged with the
    // offending key; the previous table and status stay. Answers whether the table was taken.
    bool SetRemoteData(RemoteTable values, OnlineStatus status);
    // Empty when the table is usable, else the message naming the key and what is wrong with it.
    static std::string CheckRemoteData(const RemoteTable& values);

    // The layers this module reports to (the current runtime's instances).
    kest::AnalyticsService& Analytics() const { return *analytics; }
    kest::SocialService& Social() const { return *social; }

    // Text parsing of remote values, exposed for the tests of its rules.
    static std::optional<int32_t> ParseInvariantInt(std::string_view text);
    static std::optional<float> ParseInvariantFloat(std::string_view text);
    // Nearest integer, ties to the even one; none when the float is not finite or out of range.
    static std::optional<int32_t> RoundToInt(float value);

private:
    void SocialInitResult();
    void SocialInitTimeHandler(bool isGameShown);
    void SendNamedEvent(std::string_view eventName, std::span<const Parameter> parameters);
    const RemoteValue* FindRemote(std::string_view key) const;

    OnlineStatus remoteDataStatus = OnlineStatus::Pending;
    std::string eventParams;
    RemoteTable remoteData;
    kest::AnalyticsService* analytics = nullptr;  // owned by the runtime, which outlives this component
    kest::SocialService* social = nullptr;
};

class AnalyticsModuleExtensions {
public:
    using Parameter = AnalyticsModule::Parameter;
    // A copy of `parameters` with the new ones appended; the input is never changed.
    static std::vector<Parameter> CombineWith(const std::vector<Parameter>& parameters,
                                              const Parameter& parameter);
    static std::vector<Parameter> CombineWith(const std::vector<Parameter>& parameters,
                                              const Parameter& parameter1, const Parameter& parameter2);
};

}  // namespace KestTemplateNamespace
