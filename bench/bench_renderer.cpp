// The renderer on one frame of 2,000 image quads and 100 texts at 1334 x 750: drawn (with the GPU's work
// finished) and still (walked and found unchanged, nothing drawn).
#include "GlBenchWindow.hpp"

#include <cstdio>
#include <vector>

namespace {

// The window is the first member, so it exists before any picture is loaded and is destroyed last.
// The flag turns true only at the end of the constructor; a missing window or image leaves it
// false.
struct Scene {
    GlBenchWindow window{"vorlune-bench-picture.png"};
    std::vector<std::shared_ptr<engine::ImageRect>> images;
    bool ok = false;

    Scene()
    {
        if (!window.ok) {
            return;
        }
        const std::string& picture = window.picture;
        engine::Group& root = engine::displayRoot();
        for (int i = 0; i < 2000; ++i) {
            auto image = engine::newImageRect(&root, picture, 32, 32);
            if (!image) {
                return;
            }
            // The steps scatter the images and wrap at the screen's edges: image 40 lands at x
            // 1480 - 1334 = 146 and y 2120 - 1500 = 620.
            image->x = static_cast<float>((i * 37) % 1334);
            image->y = static_cast<float>((i * 53) % 750);
            image->rotation = static_cast<float>(i % 360);
            // Even images are half transparent and odd ones opaque, so both kinds alternate in
            // drawing order.
            image->alpha = 0.5f + 0.5f * static_cast<float>(i % 2);
            images.push_back(image);
        }
        for (int i = 0; i < 100; ++i) {
            engine::TextOptions options;
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "Text number %d: energy %d", i, i * 17);
            options.text = buffer;
            // Five columns by twenty rows: text 99 stands at x 100 + 4 * 260 = 1140 and y 20 + 19
            // * 36 = 704, still inside the 750 height.
            options.x = static_cast<float>(100 + (i % 5) * 260);
            options.y = static_cast<float>(20 + (i / 5) * 36);
            options.fontSize = 20;
            engine::newText(&root, options);
        }
        ok = true;
    }

    ~Scene() { images.clear(); }
};

// Built on the first call and shared by both benchmarks until the program ends; a failed build is
// kept too, not tried again.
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
        s.window.presentAndFinish();
    }
    state.counters["quads"] = static_cast<double>(s.window.backend->lastFrame().quads);
    state.counters["drawCalls"] = s.window.backend->lastFrame().drawCalls;
}
BENCHMARK(BM_FrameDrawn)->Unit(benchmark::kMillisecond);

void BM_FrameStill(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no GL window");
        return;
    }
    // This untimed call takes in whatever changed before, so the timed ones meet a scene that
    // nothing has touched since.
    s.window.backend->present(engine::displayRoot());
    for (auto _ : state) {
        s.window.backend->present(engine::displayRoot());
        benchmark::DoNotOptimize(s.window.backend->lastFrame().drawn);
    }
}
BENCHMARK(BM_FrameStill)->Unit(benchmark::kMillisecond);

} // namespace
