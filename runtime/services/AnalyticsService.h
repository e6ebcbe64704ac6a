// AnalyticsService: the analytics layer of the runtime, standing where an outside analytics SDK would.
// It records named events (one event id) and progression events (a status, one or two progression
// names, an optional score). Each event becomes one JSON line appended to "analytics.jsonl" in the
// app's data folder and one record in a bounded in-memory list (the most recent kMemoryLimit) that
// tests and tools read.
//
// Ownership: the Runtime owns one instance as a frame system; For(rt) finds it or adds it. The template's
// analytics module is its only caller. Main thread only.
//
// File rules: the log is opened with O_APPEND on first use and every event is written with a single
// write(2) of the whole line, so a crash leaves whole lines only. A short write (a full disk) is cut
// back to the last whole line and logged; an unopenable file is logged once and events stay in memory.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Runtime.h"

namespace kest {

// The status of a progression event. Undefined is never recorded.
enum class ProgressionStatus : int32_t { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };

const char* ProgressionStatusName(ProgressionStatus status);

struct AnalyticsRecord {
    enum class Kind { Event, Progression };
    double time = 0;  // real seconds since start-up when it was recorded
    Kind kind = Kind::Event;
    std::string id;  // the event id; for a progression its names joined by ':'
    ProgressionStatus status = ProgressionStatus::Undefined;
    std::vector<std::string> names;  // progression names (empty for a named event)
    std::optional<int32_t> score;
};

class AnalyticsService : public FrameSystem {
public:
    static constexpr std::string_view kFileName = "analytics.jsonl";
    static constexpr size_t kMemoryLimit = 1000;

    // `clock` (optional) stamps each record with its real time; it must outlive the service.
    explicit AnalyticsService(std::filesystem::path folder, const TimeState* clock = nullptr);
    ~AnalyticsService() override;

    // The runtime's instance, added on first use.
    static AnalyticsService& For(Runtime& rt);

    // Opens the log. Events recorded before it are still written (the file opens on first use).
    void Initialize();
    bool IsInitialized() const { return initialized; }

    void RecordEvent(std::string_view eventId);
    void RecordProgression(ProgressionStatus status, std::string_view name1);
    void RecordProgression(ProgressionStatus status, std::string_view name1, std::string_view name2);
    void RecordProgression(ProgressionStatus status, std::string_view name1, int32_t score);
    void RecordProgression(ProgressionStatus status, std::string_view name1, std::string_view name2,
                           int32_t score);

    const std::deque<AnalyticsRecord>& Recent() const { return recent; }
    std::filesystem::path FilePath() const { return folder / kFileName; }
    // The JSON line (without its newline) a record is written as.
    static std::string ToJsonLine(const AnalyticsRecord& record);

private:
    void Record(AnalyticsRecord record);
    bool OpenFile();
    void Append(const std::string& line);

    std::filesystem::path folder;
    const TimeState* clock;
    bool initialized = false;
    int fd = -1;
    bool openFailureLogged = false;
    std::deque<AnalyticsRecord> recent;
};

}  // namespace kest
