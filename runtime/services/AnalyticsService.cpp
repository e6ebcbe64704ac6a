#include "runtime/services/AnalyticsService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "runtime/core/Log.h"

namespace kest {

const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
        case ProgressionStatus::Undefined:
            break;
    }
    return "Undefined";
}

AnalyticsService::AnalyticsService(std::filesystem::path folder_, const TimeState* clock_)
    : folder(std::move(folder_)), clock(clock_) {}

AnalyticsService::~AnalyticsService() {
    if (fd >= 0) ::close(fd);
}

AnalyticsService& AnalyticsService::For(Runtime& rt) {
    if (auto* s = rt.GetSystem<AnalyticsService>()) return *s;
    return rt.AddSystem(std::make_unique<AnalyticsService>(rt.DataDir(), &rt.time));
}

void AnalyticsService::Initialize() {
    initialized = true;
    OpenFile();
}

void AnalyticsService::RecordEvent(std::string_view eventId) {
    AnalyticsRecord r;
    r.kind = AnalyticsRecord::Kind::Event;
    r.id = eventId;
    Record(std::move(r));
}

namespace {
AnalyticsRecord Progression(ProgressionStatus status, std::vector<std::string> names,
                            std::optional<int32_t> score) {
    AnalyticsRecord r;
    r.kind = AnalyticsRecord::Kind::Progression;
    r.status = status;
    for (size_t i = 0; i < names.size(); ++i) r.id += (i ? ":" : "") + names[i];
    r.names = std::move(names);
    r.score = score;
    return r;
}
}  // namespace

void AnalyticsService::RecordProgression(ProgressionStatus status, std::string_view name1) {
    Record(Progression(status, {std::string(name1)}, std::nullopt));
}
void AnalyticsService::RecordProgression(ProgressionStatus status, std::string_view name1,
                                         std::string_view name2) {
    Record(Progression(status, {std::string(name1), std::string(name2)}, std::nullopt));
}
void AnalyticsService::RecordProgression(ProgressionStatus status, std::string_view name1, int32_t score) {
    Record(Progression(status, {std::string(name1)}, score));
}
void AnalyticsService::RecordProgression(ProgressionStatus status, std::string_view name1,
                                         std::string_view name2, int32_t score) {
    Record(Progression(status, {std::string(name1), std::string(name2)}, score));
}

std::string AnalyticsService::ToJsonLine(const AnalyticsRecord& r) {
    // Fields in a fixed order, so the log reads the same way line after line.
    nlohmann::ordered_json j;
    j["time"] = r.time;
    j["kind"] = r.kind == AnalyticsRecord::Kind::Event ? "event" : "progression";
    j["id"] = r.id;
    j["status"] = r.kind == AnalyticsRecord::Kind::Progression
                      ? nlohmann::ordered_json(ProgressionStatusName(r.status))
                      : nlohmann::ordered_json(nullptr);
    j["names"] = r.names;
    j["score"] = r.score ? nlohmann::ordered_json(*r.score) : nlohmann::ordered_json(nullptr);
    // Ids come from game content; bytes that are not UTF-8 are replaced rather than lose the event.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void AnalyticsService::Record(AnalyticsRecord record) {
    if (record.kind == AnalyticsRecord::Kind::Progression && record.status == ProgressionStatus::Undefined) {
        Log::Error(Str("Analytics: progression '", record.id, "' has no status; not recorded"));
        return;
    }
    record.time = clock ? clock->unscaledTime : 0.0;
    Append(ToJsonLine(record) + '\n');
    if (recent.size() >= kMemoryLimit) recent.pop_front();
    recent.push_back(std::move(record));
}

bool AnalyticsService::OpenFile() {
    if (fd >= 0) return true;
    const auto path = FilePath();
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0 && !openFailureLogged) {
        openFailureLogged = true;
        Log::Error(Str("Analytics: cannot open ", path.string(), ": ", std::strerror(errno),
                       "; events are kept in memory only"));
    }
    return fd >= 0;
}

void AnalyticsService::Append(const std::string& line) {
    if (!OpenFile()) return;
    ssize_t written;
    do {
        written = ::write(fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written == static_cast<ssize_t>(line.size())) return;
    const int err = written < 0 ? errno : ENOSPC;
    // A part of a line would corrupt the log for every reader: cut it off again. We are the file's only
    // writer, so the part we wrote is exactly the tail.
    if (written > 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && ::ftruncate(fd, st.st_size - written) != 0) {
            Log::Error(Str("Analytics: could not remove a partial line from ", FilePath().string()));
        }
    }
    Log::Error(
        Str("Analytics: could not append an event to ", FilePath().string(), ": ", std::strerror(err)));
}

}  // namespace kest
