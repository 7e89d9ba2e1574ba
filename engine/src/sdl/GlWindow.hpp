#pragma once
// The SDL window with its OpenGL ES 3.0 context.

#include "Damage.hpp"

#include <string>
#include <vector>

struct SDL_Window;

namespace engine::sdl {

// Whether a space-separated extension list names this extension (whole names only).
bool hasExtension(const char* list, const char* name);

// What the window's GL context offers for showing a frame.
struct PresentOffer {
    // the context is a GLX one on an X11 window
    bool glx = false;
    // its GLX extensions
    const char* extensions = nullptr;
    // the copy's entry point was found
    bool copyEntry = false;
    // swaps wait for the display's refresh
    bool vsync = false;
};

// True when frames are best shown by copying their changed rectangles from a back buffer that is never swapped
// (and so keeps its pixels): where GLX can copy part of it and swaps do not wait for the display anyway. Else
// frames are swapped whole.
bool copiesRects(const PresentOffer& offer);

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
    // True when show() puts only the given rectangles on the window, and the back buffer keeps its pixels from
    // frame to frame: draw into it only what changed.
    bool showsRects() const { return copySubBuffer_ != nullptr; }
    // Puts the drawn frame on the window: these rectangles of the back buffer (window pixels, rows from the
    // bottom, clipped to the window) where showsRects(), else the whole frame by a swap.
    void show(const std::vector<PixelRect>& rects);
    // To be called once the drawable changed size, before the next frame is drawn: where rectangles are copied,
    // a software driver sizes its back buffer anew only at a swap, and a copy reaching past the old buffer is an
    // X error that ends the program. The swap shows what the back buffer holds, the frame already on the window.
    void drawableResized();

private:
    using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
    void findRectCopy();

    CopySubBuffer copySubBuffer_ = nullptr;
    void* display_ = nullptr;
    unsigned long drawable_ = 0;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
    // the size a window gets back when it leaves full screen
    int windowedW_ = 1334;
    int windowedH_ = 750;
    std::string error_;
};

} // namespace engine::sdl
