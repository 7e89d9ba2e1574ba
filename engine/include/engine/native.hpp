#pragma once
// What the operating system does for the game: alerts, addresses, leaving, window mode, screen and busy state.
// Each backend installs its own implementation; until one does, a default one writes each request to the console.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class WindowMode { windowed, fullscreen };

class NativeServices {
public:
    virtual ~NativeServices() = default;

    // Shows a modal alert. onButton (may be empty) is called once, later on the main thread, with the 1-based
    // index of the pressed button in `buttons`; 0 means the alert was dismissed without a button.
    virtual void showAlert(const std::string& title, const std::string& message,
                           const std::vector<std::string>& buttons, std::function<void(int)> onButton) = 0;
    // Opens a web or mail address in the system's handler; false when nothing could open it.
    virtual bool openUrl(const std::string& url) = 0;
    // Asks the application to end after the current frame.
    virtual void exitApp() = 0;
    virtual void setWindowMode(WindowMode mode) = 0;
    virtual WindowMode windowMode() const = 0;
    virtual void setKeepScreenAwake(bool awake) = 0;
    virtual void setBusyIndicator(bool visible) = 0;
};

// Writes every request to the console and answers no alert.
class LoggingNativeServices : public NativeServices {
public:
    void showAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                   std::function<void(int)> onButton) override;
    bool openUrl(const std::string& url) override;
    void exitApp() override;
    void setWindowMode(WindowMode mode) override;
    WindowMode windowMode() const override { return mode_; }
    void setKeepScreenAwake(bool awake) override;
    void setBusyIndicator(bool visible) override;

private:
    WindowMode mode_ = WindowMode::windowed;
};

// Installs the backend's services; nullptr brings back the logging default.
void setNativeServices(std::shared_ptr<NativeServices> services);
// The current services (never null).
NativeServices& native();

} // namespace engine
