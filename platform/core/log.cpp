/*
 * Sends each line to one process-wide sink, or to standard error when none is set, under a single
 * mutex.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& Sink() {
    static LogSink sink;
    return sink;
}

}  // namespace

void Log(std::string_view line) {
    std::lock_guard lock(LogMutex());
    if (Sink()) {
        // Runs with the lock held, so a sink must not call Log or SetLogSink itself.
        Sink()(line);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

LogSink SetLogSink(LogSink sink) {
    std::lock_guard lock(LogMutex());
    LogSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture() {
    previous_ = SetLogSink([this](std::string_view line) { lines_.emplace_back(line); });
}

// Nested captures must end newest first, or a sink pointing at a destroyed capture is put back.
LogCapture::~LogCapture() { SetLogSink(std::move(previous_)); }

bool LogCapture::Contains(std::string_view fragment) const {
    for (const auto& line : lines_) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace platform
