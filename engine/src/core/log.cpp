#include <engine/log.hpp>

#include <cstdio>
#include <mutex>

namespace engine {

namespace {

std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}

LogSink& currentSink()
{
    static LogSink sink;
    return sink;
}

} // namespace

void logLine(std::string_view line)
{
    // One lock for both paths, so lines from the HTTP worker never interleave with the main thread's.
    std::lock_guard<std::mutex> lock(logMutex());
    if (currentSink()) {
        currentSink()(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

LogSink setLogSink(LogSink sink)
{
    std::lock_guard<std::mutex> lock(logMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture()
{
    previous_ = setLogSink([this](std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture()
{
    setLogSink(std::move(previous_));
}

} // namespace engine
