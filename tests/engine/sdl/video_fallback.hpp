#pragma once
// Offscreen EGL first; where it cannot open a GL context, the tests start their own Xvfb and use it instead.

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <poll.h>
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
// Xvfb picks a free display itself and writes its number once it listens, so test processes running side by
// side never share one server.
inline bool startXvfb()
{
    const char* xvfb = "/usr/bin/Xvfb";
    if (xvfbPid() > 0 || !std::filesystem::exists(xvfb)) {
        return xvfbPid() > 0;
    }
    int ready[2];
    if (pipe(ready) != 0) {
        return false;
    }
    std::string arg0 = xvfb;
    std::string fd = std::to_string(ready[1]);
    std::string screen = "1334x750x24";
    char* argv[] = {arg0.data(),
                    const_cast<char*>("-displayfd"),
                    fd.data(),
                    const_cast<char*>("-screen"),
                    const_cast<char*>("0"),
                    screen.data(),
                    const_cast<char*>("-nolisten"),
                    const_cast<char*>("tcp"),
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, xvfb, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    if (!spawned) {
        close(ready[0]);
        return false;
    }
    xvfbPid() = pid;
    std::atexit(stopXvfb);
    // The display number, ended by a new line; nothing (end of file) when Xvfb gave up.
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(ready[0]);
    if (number.empty() || c != '\n') {
        stopXvfb();
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return true;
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
