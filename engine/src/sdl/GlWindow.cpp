#include "GlWindow.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine::sdl {

bool hasExtension(const char* list, const char* name)
{
    const size_t length = std::strlen(name);
    if (list == nullptr || length == 0) {
        return false;
    }
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

bool copiesRects(const PresentOffer& offer)
{
    // A copy does not wait for the display: where swaps do, it would tear.
    return offer.glx && offer.copyEntry && !offer.vsync && hasExtension(offer.extensions, "GLX_MESA_copy_sub_buffer");
}

GlWindow::GlWindow(const WindowOptions& options)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("SDL video: ") + SDL_GetError();
        return;
    }
    // The GL driver stays loaded for the whole run: reloading it for each window is slow, and a driver
    // unloaded before exit hides what it keeps from the leak checker's library suppressions.
    static const bool driverLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)driverLoaded;
#if defined(__GLIBC__)
    // A software GL driver takes its frame's scene memory from the heap and frees it after every frame; kept
    // instead of handed back to the system, it is not faulted in again, page by page, on the next frame.
    static const bool heapKept = mallopt(M_TRIM_THRESHOLD, 64 << 20) == 1;
    (void)heapKept;
#endif
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) {
        flags |= SDL_WINDOW_HIDDEN;
    }
    windowedW_ = options.width;
    windowedH_ = options.height;
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    int w = options.width;
    int h = options.height;
    SDL_Rect desktop{};
    // A full-screen window starts over the whole display, so it fills it even where no window manager
    // resizes it.
    if (options.fullscreen && SDL_GetDisplayBounds(0, &desktop) == 0) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        x = desktop.x;
        y = desktop.y;
        w = desktop.w;
        h = desktop.h;
    }
    window_ = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
    if (window_ == nullptr) {
        error_ = std::string("SDL window: ") + SDL_GetError();
        return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        error_ = std::string("OpenGL ES 3.0 context: ") + SDL_GetError();
        return;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    findRectCopy();
}

void GlWindow::findRectCopy()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    using GetCurrentContext = void* (*)();
    using QueryExtensions = const char* (*)(Display*, int);
    // SDL opens GL ES on X11 through GLX or EGL; the context is GLX's only when GLX calls it the current one.
    const auto current = reinterpret_cast<GetCurrentContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
    const auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    const auto copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    PresentOffer offer;
    offer.glx = current != nullptr && query != nullptr && current() == context_;
    offer.extensions = offer.glx ? query(info.info.x11.display, DefaultScreen(info.info.x11.display)) : nullptr;
    offer.copyEntry = copy != nullptr;
    offer.vsync = vsync_;
    if (copiesRects(offer)) {
        copySubBuffer_ = copy;
        display_ = info.info.x11.display;
        drawable_ = info.info.x11.window;
    }
#endif
}

GlWindow::~GlWindow()
{
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
}

void GlWindow::setFullscreen(bool on)
{
    if (window_ == nullptr || on == fullscreen()) {
        return;
    }
    SDL_Rect desktop{};
    if (on && SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &desktop) == 0) {
        SDL_SetWindowPosition(window_, desktop.x, desktop.y);
        SDL_SetWindowSize(window_, desktop.w, desktop.h);
    }
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!on) {
        SDL_SetWindowSize(window_, windowedW_, windowedH_);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
}

bool GlWindow::fullscreen() const
{
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void GlWindow::windowSize(int& w, int& h) const
{
    w = h = 0;
    if (window_ != nullptr) {
        SDL_GetWindowSize(window_, &w, &h);
    }
}

void GlWindow::drawableSize(int& w, int& h) const
{
    w = h = 0;
    if (window_ != nullptr) {
        SDL_GL_GetDrawableSize(window_, &w, &h);
    }
}

void GlWindow::show(const std::vector<PixelRect>& rects)
{
    if (window_ == nullptr) {
        return;
    }
    if (copySubBuffer_ == nullptr) {
        SDL_GL_SwapWindow(window_);
        return;
    }
    int w = 0, h = 0;
    drawableSize(w, h);
    for (const PixelRect& r : rects) {
        const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
        const int x1 = std::min(r.x + r.w, w), y1 = std::min(r.y + r.h, h);
        if (x1 > x0 && y1 > y0) {
            copySubBuffer_(display_, drawable_, x0, y0, x1 - x0, y1 - y0);
        }
    }
}

void GlWindow::drawableResized()
{
    if (window_ != nullptr && copySubBuffer_ != nullptr) {
        SDL_GL_SwapWindow(window_);
    }
}

} // namespace engine::sdl
