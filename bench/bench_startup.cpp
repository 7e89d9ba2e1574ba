// The game as a player starts it: a child `vorlune` from exec to the main menu's first drawn frame, its peak
// memory, and the processor time of a still menu over 5 s, headless and in a window (offscreen GL on llvmpipe).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct ChildRun {
    double firstFrameMs = 0;
    double peakMiB = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

fs::path gameBinary()
{
    std::error_code ignored;
    return fs::read_symlink("/proc/self/exe", ignored).parent_path().parent_path() / "vorlune";
}

// Starts the game with the probe set to leave `stayMs` after the menu's first frame.
std::optional<ChildRun> runGame(bool window, int stayMs, const std::string& documents)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return std::nullopt;
    }
    const std::string binary = gameBinary().string();
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        setenv("VORLUNE_MENU_PROBE_MS", std::to_string(stayMs).c_str(), 1);
        setenv("VORLUNE_DATA_DIR", documents.c_str(), 1);
        if (window) {
            unsetenv("VORLUNE_BACKEND");
            execl(binary.c_str(), binary.c_str(), "--windowed", static_cast<char*>(nullptr));
        } else {
            setenv("VORLUNE_BACKEND", "headless", 1);
            execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    close(pipeFds[1]);
    ChildRun run;
    FILE* err = fdopen(pipeFds[0], "r");
    char line[512];
    while (err && std::fgets(line, sizeof line, err)) {
        if (run.firstFrameMs == 0 && std::string(line).rfind("menu drawn after", 0) == 0) {
            run.firstFrameMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        }
    }
    if (err) {
        std::fclose(err);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // A sanitized build may end non-zero on what SDL keeps at exit; the menu was reached all the same.
    if (run.firstFrameMs == 0) {
        return std::nullopt;
    }
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

void BM_StartupToMenu(benchmark::State& state)
{
    const bool window = state.range(0) != 0;
    if (!fs::exists(gameBinary())) {
        state.SkipWithError("the vorlune program is not built");
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "vorlune-startup-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    ChildRun first, still;
    for (auto _ : state) {
        auto quick = runGame(window, 0, pattern);
        auto idle = runGame(window, 5000, pattern);
        if (!quick || !idle) {
            state.SkipWithError("the game did not reach its menu");
            break;
        }
        first = *quick;
        still = *idle;
        state.SetIterationTime(quick->firstFrameMs / 1000.0);
    }
    state.counters["first_frame_ms"] = first.firstFrameMs;
    state.counters["peak_MiB"] = still.peakMiB;
    // The still menu's share of a core: what the 5 s run took beyond the run that left at once.
    state.counters["still_cores"] = (still.cpuSeconds - first.cpuSeconds) / 5.0;
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
}
BENCHMARK(BM_StartupToMenu)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
