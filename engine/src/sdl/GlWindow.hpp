#pragma once
// The SDL window with its OpenGL ES 3.0 context.

#include <string>

struct SDL_Window;

namespace engine::sdl {

struct WindowOptions {
    std::string title = "Vorlune";
    bool fullscreen = true;
    bool hidden = false;
    int width = 1334;
    int height = 750;
};

class GlWindow {
public:
    // Starts SDL video and opens the window; ok() tells whether it worked, error() why not.
    explicit GlWindow(const WindowOptions& options);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    SDL_Window* handle() const { return window_; }

    void setFullscreen(bool on);
    bool fullscreen() const;
    void windowSize(int& w, int& h) const;
    void drawableSize(int& w, int& h) const;
    // True when swaps wait for the display's refresh.
    bool vsync() const { return vsync_; }
    void swap();

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
    // the size a window gets back when it leaves full screen
    int windowedW_ = 1334;
    int windowedH_ = 750;
    std::string error_;
};

} // namespace engine::sdl
