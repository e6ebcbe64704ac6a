// AnalyticsService: the analytics layer of the runtime, standing where an outside analytics SDK would.
// It records named events (one event id) and progression events (a status, one or two progression
// names, an optional score). Each event becomes one JSON line appended to "analytics.jsonl" in the
// app's data folder and one record in a bounded in-memory list (the most recent kMemoryLimit) that
// tests and tools read.
//
// Allocation: the list is a ring of kMemoryLimit records made on the first event, each with room for
// an id of kIdCapacity characters, and the line is written into one reused buffer, so recording an
// event allocates nothing afterwards (events are sent from menu show hooks and level frames).
//
// Ownership: the Runtime owns one instance as a frame system; For(rt) finds it or adds it. The template's
// analytics module is its only caller. Main thread only.
//
// File rules: the log is opened with O_APPEND on first use and every event is written with a single
// write(2) of the whole line, so a crash leaves whole lines only. A short write (a full disk) is cut
// back to the last whole line and logged; an unopenable file is logged once and events stay in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <span>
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

// The most recent records, oldest first, in a ring of fixed capacity: once full, a new record takes
// the oldest one's slot and reuses its storage.
class AnalyticsRecordRing {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = AnalyticsRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const AnalyticsRecord*;
        using reference = const AnalyticsRecord&;

        const_iterator() = default;
        const_iterator(const AnalyticsRecordRing* ring_, size_t index_) : ring(ring_), index(index_) {}
        reference operator*() const { return (*ring)[index]; }
        pointer operator->() const { return &(*ring)[index]; }
        const_iterator& operator++() {
            ++index;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index;
            return before;
        }
        bool operator==(const const_iterator& other) const { return index == other.index; }

    private:
        const AnalyticsRecordRing* ring = nullptr;
        size_t index = 0;
    };

    // Makes the `capacity` slots, each id with room for `idCapacity` characters; once only.
    void Reserve(size_t capacity, size_t idCapacity);
    // The slot the next record goes in, now the newest: a fresh slot, or the oldest record's when full.
    // Its previous contents are left for the caller to overwrite.
    AnalyticsRecord& PushSlot();

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // i counts from the oldest record.
    const AnalyticsRecord& operator[](size_t i) const { return slots[(head + i) % slots.size()]; }
    const AnalyticsRecord& front() const { return (*this)[0]; }
    const AnalyticsRecord& back() const { return (*this)[count - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count}; }

private:
    std::vector<AnalyticsRecord> slots;
    size_t head = 0;  // the oldest record's slot
    size_t count = 0;
};

class AnalyticsService : public FrameSystem {
public:
    static constexpr std::string_view kFileName = "analytics.jsonl";
    static constexpr size_t kMemoryLimit = 1000;
    // The id length each kept record has room for without allocating (longer ids grow their slot).
    static constexpr size_t kIdCapacity = 64;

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

    const AnalyticsRecordRing& Recent() const { return recent; }
    std::filesystem::path FilePath() const { return folder / kFileName; }
    // The JSON line (without its newline) a record is written as.
    static std::string ToJsonLine(const AnalyticsRecord& record);
    // The same line appended to `out`.
    static void AppendJsonLine(const AnalyticsRecord& record, std::string& out);

private:
    void Record(AnalyticsRecord::Kind kind, ProgressionStatus status, std::string_view eventId,
                std::span<const std::string_view> names, std::optional<int32_t> score);
    bool OpenFile();
    void Append(const std::string& line);

    std::filesystem::path folder;
    const TimeState* clock;
    bool initialized = false;
    int fd = -1;
    bool openFailureLogged = false;
    AnalyticsRecordRing recent;
    std::string line;  // the line being written, reused
};

}  // namespace kest
