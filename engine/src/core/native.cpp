/*
 * Hands out the one process-wide services object through native(): the one last given to
 * setNativeServices, or a built-in fallback that writes each request to the log instead of acting
 * on it.
 */
#include <engine/native.hpp>

#include <engine/log.hpp>

namespace engine {

namespace {

std::shared_ptr<NativeServices>& installed()
{
    static std::shared_ptr<NativeServices> services;
    return services;
}

LoggingNativeServices& fallback()
{
    static LoggingNativeServices services;
    return services;
}

} // namespace

// The callback is unnamed and never called, so a caller that waits for a button choice gets no
// answer here. Buttons OK and Cancel end the line with "| [OK] [Cancel]".
void LoggingNativeServices::showAlert(const std::string& title, const std::string& message,
                                      const std::vector<std::string>& buttons, std::function<void(int)>)
{
    std::string line = "alert: " + title + " | " + message + " |";
    for (const auto& b : buttons) {
        line += " [" + b + "]";
    }
    logLine(line);
}

bool LoggingNativeServices::openUrl(const std::string& url)
{
    logLine("open address: " + url);
    return false;
}

void LoggingNativeServices::exitApp()
{
    logLine("exit requested");
}

void LoggingNativeServices::setWindowMode(WindowMode mode)
{
    mode_ = mode;
    logLine(mode == WindowMode::fullscreen ? "window mode: fullscreen" : "window mode: windowed");
}

void LoggingNativeServices::setKeepScreenAwake(bool awake)
{
    logLine(awake ? "keep screen awake: on" : "keep screen awake: off");
}

void LoggingNativeServices::setBusyIndicator(bool visible)
{
    logLine(visible ? "busy indicator: on" : "busy indicator: off");
}

void setNativeServices(std::shared_ptr<NativeServices> services)
{
    installed() = std::move(services);
}

NativeServices& native()
{
    // An empty pointer passed to setNativeServices brings the fallback back, so the returned
    // reference stays usable without a null test.
    if (auto& services = installed()) {
        return *services;
    }
    return fallback();
}

} // namespace engine
