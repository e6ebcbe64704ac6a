#include "runtime/services/AnalyticsService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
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
    Record(AnalyticsRecord::Kind::Event, ProgressionStatus::Undefined, eventId, {}, std::nullopt);
}

void AnalyticsService::RecordProgression(ProgressionStatus status, std::string_view name1) {
    const std::string_view names[] = {name1};
    Record(AnalyticsRecord::Kind::Progression, status, {}, names, std::nullopt);
}
void AnalyticsService::RecordProgression(ProgressionStatus status, std::string_view name1,
                                         std::string_view name2) {
    const std::string_view names[] = {name1, name2};
    Record(AnalyticsRecord::Kind::Progression, status, {}, names, std::nullopt);
}
void AnalyticsService::RecordProgression(ProgressionStatus status, std::string_view name1, int32_t score) {
    const std::string_view names[] = {name1};
    Record(AnalyticsRecord::Kind::Progression, status, {}, names, score);
}
void AnalyticsService::RecordProgression(ProgressionStatus status, std::string_view name1,
                                         std::string_view name2, int32_t score) {
    const std::string_view names[] = {name1, name2};
    Record(AnalyticsRecord::Kind::Progression, status, {}, names, score);
}

// ---- the kept records ---------------------------------------------------------------------------------

void AnalyticsRecordRing::Reserve(size_t capacity, size_t idCapacity) {
    if (!slots.empty() || capacity == 0) return;
    slots.resize(capacity);
    for (AnalyticsRecord& r : slots) r.id.reserve(idCapacity);
}

AnalyticsRecord& AnalyticsRecordRing::PushSlot() {
    if (count < slots.size()) return slots[(head + count++) % slots.size()];
    AnalyticsRecord& oldest = slots[head];
    head = (head + 1) % slots.size();
    return oldest;
}

// ---- the JSON line ----------------------------------------------------------------------------------

namespace {

// True when `text` can be written between quotes byte for byte or with the JSON library's short
// escapes; bytes past ASCII need its UTF-8 check and replacement, so such lines go through the library.
bool IsPlainAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Escapes as the JSON library does when it dumps with ensure_ascii off.
void AppendQuoted(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    const auto u = static_cast<unsigned char>(c);
                    out += "\\u00";
                    out += kHex[u >> 4];
                    out += kHex[u & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void AppendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The JSON library's own shortest float writer, so the numbers read as in every other line.
    char buf[64];
    char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, static_cast<size_t>(end - buf));
}

void AppendNumber(std::string& out, int32_t value) {
    char buf[16];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

void AppendWithLibrary(const AnalyticsRecord& r, std::string& out) {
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
    out += j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string AnalyticsService::ToJsonLine(const AnalyticsRecord& r) {
    std::string out;
    AppendJsonLine(r, out);
    return out;
}

void AnalyticsService::AppendJsonLine(const AnalyticsRecord& r, std::string& out) {
    bool plain = IsPlainAscii(r.id);
    for (const std::string& name : r.names) plain = plain && IsPlainAscii(name);
    if (!plain) {
        AppendWithLibrary(r, out);
        return;
    }
    // Fields in a fixed order, so the log reads the same way line after line.
    out += "{\"time\":";
    AppendNumber(out, r.time);
    out += r.kind == AnalyticsRecord::Kind::Event ? ",\"kind\":\"event\"" : ",\"kind\":\"progression\"";
    out += ",\"id\":";
    AppendQuoted(out, r.id);
    out += ",\"status\":";
    if (r.kind == AnalyticsRecord::Kind::Progression)
        AppendQuoted(out, ProgressionStatusName(r.status));
    else
        out += "null";
    out += ",\"names\":[";
    for (size_t i = 0; i < r.names.size(); ++i) {
        if (i) out += ',';
        AppendQuoted(out, r.names[i]);
    }
    out += "],\"score\":";
    if (r.score)
        AppendNumber(out, *r.score);
    else
        out += "null";
    out += '}';
}

// ---- recording --------------------------------------------------------------------------------------

namespace {
void JoinNames(std::string& out, std::span<const std::string_view> names) {
    out.clear();
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += ':';
        out += names[i];
    }
}
}  // namespace

void AnalyticsService::Record(AnalyticsRecord::Kind kind, ProgressionStatus status, std::string_view eventId,
                              std::span<const std::string_view> names, std::optional<int32_t> score) {
    if (kind == AnalyticsRecord::Kind::Progression && status == ProgressionStatus::Undefined) {
        std::string id;
        JoinNames(id, names);
        Log::Error(Str("Analytics: progression '", id, "' has no status; not recorded"));
        return;
    }
    recent.Reserve(kMemoryLimit, kIdCapacity);
    AnalyticsRecord& r = recent.PushSlot();
    r.time = clock ? clock->unscaledTime : 0.0;
    r.kind = kind;
    r.status = status;
    r.score = score;
    if (kind == AnalyticsRecord::Kind::Event)
        r.id.assign(eventId);
    else
        JoinNames(r.id, names);
    r.names.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) r.names[i].assign(names[i]);
    line.clear();
    AppendJsonLine(r, line);
    line += '\n';
    Append(line);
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
