/*
 * Routes every message through Write, which gives it to the installed sink or, when there is none,
 * prints it to stderr. SetSink swaps the sink and hands back the old one; LogCapture uses this to
 * collect messages from its construction to its destruction. The stderr threshold is checked only
 * after the sink, so it never filters what a sink gets.
 */
#include "runtime/core/Log.h"

#include <cstdio>

namespace kest {
namespace {
LogSink& CurrentSink() {
    static LogSink sink;
    return sink;
}
LogLevel& StderrLevel() {
    static LogLevel level = LogLevel::Info;
    return level;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

namespace Log {
void Write(LogLevel level, std::string_view message) {
    if (auto& sink = CurrentSink()) {
        sink(level, message);
        return;
    }
    // Relies on LogLevel being declared in rising severity: with the threshold at Warning, Info is
    // dropped and Error printed.
    if (level < StderrLevel()) return;
    // A string_view need not end in a null, hence the explicit length.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(message.size()), message.data());
}
void Info(std::string_view message) { Write(LogLevel::Info, message); }
void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Error(std::string_view message) { Write(LogLevel::Error, message); }
LogSink SetSink(LogSink sink) {
    LogSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}
void SetStderrLevel(LogLevel level) { StderrLevel() = level; }
}  // namespace Log

LogCapture::LogCapture() {
    previous = Log::SetSink([this](LogLevel level, std::string_view message) {
        entries.push_back({level, std::string(message)});
    });
}

// Nested captures must end in reverse order, since each puts back the sink it found.
LogCapture::~LogCapture() { Log::SetSink(std::move(previous)); }

bool LogCapture::Contains(LogLevel level, std::string_view message) const {
    for (const auto& e : entries)
        if (e.level == level && e.message == message) return true;
    return false;
}

bool LogCapture::ContainsFragment(LogLevel level, std::string_view fragment) const {
    for (const auto& e : entries)
        if (e.level == level && e.message.find(fragment) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(LogLevel level) const {
    size_t n = 0;
    for (const auto& e : entries) n += e.level == level;
    return n;
}

}  // namespace kest
