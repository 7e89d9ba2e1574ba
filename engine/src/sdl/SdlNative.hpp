#pragma once
// The operating system's services through SDL: message boxes, opening addresses, leaving, window mode and the
// screen saver.

#include <engine/native.hpp>

#include <deque>
#include <functional>

namespace engine::sdl {

class GlWindow;

class SdlNative : public NativeServices {
public:
    SdlNative(GlWindow* window, std::function<void()> onExit);

    void showAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                   std::function<void(int)> onButton) override;
    bool openUrl(const std::string& url) override;
    void exitApp() override;
    void setWindowMode(WindowMode mode) override;
    WindowMode windowMode() const override;
    void setKeepScreenAwake(bool awake) override;
    void setBusyIndicator(bool visible) override;

    // Shows the alerts asked for since the last frame, one after the other, and answers their callbacks.
    void pump();
    // The window is gone (the backend shut down): alerts go to the console only.
    void detach() { window_ = nullptr; }

private:
    struct Alert {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
        std::function<void(int)> onButton;
    };
    GlWindow* window_;
    std::function<void()> onExit_;
    std::deque<Alert> alerts_;
    bool busy_ = false;
};

} // namespace engine::sdl
