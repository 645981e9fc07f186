/*
 * Both log calls go through Emit, which holds writeMutex while the current sink writes, so lines
 * from different threads come out whole and one at a time. A LogRecorder makes itself the sink
 * while it lives, and guards its lines with a mutex of its own because readers do not take
 * writeMutex.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace engine {
namespace {

class ConsoleSink final : public LogSink {
public:
    void Write(LogLevel level, std::string_view text) override {
        std::FILE* out = level == LogLevel::Error ? stderr : stdout;
        // The view need not end in a null character, so its length is passed as the precision.
        std::fprintf(out, "%s%.*s\n", level == LogLevel::Error ? "error: " : "", static_cast<int>(text.size()),
                     text.data());
        std::fflush(out);
    }
};

ConsoleSink consoleSink;
std::atomic<LogSink*> currentSink{&consoleSink};
std::mutex writeMutex;

void Emit(LogLevel level, std::string_view text) {
    // The mutex is not recursive: a sink's Write must not log or call SetSink.
    std::lock_guard lock(writeMutex);
    currentSink.load()->Write(level, text);
}

}  // namespace

void Debug::Log(std::string_view text) { Emit(LogLevel::Information, text); }
void Debug::LogError(std::string_view text) { Emit(LogLevel::Error, text); }

LogSink* Debug::SetSink(LogSink* sink) {
    // Waits for a Write in progress, so the caller may destroy the old sink once this returns.
    std::lock_guard lock(writeMutex);
    return currentSink.exchange(sink ? sink : &consoleSink);
}

LogRecorder::LogRecorder() : previous_(Debug::SetSink(this)) {}
// Nested recorders must end in reverse order of creation, since each puts back the sink it found.
LogRecorder::~LogRecorder() { Debug::SetSink(previous_); }

void LogRecorder::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> LogRecorder::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogRecorder::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogRecorder::ContainsSubstring(std::string_view part) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(part) != std::string::npos; });
}

int LogRecorder::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

std::vector<std::string> LogRecorder::Errors() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> errors;
    for (const auto& l : lines_)
        if (l.level == LogLevel::Error) errors.push_back(l.text);
    return errors;
}

void LogRecorder::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
