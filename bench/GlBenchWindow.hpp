// The SDL window, its GL context and a small picture shared by the renderer benchmarks, started once and shut
// down with the program; the frame steps and the game thread's clock the scene benchmarks measure with.
#pragma once

#include <engine/display.hpp>
#include <engine/runtime.hpp>
#include <engine/sdl_backend.hpp>
#include <engine/text.hpp>

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\nleak:libGLX\nleak:libEGL\nleak:libgallium\nleak:libLLVM\nleak:swrast_dri\n"
           "leak:libdrm\nleak:libglapi\nleak:libfontconfig\nleak:libfreetype\nleak:libX11\nleak:libxcb\n";
}

// Runs frames of the engine loop (input, timers, transitions, the per-frame event) without drawing them.
inline void stepFrames(int n)
{
    for (int i = 0; i < n; ++i) {
        engine::runtime::beginFrame();
        engine::runtime::stepFrame();
    }
}

// The processor time of the calling thread, in milliseconds.
inline double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct GlBenchWindow {
    std::shared_ptr<engine::SdlBackend> backend;
    std::string picture;
    bool ok = false;

    explicit GlBenchWindow(const std::string& pictureName)
    {
        backend = std::make_shared<engine::SdlBackend>();
        if (!backend->start(engine::BackendConfig{})) {
            return;
        }
        engine::setBackend(backend);
        picture = (std::filesystem::temp_directory_path() / pictureName).string();
        ok = engine::writeSamplePicture(picture);
    }

    ~GlBenchWindow()
    {
        engine::runtime::resetEngine();
        engine::setBackend(nullptr);
        backend->shutdown();
        engine::text::closeFonts();
    }

    // Draws the stage and waits for the GPU, so the figure holds the whole frame.
    void presentAndFinish() const
    {
        backend->present(engine::displayRoot());
        glFinish();
    }

    // Steps and draws a frame per iteration (after `beforeFrame` with the iteration's number, when given); the
    // game thread's share is reported beside the wall time.
    void measureFrames(benchmark::State& state, const std::function<void(int64_t)>& beforeFrame = {}) const
    {
        double thread = 0;
        int64_t n = 0;
        for (auto _ : state) {
            if (beforeFrame) {
                beforeFrame(++n);
            }
            const double before = threadMs();
            stepFrames(1);
            presentAndFinish();
            thread += threadMs() - before;
        }
        state.counters["game_thread_ms"] = benchmark::Counter(thread / static_cast<double>(state.iterations()));
    }
};
