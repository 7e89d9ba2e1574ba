// The SDL window, its GL context and a small picture shared by the renderer benchmarks, started once and shut
// down with the program.
#pragma once

#include <engine/display.hpp>
#include <engine/runtime.hpp>
#include <engine/sdl_backend.hpp>
#include <engine/text.hpp>

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\nleak:libGLX\nleak:libEGL\nleak:libgallium\nleak:libLLVM\nleak:swrast_dri\n"
           "leak:libdrm\nleak:libglapi\nleak:libfontconfig\nleak:libfreetype\nleak:libX11\nleak:libxcb\n";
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
};
