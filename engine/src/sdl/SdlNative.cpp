/*
 * Carries out requests for system services through SDL. Most act at once, but showAlert only
 * queues, and pump later shows the queued alerts in order, blocking in each message box until it
 * is answered. The window pointer may be null: alerts then have no parent window, and the window
 * mode reads as windowed.
 */
#include "SdlNative.hpp"

#include "GlWindow.hpp"

#include <engine/log.hpp>

#include <SDL.h>

namespace engine::sdl {

SdlNative::SdlNative(GlWindow* window, std::function<void()> onExit) : window_(window), onExit_(std::move(onExit)) {}

void SdlNative::showAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                          std::function<void(int)> onButton)
{
    alerts_.push_back(Alert{title, message, buttons, std::move(onButton)});
}

void SdlNative::pump()
{
    while (!alerts_.empty()) {
        // The alert leaves the queue before its callback runs, so the callback may call showAlert
        // again; this same loop then shows the new one. The local copy also keeps the strings
        // alive that the button and box data point into.
        Alert alert = std::move(alerts_.front());
        alerts_.pop_front();
        std::vector<SDL_MessageBoxButtonData> buttons;
        for (size_t i = 0; i < alert.buttons.size(); ++i) {
            SDL_MessageBoxButtonData button{};
            // Ids count from 1, which leaves 0 for no choice: a box closed without a button keeps
            // pressed at -1, and both that and a failed box answer the callback with 0.
            button.buttonid = static_cast<int>(i) + 1;
            button.text = alert.buttons[i].c_str();
            if (i == 0) {
                button.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            }
            // A single button is first and last at once, so it gets both the Return and the Escape
            // default.
            if (i + 1 == alert.buttons.size()) {
                button.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            }
            buttons.push_back(button);
        }
        SDL_MessageBoxData data{};
        data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        data.window = window_ != nullptr ? window_->handle() : nullptr;
        data.title = alert.title.c_str();
        data.message = alert.message.c_str();
        data.numbuttons = static_cast<int>(buttons.size());
        data.buttons = buttons.empty() ? nullptr : buttons.data();
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) != 0) {
            logLine("alert: " + alert.title + ": " + alert.message + " (no message box: " + SDL_GetError() + ")");
            pressed = 0;
        }
        if (alert.onButton) {
            alert.onButton(pressed < 0 ? 0 : pressed);
        }
    }
}

bool SdlNative::openUrl(const std::string& url)
{
    if (url.empty()) {
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        logLine("open address: " + url + " failed: " + SDL_GetError());
        return false;
    }
    return true;
}

void SdlNative::exitApp()
{
    if (onExit_) {
        onExit_();
    }
}

void SdlNative::setWindowMode(WindowMode mode)
{
    if (window_ != nullptr) {
        window_->setFullscreen(mode == WindowMode::fullscreen);
    }
}

WindowMode SdlNative::windowMode() const
{
    return window_ != nullptr && window_->fullscreen() ? WindowMode::fullscreen : WindowMode::windowed;
}

void SdlNative::setKeepScreenAwake(bool awake)
{
    if (awake) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

void SdlNative::setBusyIndicator(bool visible)
{
    if (visible == busy_) {
        return;
    }
    busy_ = visible;
    static SDL_Cursor* wait = nullptr;
    // The wait cursor is made on first use and kept for later calls. If SDL cannot make it, the
    // default cursor stays and the next show tries again.
    if (visible && wait == nullptr) {
        wait = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    }
    SDL_SetCursor(visible && wait != nullptr ? wait : SDL_GetDefaultCursor());
}

} // namespace engine::sdl
