#pragma once
// A started SDL backend on offscreen GL for one test, the drawn pixels of the stage and the PNG beside the
// build's resource folder (build/<preset>/screens/).

#include <engine/backend.hpp>
#include <engine/display.hpp>
#include <engine/files.hpp>
#include <engine/runtime.hpp>
#include <engine/sdl_backend.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace screentest {

using Rgba = std::array<int, 4>;

class ScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        engine::runtime::resetEngine();
        backend = std::make_shared<engine::SdlBackend>();
        engine::BackendConfig config;
        config.title = "screen test";
        ASSERT_TRUE(backend->start(config)) << backend->error();
        engine::setBackend(backend);
    }

    void TearDown() override
    {
        engine::runtime::resetEngine();
        engine::setBackend(nullptr);
        backend->shutdown();
    }

    // Steps frames of the engine loop (timers, transitions, the per-frame event) without drawing them.
    static void run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            engine::runtime::beginFrame();
            engine::runtime::stepFrame();
        }
    }

    // Draws the stage, keeps its pixels and saves it as <name>.png.
    void draw(const std::string& name)
    {
        pixels = backend->renderPixels(engine::displayRoot());
        ASSERT_EQ(pixels.size(), 1334u * 750u * 4u);
        EXPECT_EQ(backend->takeGlErrors(), "");
        const auto png = engine::resourceDir().parent_path() / "screens" / (name + ".png");
        ASSERT_TRUE(backend->saveScreenshot(engine::displayRoot(), png));
    }

    // Idle frames drawn in the window, each again only where it changed, then the last one drawn whole: the two
    // pictures are the same. Answers the share of the window the idle frames redrew, on average.
    double expectPartialFramesMatchWhole(int frames)
    {
        engine::Group& root = engine::displayRoot();
        backend->forceRedraw();
        backend->present(root);
        double redrawn = 0;
        for (int i = 0; i < frames; ++i) {
            run(1);
            backend->present(root);
            redrawn += backend->lastFrame().drawn ? static_cast<double>(backend->lastFrame().redrawnPixels) : 0.0;
        }
        const std::vector<uint8_t> partial = backend->framePixels();
        backend->forceRedraw();
        backend->present(root);
        const std::vector<uint8_t> whole = backend->framePixels();
        EXPECT_FALSE(whole.empty());
        EXPECT_EQ(partial.size(), whole.size());
        size_t differing = 0;
        for (size_t i = 0; i + 3 < partial.size() && i + 3 < whole.size(); i += 4) {
            differing += partial[i] != whole[i] || partial[i + 1] != whole[i + 1] || partial[i + 2] != whole[i + 2];
        }
        EXPECT_EQ(differing, 0u) << "pixels where the frame drawn in parts differs from the frame drawn whole";
        EXPECT_EQ(backend->takeGlErrors(), "");
        return whole.empty() ? 1.0 : redrawn / frames / static_cast<double>(whole.size() / 4);
    }

    Rgba pixel(float x, float y) const
    {
        const size_t i = (static_cast<size_t>(y) * 1334 + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    static bool near(const Rgba& got, const Rgba& want, int tolerance = 6)
    {
        for (int i = 0; i < 3; ++i) {
            if (std::abs(got[i] - want[i]) > tolerance) {
                return false;
            }
        }
        return true;
    }

    // Pixels of about that colour inside the box.
    int count(const Rgba& want, int x0, int y0, int x1, int y1, int tolerance = 6) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += near(pixel(static_cast<float>(x), static_cast<float>(y)), want, tolerance) ? 1 : 0;
            }
        }
        return n;
    }

    std::shared_ptr<engine::SdlBackend> backend;
    std::vector<uint8_t> pixels;
};

} // namespace screentest
