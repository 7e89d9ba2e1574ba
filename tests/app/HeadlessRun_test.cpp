// `vorlune --headless` on a real documents folder: its wall clock starts at the launch, so what it saves is
// stamped with real times, while the test driver keeps its fixed epoch.

#include "app/Startup.hpp"

#include <engine/clock.hpp>
#include <engine/frame_clock.hpp>
#include <engine/headless.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

TEST(HeadlessRun, TheWallClockStartsAtTheLaunchAndRunsOnTheFrames)
{
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        // Once a second of frames has run, tell the clock and end the run as Ctrl+C would.
        std::thread([out = pipeFds[1]] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (engine::runtime::frameCount() < 60 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            const int64_t now = engine::wallClockSeconds();
            (void)!::write(out, &now, sizeof now);
            ::kill(::getpid(), SIGTERM);
        }).detach();
        char name[] = "vorlune";
        char flag[] = "--headless";
        char* argv[] = {name, flag, nullptr};
        ::_exit(runApplication(2, argv));
    }
    ::close(pipeFds[1]);
    pollfd wait{pipeFds[0], POLLIN, 0};
    ASSERT_EQ(::poll(&wait, 1, 60000), 1);
    int64_t seen = 0;
    ASSERT_EQ(::read(pipeFds[0], &seen, sizeof seen), static_cast<ssize_t>(sizeof seen));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_GE(seen, before);
    EXPECT_LE(seen, after + 1);
    EXPECT_NE(seen / 3600, engine::HeadlessBackend::kEpochSeconds / 3600);
}
