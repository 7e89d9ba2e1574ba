// The renderer on one frame of 2,000 image quads and 100 texts at 1334 x 750: drawn (with the GPU's work
// finished) and still (walked and found unchanged, nothing drawn).
#include <engine/demo_screen.hpp>
#include <engine/display.hpp>
#include <engine/runtime.hpp>
#include <engine/sdl_backend.hpp>
#include <engine/text.hpp>

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\nleak:libGLX\nleak:libEGL\nleak:libgallium\nleak:libLLVM\nleak:swrast_dri\n"
           "leak:libdrm\nleak:libglapi\nleak:libfontconfig\nleak:libfreetype\nleak:libX11\nleak:libxcb\n";
}

namespace {

struct Scene {
    std::shared_ptr<engine::SdlBackend> backend;
    std::vector<std::shared_ptr<engine::ImageRect>> images;
    bool ok = false;

    Scene()
    {
        backend = std::make_shared<engine::SdlBackend>();
        if (!backend->start(engine::BackendConfig{})) {
            return;
        }
        engine::setBackend(backend);
        const std::string picture = (std::filesystem::temp_directory_path() / "vorlune-bench-picture.png").string();
        if (!engine::demo::writeDemoPicture(picture)) {
            return;
        }
        engine::Group& root = engine::displayRoot();
        for (int i = 0; i < 2000; ++i) {
            auto image = engine::newImageRect(&root, picture, 32, 32);
            if (!image) {
                return;
            }
            image->x = static_cast<float>((i * 37) % 1334);
            image->y = static_cast<float>((i * 53) % 750);
            image->rotation = static_cast<float>(i % 360);
            image->alpha = 0.5f + 0.5f * static_cast<float>(i % 2);
            images.push_back(image);
        }
        for (int i = 0; i < 100; ++i) {
            engine::TextOptions options;
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "Text number %d: energy %d", i, i * 17);
            options.text = buffer;
            options.x = static_cast<float>(100 + (i % 5) * 260);
            options.y = static_cast<float>(20 + (i / 5) * 36);
            options.fontSize = 20;
            engine::newText(&root, options);
        }
        ok = true;
    }

    ~Scene()
    {
        images.clear();
        engine::runtime::resetEngine();
        engine::setBackend(nullptr);
        backend->shutdown();
        engine::text::closeFonts();
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void BM_FrameDrawn(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no GL window");
        return;
    }
    float shift = 0;
    for (auto _ : state) {
        // every frame moves one object, so every frame is drawn
        shift = shift > 0 ? 0.0f : 0.5f;
        s.images.front()->x += shift;
        s.backend->present(engine::displayRoot());
        glFinish();
    }
    state.counters["quads"] = static_cast<double>(s.backend->lastFrame().quads);
    state.counters["drawCalls"] = s.backend->lastFrame().drawCalls;
}
BENCHMARK(BM_FrameDrawn)->Unit(benchmark::kMillisecond);

void BM_FrameStill(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no GL window");
        return;
    }
    s.backend->present(engine::displayRoot());
    for (auto _ : state) {
        s.backend->present(engine::displayRoot());
        benchmark::DoNotOptimize(s.backend->lastFrame().drawn);
    }
}
BENCHMARK(BM_FrameStill)->Unit(benchmark::kMillisecond);

} // namespace
