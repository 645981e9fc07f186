#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Information, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// Where log lines go. The default sink writes information to stdout and errors to stderr.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

// The engine's log, with the two levels the game uses. Thread-safe: worker threads (the analytics
// check, the web request) may log too.
class Debug {
public:
    static void Log(std::string_view text);
    static void LogError(std::string_view text);

    // Replaces the sink; nullptr restores the default. Returns the previous sink.
    static LogSink* SetSink(LogSink* sink);
};

// Records every line while it lives, and restores the previous sink on destruction. Tests read
// `lines` or ask `Contains`.
class LogRecorder final : public LogSink {
public:
    LogRecorder();
    ~LogRecorder() override;
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    void Write(LogLevel level, std::string_view text) override;

    std::vector<LogLine> Lines() const;
    bool Contains(std::string_view text) const;           // any line equal to text
    bool ContainsSubstring(std::string_view part) const;  // any line containing part
    int Count(std::string_view text) const;               // lines equal to text
    std::vector<std::string> Errors() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    LogSink* previous_;
};

}  // namespace engine
