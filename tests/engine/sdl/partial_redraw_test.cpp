// Frames drawn again only where they changed show the same picture as frames drawn whole, for every kind of
// change the display tree has, and they redraw little of the window.
#include <engine/backend.hpp>
#include <engine/display.hpp>
#include <engine/effect.hpp>
#include <engine/files.hpp>
#include <engine/runtime.hpp>
#include <engine/sdl_backend.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Runs the engine on a started SdlBackend with a clock the test moves by hand, so effects that
// read the time change by known steps.
class PartialRedrawTest : public testing::Test {
protected:
    void SetUp() override
    {
        engine::runtime::resetEngine();
        backend = std::make_shared<engine::SdlBackend>();
        engine::BackendConfig config;
        config.title = "partial redraw test";
        ASSERT_TRUE(backend->start(config)) << backend->error();
        engine::setBackend(backend);
        engine::runtime::setFrameClock([this] { return clock; });
    }

    void TearDown() override
    {
        // The engine is reset and parted from the backend before the shutdown, so it is not left
        // holding one that is closed.
        engine::runtime::resetEngine();
        engine::setBackend(nullptr);
        backend->shutdown();
    }

    void frame()
    {
        // One step is a 60th of a second in milliseconds. present comes last because it draws the
        // tree as the step left it.
        clock += 1000.0 / 60;
        engine::runtime::beginFrame();
        engine::runtime::stepFrame();
        backend->present(engine::displayRoot());
    }

    // The window's frame drawn whole, the frame it had given back.
    std::vector<uint8_t> redrawWhole()
    {
        // The scene is presented again without moving the clock or stepping the engine, so any
        // difference comes from how it was drawn. Afterwards lastFrame describes this whole frame,
        // so a caller must check its partial frame first.
        const std::vector<uint8_t> partial = backend->framePixels();
        backend->forceRedraw();
        backend->present(engine::displayRoot());
        EXPECT_FALSE(backend->lastFrame().partial);
        const std::vector<uint8_t> whole = backend->framePixels();
        EXPECT_EQ(partial.size(), whole.size());
        return whole;
    }

    // How many pixels of two frames differ at all.
    static size_t differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        size_t n = 0;
        // Four bytes make a pixel; the first three are compared and the fourth is left out. The
        // loop stops at the shorter buffer, which is why redrawWhole checks that the sizes are
        // equal.
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
            n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] ? 1 : 0;
        }
        return n;
    }

    std::shared_ptr<engine::SdlBackend> backend;
    double clock = 0;
};

TEST_F(PartialRedrawTest, EveryKindOfChangeRedrawsOnlyItsPartAndMatchesAWholeFrame)
{
    const std::string picture = (engine::documentsDir() / "partial.png").string();
    ASSERT_TRUE(engine::writeSamplePicture(picture));
    engine::Group& root = engine::displayRoot();
    // Shapes are placed by their centre, so this one covers the window from 0, 0 to 1334, 750.
    auto back = engine::newRect(&root, 667, 375, 1334, 750);
    back->fill = engine::Paint::solid({0.1f, 0.2f, 0.3f, 1});
    auto mover = engine::newRect(&root, 100, 100, 60, 40);
    mover->fill = engine::Paint::solid({1, 0, 0, 1});
    auto image = engine::newImageRect(&root, picture, 120, 80);
    ASSERT_TRUE(image);
    image->x = 300;
    image->y = 120;
    auto under = engine::newCircle(&root, 520, 120, 50);
    under->fill = engine::Paint::solid({0, 1, 0, 1});
    auto over = engine::newRoundedRect(&root, 560, 120, 100, 60, 12);
    over->fill = engine::Paint::solid({0, 0, 1, 0.7f});
    auto label = engine::newText(&root, {.text = "1234", .x = 800, .y = 100, .fontSize = 30});
    // a clipping container whose content slides under its edge
    auto box = engine::newContainer(&root, 200, 100);
    box->x = 1000;
    box->y = 150;
    // The box shows 100 units to each side of its centre. This rectangle reaches 75 now; the later
    // move to x = 60 takes it to 135, so 35 units must be cut off.
    auto inside = engine::newRect(box.get(), 0, 0, 150, 60);
    inside->fill = engine::Paint::solid({1, 1, 0, 1});
    // a masked group, a snapshot, an effect that reads the time and a mesh
    auto masked = engine::newGroup(&root);
    masked->x = 150;
    masked->y = 400;
    auto maskedRect = engine::newRect(masked.get(), 0, 0, 120, 120);
    maskedRect->fill = engine::Paint::solid({1, 0, 1, 1});
    ASSERT_TRUE(masked->setMask(picture));
    auto snap = engine::newSnapshot(&root, 200, 120);
    snap->x = 450;
    snap->y = 400;
    auto drawnInSnap = engine::newRect(snap->group.get(), 0, 0, 100, 60);
    drawnInSnap->fill = engine::Paint::solid({0, 1, 1, 1});
    engine::EffectDefinition pulse;
    pulse.category = "generator";
    pulse.name = "pulseProbe";
    pulse.isTimeDependent = true;
    pulse.fragment = "vec4 kernel(vec2 t) { return colorScale(vec4(fract(totalTime), t.x, 0.5, 1.0)); }";
    ASSERT_TRUE(engine::defineEffect(pulse));
    auto effect = engine::newRect(&root, 750, 400, 160, 120);
    effect->fill = engine::Paint::effectFill("generator.custom.pulseProbe");
    // It has to start hidden: it reads the time, so if shown it would change with each frame and
    // the still frame below would be drawn.
    effect->isVisible = false;
    auto mesh = engine::newMesh(&root, {950, 350, 1100, 350, 1100, 450}, {}, {0, 1, 2});
    mesh->fill = engine::Paint::solid({1, 0.5f, 0, 1});
    std::shared_ptr<engine::Rect> added;

    frame();
    EXPECT_TRUE(backend->lastFrame().drawn);
    EXPECT_FALSE(backend->lastFrame().partial) << "the first frame is drawn whole";
    frame();
    EXPECT_FALSE(backend->lastFrame().drawn) << "a still frame draws nothing";

    // The changes build on each other, so their order matters: the label must still be visible
    // when its text changes. The entry that does nothing relies on frame() moving the clock under
    // the effect shown just before it. From then on the effect's 160x120 pixels belong to each
    // redraw too, and must still fit under the limit.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"moved by a fraction of a pixel", [&] { mover->x += 3.5f; }},
        {"turned", [&] { mover->rotation = 30; }},
        {"scaled", [&] { image->xScale = 1.3f; }},
        {"faded", [&] { image->alpha = 0.4f; }},
        {"recoloured",
         [&] {
             under->fill = engine::Paint::solid({0.5f, 1, 0.5f, 1});
         }},
        {"given a gradient",
         [&] {
             engine::Gradient g;
             g.color1 = {1, 1, 1, 1};
             g.color2 = {0, 0, 0, 1};
             under->fill = engine::Paint::gradientFill(g);
         }},
        {"brought to the front", [&] { under->toFront(); }},
        {"text changed", [&] { label->setText("1235"); }},
        {"slid under a clip's edge", [&] { inside->x = 60; }},
        {"clip moved", [&] { box->y = 170; }},
        {"mask moved", [&] { masked->mask->x = 15; }},
        {"snapshot redrawn",
         [&] {
             drawnInSnap->fill = engine::Paint::solid({1, 1, 1, 1});
             snap->invalidate();
         }},
        {"effect shown", [&] { effect->isVisible = true; }},
        {"effect's time moved on", [] {}},
        {"mesh re-shaped",
         [&] {
             // Vertices are x, y pairs, so index 4 is the x of the third corner, moved from 1100
             // to 1150.
             mesh->vertices[4] = 1150;
             mesh->update();
         }},
        {"removed", [&] { mover->removeSelf(); }},
        {"hidden", [&] { label->isVisible = false; }},
        {"added",
         [&] {
             added = engine::newRect(&root, 300, 600, 80, 80);
             added->fill = engine::Paint::solid({1, 1, 1, 1});
         }},
        {"group moved", [&] { masked->x += 20; }},
    };
    for (const auto& c : changes) {
        c.change();
        frame();
        ASSERT_TRUE(backend->lastFrame().drawn) << c.what;
        EXPECT_TRUE(backend->lastFrame().partial) << c.what;
        EXPECT_GT(backend->lastFrame().redrawnPixels, 0u) << c.what;
        // A tenth of the window is 100050 pixels. Falling back to whole frames would still give
        // the right picture, so the count is checked as well as the pixels.
        EXPECT_LT(backend->lastFrame().redrawnPixels, 1334u * 750u / 10) << c.what;
        // Read before redrawWhole draws over it; read afterwards, the whole frame would be
        // compared with itself.
        const std::vector<uint8_t> partial = backend->framePixels();
        EXPECT_EQ(differing(partial, redrawWhole()), 0u) << c.what;
    }
    EXPECT_EQ(backend->takeGlErrors(), "");
}

TEST_F(PartialRedrawTest, AFigureRedrawsOnlyThePartThatMovedAndOverlappingFiguresStayApart)
{
    engine::Group& root = engine::displayRoot();
    auto back = engine::newRect(&root, 667, 375, 1334, 750);
    back->fill = engine::Paint::solid({0.1f, 0.2f, 0.3f, 1});
    // One mesh of a body and a head 400 units apart, as a skeleton's meshes join its slots.
    auto figure =
        engine::newMesh(&root, {100, 400, 160, 400, 130, 460, 500, 100, 540, 100, 520, 140}, {}, {0, 1, 2, 3, 4, 5});
    figure->fill = engine::Paint::solid({1, 0.5f, 0, 1});
    // A column of figures overlapping at their corners.
    auto column = engine::newGroup(&root);
    std::vector<std::shared_ptr<engine::Rect>> figures;
    for (int i = 0; i < 4; ++i) {
        // Each figure is 120x130 and the next is shifted by 100 across and 110 down, so neighbours
        // share a corner of 20x20. With alpha 0.8, a corner blended twice or left out would show a
        // different colour.
        auto r = engine::newRect(column.get(), 900 + 100.0f * static_cast<float>(i % 2), 150 + 110.0f * i, 120, 130);
        r->fill = engine::Paint::solid({0.2f + 0.2f * static_cast<float>(i), 1, 0.4f, 0.8f});
        figures.push_back(r);
    }
    frame();
    frame();

    // The head turns: only its corner of the window is drawn again, not the box from body to head.
    figure->vertices[10] = 526;
    figure->update();
    frame();
    ASSERT_TRUE(backend->lastFrame().partial);
    EXPECT_LT(backend->lastFrame().redrawnPixels, 50u * 50u);
    EXPECT_EQ(differing(backend->framePixels(), redrawWhole()), 0u);

    // Every figure of the column breathes: their rectangles overlap, and the picture is still the whole one.
    for (auto& r : figures) {
        r->y += 0.5f;
    }
    frame();
    ASSERT_TRUE(backend->lastFrame().partial);
    // The limit gives each 120x130 figure a small margin and comes to 70000 pixels. One box around
    // the column would be 220x460 = 101200, so joining the figures into one region fails here.
    EXPECT_LT(backend->lastFrame().redrawnPixels, 4u * 125u * 140u);
    EXPECT_EQ(differing(backend->framePixels(), redrawWhole()), 0u);
    EXPECT_EQ(backend->takeGlErrors(), "");
}

TEST_F(PartialRedrawTest, AHoleMovingInAWindowWideOverlayRedrawsOnlyAroundTheHole)
{
    engine::Group& root = engine::displayRoot();
    auto back = engine::newRect(&root, 667, 375, 1334, 750);
    back->fill = engine::Paint::solid({0.1f, 0.2f, 0.3f, 1});
    auto spot = engine::newCircle(&root, 400, 300, 60);
    spot->fill = engine::Paint::solid({1, 1, 0, 1});
    // A half-dark overlay over the whole window with a hole cut where a target is, as a guide shows one.
    auto dark = engine::newSnapshot(&root, 1334, 750);
    dark->x = 667;
    dark->y = 375;
    engine::newRect(dark->group.get(), 0, 0, 1334, 750)->fill = engine::Paint::solid({0, 0, 0, 0.5f});
    // Positions inside the snapshot count from its centre, so -267, -75 is 400, 300 in the window,
    // right over the spot. The radius of 70 leaves a rim around the spot's 60.
    auto hole = engine::newCircle(dark->group.get(), -267, -75, 70);
    hole->blendMode = engine::BlendMode::erase;
    dark->invalidate();
    frame();
    frame();

    const struct {
        const char* what;
        std::function<void()> change;
        bool partial;
    } changes[] = {
        {"the hole follows its target", [&] { hole->x += 15; }, true},
        {"again, by a fraction", [&] { hole->x += 0.5f; }, true},
        {"the hole grows", [&] { hole->xScale = hole->yScale = 1.2f; }, true},
        // the overlay cleared to another colour changes everywhere
        {"another clear colour",
         [&] {
             dark->clearColor = {0, 0, 0.2f, 0.3f};
         },
         false},
    };
    for (const auto& c : changes) {
        c.change();
        // The same call follows each change and says nothing about where it was, so the area to
        // redraw has to be worked out from what the snapshot holds.
        dark->invalidate();
        frame();
        ASSERT_TRUE(backend->lastFrame().drawn) << c.what;
        EXPECT_EQ(backend->lastFrame().partial, c.partial) << c.what;
        if (c.partial) {
            // The hole is 140 across, 155 with the move of 15 and 168 when scaled by 1.2, so
            // 200x200 leaves room for margins. The overlay itself covers 1000500 pixels.
            EXPECT_LT(backend->lastFrame().redrawnPixels, 200u * 200u) << c.what;
        }
        EXPECT_EQ(differing(backend->framePixels(), redrawWhole()), 0u) << c.what;
    }
    EXPECT_EQ(backend->takeGlErrors(), "");
}

TEST_F(PartialRedrawTest, LargeChangesAndResizesDrawTheWholeFrame)
{
    auto back = engine::newRect(&engine::displayRoot(), 667, 375, 1334, 750);
    back->fill = engine::Paint::solid({0.1f, 0.2f, 0.3f, 1});
    auto small = engine::newRect(&engine::displayRoot(), 100, 100, 50, 50);
    frame();
    small->x = 120;
    frame();
    EXPECT_TRUE(backend->lastFrame().partial);
    // Past half the window: drawn whole.
    back->fill = engine::Paint::solid({0.3f, 0.2f, 0.1f, 1});
    frame();
    EXPECT_TRUE(backend->lastFrame().drawn);
    EXPECT_FALSE(backend->lastFrame().partial);
    // At four bytes a pixel, size / 4 is the pixel count of the window, so nothing may be left out
    // of this redraw.
    EXPECT_EQ(backend->lastFrame().redrawnPixels, backend->framePixels().size() / 4);
    // Switched off, every changed frame is drawn whole.
    backend->setPartialRedraw(false);
    // This is the same step of 20 that was drawn partially above, so the switch alone makes the
    // difference.
    small->x = 140;
    frame();
    EXPECT_FALSE(backend->lastFrame().partial);
}

TEST_F(PartialRedrawTest, AHalfResolutionLayerLooksLikeTheFullOneAndMovesOnOnlyOnItsTimeSteps)
{
    // A smooth radial glow, and the same pulsing with the time.
    engine::EffectDefinition glow;
    glow.category = "generator";
    glow.name = "glowProbe";
    glow.fragment = "vec4 kernel(vec2 t) { float r = length(t - 0.5) * 2.0;"
                    " float a = clamp(1.0 - r, 0.0, 1.0) * (0.75 + 0.25 * sin(totalTime));"
                    " return colorScale(vec4(vec3(1.0, 0.8, 0.3) * a, a)); }";
    ASSERT_TRUE(engine::defineEffect(glow));
    engine::EffectDefinition cheap = glow;
    cheap.name = "cheapGlowProbe";
    // The factor applies to each side: the 600x600 rectangle below is computed as 300x300 and
    // scaled up.
    cheap.resolution = 0.5f;
    ASSERT_TRUE(engine::defineEffect(cheap));
    engine::EffectDefinition ticking = cheap;
    ticking.name = "tickingGlowProbe";
    ticking.isTimeDependent = true;
    ticking.timeSteps = 10;
    ASSERT_TRUE(engine::defineEffect(ticking));
    // A resolution of 0 or above 1 and a negative step count are refused. The last row keeps the
    // accepted 0.5, so it is the steps that fail it.
    for (auto [resolution, steps] : {std::pair{0.0f, 0.0f}, {1.5f, 0.0f}, {0.5f, -1.0f}}) {
        engine::EffectDefinition wrong = cheap;
        wrong.resolution = resolution;
        wrong.timeSteps = steps;
        EXPECT_FALSE(engine::defineEffect(wrong)) << resolution << " " << steps;
    }
    auto back = engine::newRect(&engine::displayRoot(), 667, 375, 1334, 750);
    back->fill = engine::Paint::solid({0.1f, 0.1f, 0.3f, 1});
    auto full = engine::newRect(&engine::displayRoot(), 333, 375, 600, 600);
    full->fill = engine::Paint::effectFill("generator.custom.glowProbe");
    // The centre is 667 to the right of the full one, so the same point of both glows lies 667
    // pixels apart in one row. Both are drawn in one frame and see the same time.
    auto layered = engine::newRect(&engine::displayRoot(), 1000, 375, 600, 600);
    layered->fill = engine::Paint::effectFill("generator.custom.cheapGlowProbe");
    layered->blendMode = engine::BlendMode::add;
    full->blendMode = engine::BlendMode::add;

    // Scaled up from half the pixels, the glow is the same within a few levels.
    frame();
    const std::vector<uint8_t> pixels = backend->framePixels();
    ASSERT_EQ(pixels.size(), 1334u * 750u * 4u);
    int worst = 0;
    // The samples stay inside both glows: the left one spans x 33 to 633 and y 75 to 675.
    for (int y = 100; y < 650; y += 7) {
        for (int x = 60; x < 600; x += 7) {
            const size_t i = (static_cast<size_t>(y) * 1334 + static_cast<size_t>(x)) * 4;
            const size_t j = i + 667 * 4;
            for (int k = 0; k < 3; ++k) {
                worst = std::max(worst, std::abs(pixels[i + k] - pixels[j + k]));
            }
        }
    }
    EXPECT_LE(worst, 6);

    // Between its ticks the layer stays as it is: nothing is drawn again.
    full->isVisible = false;
    layered->fill = engine::Paint::effectFill("generator.custom.tickingGlowProbe");
    // This frame draws the switch to the other effect and is kept out of the count.
    frame();
    int drawn = 0;
    // 60 frames make one second, so ten time steps fall into it; one more or less depends on where
    // in a step the counting begins.
    for (int i = 0; i < 60; ++i) {
        frame();
        drawn += backend->lastFrame().drawn ? 1 : 0;
    }
    EXPECT_GE(drawn, 9);
    EXPECT_LE(drawn, 11);
    EXPECT_EQ(backend->takeGlErrors(), "");
}

} // namespace
