// The SDL window, its GL context and a small picture shared by the renderer benchmarks, started once and shut
// down with the program; the frame steps and the game thread's clock the scene benchmarks measure with.
#pragma once

#include <engine/display.hpp>
#include <engine/runtime.hpp>
#include <engine/sdl_backend.hpp>
#include <engine/text.hpp>

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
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

// A scene benchmark's registration: the busy frame and, beside it, the scene left alone.
inline void sceneBenchmarkArgs(benchmark::internal::Benchmark* b)
{
    b->ArgName("leftAlone")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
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
    // game thread's share is reported beside the wall time, and the share of the window drawn again. Registered
    // with the argument leftAlone (sceneBenchmarkArgs), the variant 1 leaves the scene alone instead: after five
    // seconds to settle, an iteration is ten frames of its idle animation only.
    void measureFrames(benchmark::State& state, const std::function<void(int64_t)>& beforeFrame = {}) const
    {
        const bool leftAlone = state.range(0) != 0;
        const int framesPerIteration = leftAlone ? 10 : 1;
        if (leftAlone) {
            stepFrames(300);
            presentAndFinish();
        }
        double thread = 0;
        double redrawn = 0;
        int64_t n = 0;
        const auto wallStart = std::chrono::steady_clock::now();
        for (auto _ : state) {
            if (beforeFrame && !leftAlone) {
                beforeFrame(++n);
            }
            for (int i = 0; i < framesPerIteration; ++i) {
                const double before = threadMs();
                stepFrames(1);
                presentAndFinish();
                thread += threadMs() - before;
                const engine::FrameStats& frame = backend->lastFrame();
                redrawn += frame.drawn ? static_cast<double>(frame.redrawnPixels) : 0.0;
            }
        }
        const double wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        const double frames = static_cast<double>(state.iterations()) * framesPerIteration;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &w, &h);
        const double window = std::max(1.0, static_cast<double>(w) * h);
        state.counters["game_thread_ms"] = benchmark::Counter(thread / frames);
        state.counters["frame_wall_ms"] = benchmark::Counter(wallMs / frames);
        state.counters["redrawn_px"] = benchmark::Counter(redrawn / frames);
        state.counters["redrawn_pct"] = benchmark::Counter(100.0 * redrawn / frames / window);
    }
};
