// The engine's log: plain lines without levels. Tests capture it through a sink.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes one line to the engine log (standard error unless a sink is installed).
void Log(std::string_view line);

using LogSink = std::function<void(std::string_view)>;

// Replaces the log's destination; an empty sink restores standard error. Returns the previous sink.
LogSink SetLogSink(LogSink sink);

// Collects log lines while alive; restores the previous sink when it goes.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace platform
