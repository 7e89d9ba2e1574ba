#pragma once
// Offscreen EGL first; where it cannot open a GL context, the tests start their own Xvfb and use it instead.

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testvideo {

inline pid_t& xvfbPid()
{
    static pid_t pid = 0;
    return pid;
}

inline void stopXvfb()
{
    if (xvfbPid() > 0) {
        kill(xvfbPid(), SIGTERM);
        waitpid(xvfbPid(), nullptr, 0);
        xvfbPid() = 0;
    }
}

// Starts Xvfb on a display of its own and points SDL at it; false when there is no Xvfb or it did not come up.
inline bool startXvfb()
{
    const char* xvfb = "/usr/bin/Xvfb";
    if (xvfbPid() > 0 || !std::filesystem::exists(xvfb)) {
        return xvfbPid() > 0;
    }
    const std::string display = ":" + std::to_string(200 + getpid() % 500);
    std::string arg0 = xvfb;
    std::string screen = "1334x750x24";
    char* argv[] = {arg0.data(), const_cast<char*>(display.c_str()), const_cast<char*>("-screen"),
                    const_cast<char*>("0"), screen.data(), const_cast<char*>("-nolisten"),
                    const_cast<char*>("tcp"), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, xvfb, nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    xvfbPid() = pid;
    std::atexit(stopXvfb);
    const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return std::filesystem::exists(socket);
}

// Runs `open` (which opens a GL window and answers whether it worked); once more on Xvfb when it failed.
inline bool openWithFallback(const std::function<bool()>& open)
{
    if (open()) {
        return true;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return startXvfb() && open();
}

} // namespace testvideo
