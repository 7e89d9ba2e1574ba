// The measuring run of scripts/measure.sh on the headless backend with the shipped data: VORLUNE_SCREENS takes the
// game from its menu along the screens named, reports each once it was left alone, and leaves cleanly.

#include "app/Startup.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct ProbeRun {
    int status = -1;
    std::vector<std::string> lines;
};

// The game run headless in a child with the screens asked for; what it printed and how it ended.
ProbeRun runScreens(const char* screens)
{
    ProbeRun run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return run;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::setenv("VORLUNE_SCREENS", screens, 1);
        ::setenv("VORLUNE_SCREEN_SECONDS", "0.5", 1);
        char name[] = "vorlune";
        char flag[] = "--headless";
        char* argv[] = {name, flag, nullptr};
        ::_exit(runApplication(2, argv));
    }
    ::close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    pollfd wait{pipeFds[0], POLLIN, 0};
    while (::poll(&wait, 1, 90000) == 1) {
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        out.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipeFds[0]);
    ::waitpid(child, &run.status, 0);
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("screen ", 0) == 0) {
            run.lines.push_back(line.substr(0, line.find(':')));
        } else if (line.rfind("measure:", 0) == 0) {
            run.lines.push_back(line);
        }
    }
    return run;
}

TEST(ScreenProbe, GoesFromTheMenuAlongTheScreensAskedForAndLeaves)
{
    const ProbeRun run = runScreens("space,planet,battle,planet");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    EXPECT_EQ(run.lines, (std::vector<std::string>{
                             "screen space (GameViews.SpaceScene)", "screen planet (GameViews.PlanetView)",
                             "measure: the battle starts with 4 units placed", "screen battle (GameViews.BattleView)",
                             "screen planet (GameViews.PlanetView)"}));
}

TEST(ScreenProbe, AScreenItDoesNotKnowIsSaidAndTheRunEnds)
{
    const ProbeRun run = runScreens("menu,nowhere,space");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    EXPECT_EQ(run.lines,
              (std::vector<std::string>{"screen menu (GameViews.menu)", "measure: cannot open the screen 'nowhere'"}));
}

} // namespace
