// The runtime log: one process-wide sink for information, warning and error messages.
// Everything in the runtime, the template and the game reports through here. Tests install a
// capturing sink (LogCapture) to assert on exact messages; the default sink writes to stderr.
// Main thread only, like the rest of the runtime.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string message;
};

using LogSink = std::function<void(LogLevel, std::string_view)>;

namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);
// Replaces the sink and returns the previous one; an empty sink restores the stderr default.
LogSink SetSink(LogSink sink);
// Messages below this level are dropped by the default sink (tests and captures see everything).
void SetStderrLevel(LogLevel level);
}  // namespace Log

// Concatenates any streamable values into one string: Str("file ", name, ": ", count).
template <typename... Args>
std::string Str(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
}

// Captures every message while alive and restores the previous sink afterwards.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries; }
    bool Contains(LogLevel level, std::string_view message) const;
    // True when some message of the level contains the fragment.
    bool ContainsFragment(LogLevel level, std::string_view fragment) const;
    size_t Count(LogLevel level) const;
    void Clear() { entries.clear(); }

private:
    std::vector<LogEntry> entries;
    LogSink previous;
};

}  // namespace kest
