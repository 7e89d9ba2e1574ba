#pragma once
// Stops a play dead just before a chosen file write, as a kill or a power cut would: the play runs in a forked
// child whose file layer ends the process (no clean-up, no exit handlers) when it is about to write for the n-th
// time. The parent then starts the game again from what the child left on disk.

#include <engine/files.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace killtest {

// What a child wrote into the pipe until it closed; the descriptor is closed.
inline std::string readToEnd(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

struct KillRun {
    // The child died just before that write; false when the play ended with fewer writes.
    bool killed = false;
    // The name of the file it was about to write.
    std::string file;
    // How many writes the play made (when not killed).
    int writes = 0;
    // The child ran its play to the end or to the kill, and exited as planned.
    bool ok = false;
};

// `setUp` runs in the child before counting starts (what it writes is not counted); `play` is killed at its
// `at`-th write (1 is the first; 0 never kills). The child never returns into the test.
inline KillRun runKilledAt(int at, const std::function<void()>& setUp, const std::function<void()>& play)
{
    int fds[2];
    KillRun run;
    if (::pipe(fds) != 0) {
        return run;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return run;
    }
    if (child == 0) {
        ::close(fds[0]);
        const int out = fds[1];
        setUp();
        int writes = 0;
        engine::setWriteHook([out, at, &writes](const std::filesystem::path& path) {
            if (++writes != at) {
                return;
            }
            const std::string told = "K" + path.filename().string();
            (void)!::write(out, told.data(), told.size());
            ::_exit(0);
        });
        play();
        engine::setWriteHook(nullptr);
        const std::string told = "D" + std::to_string(writes);
        (void)!::write(out, told.data(), told.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    const std::string told = readToEnd(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !told.empty();
    if (run.ok && told[0] == 'K') {
        run.killed = true;
        run.file = told.substr(1);
    } else if (run.ok && told[0] == 'D') {
        run.writes = std::stoi(told.substr(1));
    } else {
        run.ok = false;
    }
    return run;
}

// What `read` answers when run in a child of this process: a next start can be read without losing the state
// this process holds. Empty when the child fails.
inline std::string readInChild(const std::function<std::string()>& read)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return {};
    }
    if (child == 0) {
        ::close(fds[0]);
        const std::string answer = read();
        for (size_t done = 0; done < answer.size();) {
            const ssize_t n = ::write(fds[1], answer.data() + done, answer.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    const std::string answer = readToEnd(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : std::string();
}

// The documents folder's files by name, to start every kill from the same saves.
using Snapshot = std::map<std::string, std::string>;

inline Snapshot snapshotDocuments()
{
    Snapshot files;
    for (const auto& entry : std::filesystem::directory_iterator(engine::documentsDir())) {
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = engine::readFile(entry.path()).value_or("");
        }
    }
    return files;
}

inline void restoreDocuments(const Snapshot& files)
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(engine::documentsDir(), ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
    for (const auto& [name, bytes] : files) {
        EXPECT_TRUE(engine::writeFileAtomic(engine::documentsDir() / name, bytes)) << name;
    }
}

} // namespace killtest
