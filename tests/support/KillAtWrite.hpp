#pragma once
// Stops a play dead just before a chosen file write, as a kill or a power cut would: the play runs in a forked
// child whose file layer refuses the n-th write and every one after it, so the disk holds exactly what a kill
// there would leave. The child may then read the next start from that disk; the parent keeps its own state.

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

inline void writeAll(int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

struct KillRun {
    // The play reached the chosen write; false when it ended with fewer writes.
    bool killed = false;
    // The name of the file it was about to write.
    std::string file;
    // How many writes the play made (when not killed).
    int writes = 0;
    // What `read` answered from the disk the kill left.
    std::string read;
    // The child ran as planned.
    bool ok = false;
};

// `setUp` runs in the child before counting starts (what it writes is not counted); `play` is stopped at its
// `at`-th write (1 is the first; 0 never stops); `read`, when given, then runs in the child on what the disk
// holds. The child never returns into the test.
inline KillRun runKilledAt(int at, const std::function<void()>& setUp, const std::function<void()>& play,
                           const std::function<std::string()>& read = {})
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
        setUp();
        int writes = 0;
        std::string killedAt;
        engine::setWriteHook([at, &writes, &killedAt](const std::filesystem::path& path) {
            if (!killedAt.empty()) {
                return false;
            }
            if (++writes != at) {
                return true;
            }
            killedAt = path.filename().string();
            return false;
        });
        play();
        engine::setWriteHook(nullptr);
        std::string told = killedAt.empty() ? "D" + std::to_string(writes) : "K" + killedAt;
        told += "\n";
        if (read) {
            told += read();
        }
        writeAll(fds[1], told);
        ::_exit(0);
    }
    ::close(fds[1]);
    const std::string told = readToEnd(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const size_t line = told.find('\n');
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && line != std::string::npos && line > 0;
    if (!run.ok) {
        return run;
    }
    if (told[0] == 'K') {
        run.killed = true;
        run.file = told.substr(1, line - 1);
    } else if (told[0] == 'D') {
        run.writes = std::stoi(told.substr(1, line - 1));
    } else {
        run.ok = false;
    }
    run.read = told.substr(line + 1);
    return run;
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
