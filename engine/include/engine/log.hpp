#pragma once
// The console: one line per message, to stderr unless a sink is installed (tests capture lines with one).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Writes one line to the console (or the installed sink).
void logLine(std::string_view line);

// Replaces the console with a sink; an empty function restores stderr. Returns the previous sink.
using LogSink = std::function<void(std::string_view)>;
LogSink setLogSink(LogSink sink);

// Captures every console line while it lives and restores the previous sink when it goes.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

} // namespace engine
