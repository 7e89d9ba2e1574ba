/*
 * Runs a started SDL backend and checks what comes out of it: pixels read back, statistics of the
 * last frame, input events, native alerts and sound. Most tests use a fixture that resets the
 * engine, starts a backend, installs it for the engine and undoes this in the reverse direction
 * afterwards. A picture test fills the display root, calls present, renderPixels or runFrame, and
 * then looks at the pixels or at lastFrame. An input test pushes SDL events into the queue, where
 * they wait until pollInput or runFrame hands them on. The first-frame tests start a backend of
 * their own, because their settings must be in place before start, and the audio tests poll update
 * until endings are reported.
 */
#include "app/DemoScreen.hpp"

#include <engine/audio.hpp>
#include <engine/backend.hpp>
#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/native.hpp>
#include <engine/registry.hpp>
#include <engine/runtime.hpp>
#include <engine/scene.hpp>
#include <engine/sdl_backend.hpp>
#include <engine/textfield.hpp>
#include <engine/timer.hpp>

#include "../../../engine/src/sdl/SdlAudio.hpp"
#include "video_fallback.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

namespace {

using Rgba = std::array<int, 4>;

// Gives each test a clean engine, an open window and a sample picture on disk. A test that needs
// another backend configuration cannot use it, since the backend is already started when the test
// body begins.
class SdlBackendTest : public testing::Test {
protected:
    void SetUp() override
    {
        engine::runtime::resetEngine();
        // The backend is created before anything that can fail: TearDown also runs after a failed
        // SetUp, and it calls shutdown on this pointer.
        backend = std::make_shared<engine::SdlBackend>();
        engine::BackendConfig config;
        config.title = "backend test";
        ASSERT_TRUE(testvideo::openWithFallback([&] { return backend->start(config); })) << backend->error();
        engine::setBackend(backend);
        // window events of the windows earlier tests in this process opened and closed are not this test's
        SDL_PumpEvents();
        // Pumping first brings events still waiting at the window system into SDL's queue.
        // Flushing alone would miss them, and they would turn up in the first pollInput of the
        // test.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        picture = (engine::documentsDir() / "picture.png").string();
        ASSERT_TRUE(engine::writeSamplePicture(picture));
    }

    void TearDown() override
    {
        // The engine drops its scene while the backend is still installed and running; only then
        // is the backend taken out and shut down.
        engine::runtime::resetEngine();
        engine::setBackend(nullptr);
        backend->shutdown();
    }

    // Reads one pixel from rows of four bytes each, top row first. Point (300, 200) in a picture
    // 1334 wide starts at byte (200 * 1334 + 300) * 4 = 1068400. Fractions of a coordinate are cut
    // off, the point must lie inside the picture, and a picture of another width needs that width
    // passed in.
    static Rgba pixel(const std::vector<uint8_t>& pixels, engine::Point at, int width = 1334)
    {
        const size_t i = (static_cast<size_t>(at.y) * static_cast<size_t>(width) + static_cast<size_t>(at.x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    // Adding 0.5 before the cut rounds to the nearest byte: 0.5 * 255 = 127.5 becomes 128, and 0.2
    // becomes 51.
    static Rgba rgba(const engine::Color& c)
    {
        return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                static_cast<int>(c.b * 255 + 0.5f), static_cast<int>(c.a * 255 + 0.5f)};
    }

    static void expectNear(const Rgba& got, const Rgba& want, int tolerance, const char* what)
    {
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(got[i], want[i], tolerance) << what << ", channel " << i;
        }
    }

    // The event is taken by value because SDL wants a pointer to a changeable one, which it copies
    // into its queue. SDL answers 1 for a queued event, 0 for a filtered one and a negative number
    // for an error. The assertion leaves only this helper, so the calling test goes on after a
    // failure.
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    // A press and release of the left button at a window point (the window is 1334 x 750, so content units).
    static void click(int x, int y)
    {
        SDL_Event down{};
        down.type = SDL_MOUSEBUTTONDOWN;
        down.button.button = SDL_BUTTON_LEFT;
        down.button.x = x;
        down.button.y = y;
        SDL_Event up = down;
        up.type = SDL_MOUSEBUTTONUP;
        // The press must be queued before the release. Neither has any effect until the test polls
        // input or runs a frame.
        push(down);
        push(up);
    }

    std::shared_ptr<engine::SdlBackend> backend;
    std::string picture;
};

TEST_F(SdlBackendTest, DemoScreenShowsKnownPixelsAndIsSavedAsPng)
{
    demo::buildDemoScreen(engine::displayRoot(), picture);
    // Stops here if the screen was built without its picture, as the tinted pixel checked below
    // would then be missing for a reason that has nothing to do with drawing.
    ASSERT_NE(engine::displayRoot().findByName("tintedImage"), nullptr) << "the picture was found";
    const std::vector<uint8_t> pixels = backend->renderPixels(engine::displayRoot());
    ASSERT_EQ(pixels.size(), 1334u * 750u * 4u);
    EXPECT_EQ(backend->takeGlErrors(), "");

    expectNear(pixel(pixels, demo::opaqueRectAt), rgba(demo::opaqueRectColor), 1, "opaque rect");
    // Additive blending sums the channels: where only the red circle lies red is 204, and in the
    // overlap the other circle adds 204 of green while red stays as it was.
    expectNear(pixel(pixels, demo::additiveOverlapAt), {204, 204, 0, 255}, 2, "additive overlap");
    expectNear(pixel(pixels, demo::additiveRedOnlyAt), {204, 0, 0, 255}, 2, "additive, one circle");
    expectNear(pixel(pixels, demo::tintedImageAt), {255, 128, 64, 255}, 2, "tinted image");

    // The text run: cream glyph pixels on the black panel, nothing else in its box.
    int glyph = 0;
    int panel = 0;
    const auto& box = demo::textRunBox;
    for (int y = static_cast<int>(box.yMin); y < static_cast<int>(box.yMax); ++y) {
        for (int x = static_cast<int>(box.xMin); x < static_cast<int>(box.xMax); ++x) {
            const Rgba p = pixel(pixels, {static_cast<float>(x), static_cast<float>(y)});
            // Sorts the pixels of the text box into three kinds: pure black is panel, full cream
            // is the inside of a glyph, and the rest must be a mixture of the two. Scaling cream
            // down towards black keeps red and green at or above blue, so a coloured fringe or a
            // stray object fails the check.
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
                ++panel;
            } else if (p[0] >= 240 && p[1] >= 237 && p[2] >= 195 && p[2] <= 215) {
                ++glyph;
            } else {
                EXPECT_TRUE(p[0] >= p[2] && p[1] >= p[2])
                    << "a smoothed glyph edge is a darker cream at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(glyph, 500) << "solid glyph pixels";
    EXPECT_GT(panel, glyph) << "the panel shows between the glyphs";

    // kept in the build tree, beside its resource folder
    const auto png = engine::resourceDir().parent_path() / "screens" / "demo_screen.png";
    ASSERT_TRUE(backend->saveScreenshot(engine::displayRoot(), png));
    EXPECT_GT(std::filesystem::file_size(png), 5000u);
    EXPECT_EQ(backend->takeGlErrors(), "");
}

TEST_F(SdlBackendTest, StillFramesAreNotDrawnAgain)
{
    demo::buildDemoScreen(engine::displayRoot(), picture);
    backend->present(engine::displayRoot());
    EXPECT_TRUE(backend->lastFrame().drawn);
    // A lower bound on quads goes with the upper bound on draw calls, as an empty screen would
    // also need few calls.
    EXPECT_GT(backend->lastFrame().quads, 30u);
    EXPECT_LT(backend->lastFrame().drawCalls, 80) << "quads are batched";
    // Nothing changed since the last call, so the backend keeps the frame in the window and
    // reports that it drew nothing. Tests that read drawn must therefore change the scene or force
    // a redraw first.
    backend->present(engine::displayRoot());
    EXPECT_FALSE(backend->lastFrame().drawn);

    // A move by a single unit is enough to count as a change, and it costs one redraw: the call
    // after it is still again.
    engine::displayRoot().findByName("opaqueRect")->x += 1;
    backend->present(engine::displayRoot());
    EXPECT_TRUE(backend->lastFrame().drawn);
    backend->present(engine::displayRoot());
    EXPECT_FALSE(backend->lastFrame().drawn);

    // a screenshot in between leaves the window's frame as it was
    backend->renderPixels(engine::displayRoot());
    backend->present(engine::displayRoot());
    EXPECT_FALSE(backend->lastFrame().drawn);
    backend->forceRedraw();
    backend->present(engine::displayRoot());
    EXPECT_TRUE(backend->lastFrame().drawn);
    EXPECT_EQ(backend->takeGlErrors(), "");
}

// A square picture of one colour in the documents folder; its path.
std::string writeSolidPng(const std::string& name, int side)
{
    const auto path = engine::documentsDir() / name;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 40, 90, 200, 255));
    // EXPECT is used because ASSERT returns without a value and so does not compile in a function
    // that returns a string. The path is returned even if saving failed. Writing the same name
    // again replaces the file, which one of the tests relies on.
    EXPECT_EQ(IMG_SavePNG(surface, path.string().c_str()), 0);
    SDL_FreeSurface(surface);
    return path.string();
}

// A square picture of straight-alpha pixels, all of one colour but for one at (x, y); its path.
std::string writePng(const std::string& name, int side, SDL_Color all, SDL_Color one, int x, int y)
{
    const auto path = engine::documentsDir() / name;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ABGR8888);
    // SDL_FillRect writes the pixels without blending, so an alpha of 0 is stored as given and the
    // dot below replaces what it covers.
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, all.r, all.g, all.b, all.a));
    const SDL_Rect dot{x, y, 1, 1};
    SDL_FillRect(surface, &dot, SDL_MapRGBA(surface->format, one.r, one.g, one.b, one.a));
    EXPECT_EQ(IMG_SavePNG(surface, path.string().c_str()), 0);
    SDL_FreeSurface(surface);
    return path.string();
}

TEST_F(SdlBackendTest, PicturesOfOnlyTransparentPixelsAreNotDrawnAndAnyVisiblePixelIsDrawn)
{
    auto back = engine::newRect(&engine::displayRoot(), 667, 375, 1334, 750);
    back->fill = engine::Paint::solid({0.2f, 0.4f, 0.6f, 1});
    // White, so that a colour drawn without regard to its alpha would show.
    const SDL_Color clear{255, 255, 255, 0};
    // colour without alpha premultiplies to nothing
    auto none = engine::newImageRect(&engine::displayRoot(), writePng("none.png", 40, clear, clear, 0, 0), 400, 400);
    none->x = 300;
    none->y = 300;
    // Adding makes the mistake visible: white that was not multiplied by its alpha would brighten
    // the background to white at (300, 300).
    none->blendMode = engine::BlendMode::add;
    // the one visible pixel is the last one read
    auto last = engine::newImageRect(&engine::displayRoot(),
                                     writePng("last.png", 40, clear, SDL_Color{255, 0, 0, 255}, 39, 39), 400, 400);
    last->x = 900;
    last->y = 300;
    auto faint = engine::newImageRect(&engine::displayRoot(),
                                      writePng("faint.png", 40, clear, SDL_Color{0, 0, 0, 1}, 20, 0), 400, 400);
    faint->x = 900;
    faint->y = 500;
    backend->present(engine::displayRoot());
    // The faint picture counts although its only visible pixel is black with an alpha of 1 out of
    // 255. The test for leaving a picture out is whether every alpha is 0, not whether it would be
    // noticed.
    EXPECT_EQ(backend->lastFrame().quads, 3u) << "the background and the two pictures with a visible pixel";

    const std::vector<uint8_t> pixels = backend->renderPixels(engine::displayRoot());
    const Rgba background = rgba({0.2f, 0.4f, 0.6f, 1});
    expectNear(pixel(pixels, {300, 300}), background, 1, "under the transparent picture");
    // The 40 pixels are stretched over 400 units, 10 units each, and the picture reaches from 700
    // to 1100 across and from 100 to 500 down. Its last pixel thus covers 1090 to 1100 by 490 to
    // 500, with (1095, 495) in the middle. The faint picture lies over this spot, but is
    // transparent there.
    expectNear(pixel(pixels, {1095, 495}), Rgba{255, 0, 0, 255}, 2, "the last pixel of the other");
    EXPECT_EQ(backend->takeGlErrors(), "");
}

// A scene showing pictures; the last ones hidden.
class PictureScene : public engine::Scene {
public:
    PictureScene(std::vector<std::string> shown, std::vector<std::string> hidden)
        : shown_(std::move(shown)), hidden_(std::move(hidden))
    {
    }
    // Hidden pictures are created like the others and then made invisible. They are not drawn, yet
    // their objects still refer to the picture, which is the case the release test needs.
    void create(const engine::SceneEvent&) override
    {
        for (const auto& path : shown_) {
            engine::newImageRect(view.get(), path, 100, 100);
        }
        for (const auto& path : hidden_) {
            engine::newImageRect(view.get(), path, 100, 100)->isVisible = false;
        }
    }

private:
    std::vector<std::string> shown_, hidden_;
};

TEST_F(SdlBackendTest, AHiddenOrDestroyedScenesPicturesAreReleasedAndTheOnesStillOnTheDisplayStay)
{
    // pictures each bigger than the reserve of recently drawn ones
    constexpr int side = 1600;
    // 1600 * 1600 * 4 = 10240000 bytes for each picture. Starting from size_t keeps the whole
    // product in that type.
    constexpr size_t bytes = size_t{side} * side * 4;
    const std::string only = writeSolidPng("only.png", side);
    const std::string kept = writeSolidPng("kept.png", side);
    // The first scene shows both big pictures. The second shows the small sample and holds "kept"
    // only through a hidden object, so going from one to the other should free exactly "only".
    engine::modules::registerModule("test.first", [&] {
        return std::make_shared<PictureScene>(std::vector{only, kept}, std::vector<std::string>{});
    });
    engine::modules::registerModule(
        "test.second", [&] { return std::make_shared<PictureScene>(std::vector{picture}, std::vector{kept}); });

    ASSERT_TRUE(engine::scenes::gotoScene("test.first"));
    backend->present(engine::displayRoot());
    const size_t first = backend->lastFrame().imageBytes;
    EXPECT_GE(first, 2 * bytes);

    ASSERT_TRUE(engine::scenes::gotoScene("test.second"));
    backend->present(engine::displayRoot());
    const size_t second = backend->lastFrame().imageBytes;
    // Half a picture of slack leaves room for the small sample that the second scene adds, while
    // still requiring that a whole big picture has gone.
    EXPECT_LT(second, first - bytes / 2) << "the picture only the scene out of sight showed is gone";
    EXPECT_GE(second, bytes) << "the one a hidden object of the shown scene holds stays";
    engine::scenes::removeScene("test.first");
    backend->present(engine::displayRoot());
    // The pictures were let go when the scene was hidden, so removing it must not change the count
    // at all.
    EXPECT_EQ(backend->lastFrame().imageBytes, second) << "destroyed, it had nothing more to let go";

    // shown again later, it loads again
    ASSERT_TRUE(engine::scenes::gotoScene("test.first"));
    backend->present(engine::displayRoot());
    EXPECT_GE(backend->lastFrame().imageBytes, second + bytes);
    EXPECT_EQ(backend->takeGlErrors(), "");
    // The registered factories refer to local variables of this test, so they must be gone before
    // it returns; the fixture's reset comes only after that.
    engine::modules::unregisterAll();
}

TEST_F(SdlBackendTest, AFadingSceneLetsGoOfItsPicturesBeforeTheNextScenesLoad)
{
    constexpr int side = 1600;
    constexpr size_t bytes = size_t{side} * side * 4;
    const std::string old = writeSolidPng("old.png", side);
    const std::string next = writeSolidPng("next.png", side);
    engine::modules::registerModule(
        "test.first", [&] { return std::make_shared<PictureScene>(std::vector{old}, std::vector<std::string>{}); });
    engine::modules::registerModule(
        "test.second", [&] { return std::make_shared<PictureScene>(std::vector{next}, std::vector<std::string>{}); });
    ASSERT_TRUE(engine::scenes::gotoScene("test.first"));
    // The fade moves with the engine's clock, so whole frames are run here instead of bare calls
    // to present.
    engine::runFrame(*backend);
    ASSERT_GE(backend->lastFrame().imageBytes, bytes);

    engine::SceneOptions options;
    options.effect = "fade";
    options.time = 200;
    ASSERT_TRUE(engine::scenes::gotoScene("test.second", options));
    size_t most = 0;
    // Thirty frames are about 500 ms, well past the 200 ms of the fade. The peak is taken over
    // every frame, because a moment with both pictures in memory would not show in the last one.
    for (int frame = 0; frame < 30; ++frame) {
        engine::runFrame(*backend);
        most = std::max(most, backend->lastFrame().imageBytes);
    }
    EXPECT_LT(most, 2 * bytes) << "the two scenes' pictures were never held at once";
    EXPECT_GE(backend->lastFrame().imageBytes, bytes) << "the new scene's picture is in";
    EXPECT_EQ(backend->takeGlErrors(), "");
    engine::modules::unregisterAll();
}

TEST_F(SdlBackendTest, ADestroyedScenesSmallPicturesStayInTheReserveButNotItsWindowSizedBackground)
{
    const std::string background = writeSolidPng("background.png", 1000);
    const std::string button = writeSolidPng("button.png", 64);
    constexpr size_t buttonBytes = size_t{64} * 64 * 4;
    // The button is listed before the background, which makes the background the most recently
    // drawn. A reserve that went by recency alone would keep it.
    engine::modules::registerModule("test.first", [&] {
        return std::make_shared<PictureScene>(std::vector{button, background}, std::vector<std::string>{});
    });
    engine::modules::registerModule("test.second", [&] {
        return std::make_shared<PictureScene>(std::vector<std::string>{}, std::vector<std::string>{});
    });
    ASSERT_TRUE(engine::scenes::gotoScene("test.first"));
    backend->present(engine::displayRoot());
    ASSERT_TRUE(engine::scenes::gotoScene("test.second"));
    engine::scenes::removeScene("test.first");
    // The second scene is empty, so whatever is still counted comes from the reserve. That must be
    // the button's 64 * 64 * 4 = 16384 bytes and none of the background's 4000000.
    backend->present(engine::displayRoot());
    // the background, though drawn last, is no small picture to keep for a later screen
    EXPECT_EQ(backend->lastFrame().imageBytes, buttonBytes);
    engine::modules::unregisterAll();
}

TEST(SdlFirstFrame, IsShownOnceItsFirstPicturesAreInAndTheRestFollowsAFrameLater)
{
    engine::runtime::resetEngine();
    auto backend = std::make_shared<engine::SdlBackend>();
    engine::BackendConfig config;
    // With no time allowed for loading, the first frame takes one picture and leaves the others
    // for later. The value has to be set before start.
    config.firstFrameLoadMs = 0;
    ASSERT_TRUE(testvideo::openWithFallback([&] { return backend->start(config); })) << backend->error();
    const std::string background = writeSolidPng("background.png", 1200);
    const std::string button = writeSolidPng("button.png", 64);
    // The order matters: the background is created first and lies lowest, and it is the one the
    // first frame has to show.
    engine::newImageRect(&engine::displayRoot(), background, 1334, 750);
    engine::newImageRect(&engine::displayRoot(), button, 64, 64);

    backend->present(engine::displayRoot());
    EXPECT_TRUE(backend->lastFrame().drawn);
    EXPECT_EQ(backend->lastFrame().quads, 1u) << "the background alone";
    backend->present(engine::displayRoot());
    EXPECT_TRUE(backend->lastFrame().drawn) << "the frame after brings the rest";
    EXPECT_EQ(backend->lastFrame().quads, 2u);
    backend->present(engine::displayRoot());
    // Once the late picture is in, an unchanged scene counts as still again.
    EXPECT_FALSE(backend->lastFrame().drawn);
    // the limit was for the first frame only
    engine::newImageRect(&engine::displayRoot(), writeSolidPng("later.png", 1200), 100, 100);
    engine::newImageRect(&engine::displayRoot(), writeSolidPng("later2.png", 64), 100, 100);
    backend->present(engine::displayRoot());
    // Both new pictures appear in one frame, together with the two from before: loading is no
    // longer spread out.
    EXPECT_EQ(backend->lastFrame().quads, 4u);
    engine::runtime::resetEngine();
    backend->shutdown();
}

TEST(SdlFirstFrame, ItsNamedPicturesAreDecodedWhileTheWindowOpens)
{
    engine::runtime::resetEngine();
    const std::string background = writeSolidPng("named-background.png", 300);
    auto backend = std::make_shared<engine::SdlBackend>();
    engine::BackendConfig config;
    // The second name belongs to a picture that no object shows. It is decoded as well, but must
    // not count towards the bytes checked below.
    config.firstFrameImages = {background, writeSolidPng("never-shown.png", 8)};
    ASSERT_TRUE(testvideo::openWithFallback([&] { return backend->start(config); })) << backend->error();
    // the file changes once the window is open: the first frame shows the picture decoded before
    writeSolidPng("named-background.png", 100);
    engine::newImageRect(&engine::displayRoot(), background, 1334, 750);
    backend->present(engine::displayRoot());
    ASSERT_TRUE(backend->lastFrame().drawn);
    // 300 * 300 * 4 = 360000 bytes prove that the early decoding was used. Reading the file again
    // would give 100 * 100 * 4 = 40000, and counting the picture that is not shown would add
    // another 256.
    EXPECT_EQ(backend->lastFrame().imageBytes, 300u * 300u * 4u);
    EXPECT_EQ(backend->takeGlErrors(), "");
    engine::runtime::resetEngine();
    backend->shutdown();
}

TEST_F(SdlBackendTest, FramesArePacedAtSixtyWithoutSpinning)
{
    demo::buildDemoScreen(engine::displayRoot(), picture);
    // One frame goes ahead of the measurement, so that loading the pictures and drawing the screen
    // are not counted as part of the pacing.
    engine::runFrame(*backend);
    const auto wallStart = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    for (int i = 0; i < 30; ++i) {
        engine::runFrame(*backend);
    }
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    // Thirty frames at sixty a second take 500 ms. Between 480 and 1000 ms are accepted, which
    // leaves room for a busy machine. The processor time of the process must stay under half of
    // that, so waiting in a busy loop would fail.
    EXPECT_GE(wallMs, 30 * 1000.0 / 60 - 20) << "frames wait for their turn";
    EXPECT_LT(wallMs, 30 * 1000.0 / 60 * 2);
    EXPECT_LT(cpuMs, wallMs * 0.5) << "a still scene sleeps between frames";
}

TEST_F(SdlBackendTest, GameTimeFollowsTheClockThroughASlowFrame)
{
    // This frame sets the point from which the next one measures its step.
    engine::runFrame(*backend);
    const double start = engine::runtime::timeMs();
    bool fired = false;
    engine::timer::performWithDelay(60, [&](const engine::TimerEvent&) { fired = true; });
    // A frame that takes 120 ms moves the game on by 120 ms, not by one sixtieth of a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    engine::runFrame(*backend);
    EXPECT_GE(engine::runtime::timeMs() - start, 115);
    // Sleeping may take longer than asked, so the upper bound allows one more frame step of the
    // largest size. The timer of 60 ms is due well inside the slow frame and must fire in it.
    EXPECT_LT(engine::runtime::timeMs() - start, 120 + engine::runtime::kMaxFrameStepMs);
    EXPECT_TRUE(fired);
}

// Each line of a wrapped text ends on the box's right edge, or is centred in it, as it is drawn.
TEST_F(SdlBackendTest, RightAndCentredTextLinesEndAndCentreOnTheirBox)
{
    constexpr float kLeft = 400;
    constexpr float kWidth = 500;
    for (const auto align : {engine::TextAlign::left, engine::TextAlign::center, engine::TextAlign::right}) {
        // Clears the text of the round before, which would otherwise add its ink to the lines
        // measured here.
        engine::runtime::resetEngine();
        engine::TextOptions options;
        options.text = "WWWWWWWWWW WWWWW\nI";
        options.fontSize = 40;
        options.width = kWidth;
        options.align = align;
        auto text = engine::newText(&engine::displayRoot(), options);
        // With both anchors at 0, x and y are the top left corner of the box. The box then runs
        // from 400 to 900 across, and its middle is at 650.
        text->anchorX = 0;
        text->anchorY = 0;
        text->x = kLeft;
        text->y = 100;
        text->fill = engine::Paint::solid({1, 1, 1, 1});
        // The long line wraps at its space, since all fifteen letters do not fit into 500 units,
        // and the line break adds the third. The lines differ in length, so an alignment worked
        // out once for the whole text would fail on the shorter ones.
        ASSERT_EQ(text->lines().size(), 3u);
        const std::vector<uint8_t> pixels = backend->renderPixels(engine::displayRoot());
        // The ink of each line, from its leftmost to its rightmost lit column.
        for (size_t line = 0; line < text->lines().size(); ++line) {
            // The limits start out crossed, so the first lit column sets both. A line with no ink
            // leaves them crossed and stops the test below.
            int inkLeft = 1334;
            int inkRight = -1;
            const int top = static_cast<int>(100 + line * text->lineHeight());
            for (int y = top; y < top + static_cast<int>(text->lineHeight()); ++y) {
                for (int x = 0; x < 1334; ++x) {
                    if (pixel(pixels, {static_cast<float>(x), static_cast<float>(y)})[0] > 128) {
                        inkLeft = std::min(inkLeft, x);
                        inkRight = std::max(inkRight, x);
                    }
                }
            }
            ASSERT_GE(inkRight, inkLeft) << "line " << line;
            SCOPED_TRACE("line " + std::to_string(line) + " align " + std::to_string(static_cast<int>(align)));
            if (align == engine::TextAlign::left) {
                EXPECT_NEAR(inkLeft, kLeft, 6);
            } else if (align == engine::TextAlign::right) {
                EXPECT_NEAR(inkRight, kLeft + kWidth, 6);
                // A line that filled the box would end at its right edge under any alignment;
                // starting more than 20 units in shows that it was really moved.
                EXPECT_GT(inkLeft, kLeft + 20);
            } else {
                // The tolerance of 6 covers the blank margin that glyphs carry at their sides.
                EXPECT_NEAR((inkLeft + inkRight) / 2.0, kLeft + kWidth / 2, 6);
            }
        }
    }
    EXPECT_EQ(backend->takeGlErrors(), "");
}

TEST_F(SdlBackendTest, MouseReachesTheTouchedObjectInContentCoordinates)
{
    auto target = engine::newRect(&engine::displayRoot(), 300, 200, 100, 100);
    std::vector<std::pair<engine::TouchPhase, engine::Point>> seen;
    target->onTouch = [&](const engine::TouchEvent& e) {
        seen.push_back({e.phase, {e.x, e.y}});
        return true;
    };
    // The point is off the centre of the object, 10 right and 10 up, so coordinates given relative
    // to the object or taken from its centre would be noticed.
    click(310, 190);
    engine::runFrame(*backend);
    // Press and release were both waiting when the frame began. They must arrive as two separate
    // touches, in that order.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, engine::TouchPhase::began);
    EXPECT_EQ(seen[1].first, engine::TouchPhase::ended);
    EXPECT_NEAR(seen[0].second.x, 310, 0.5);
    EXPECT_NEAR(seen[0].second.y, 190, 0.5);
}

TEST_F(SdlBackendTest, WindowEventsAndKeysReachTheRuntime)
{
    std::vector<std::string> events;
    engine::runtime::addSystemListener([&](const std::string& type) { events.push_back(type); });
    std::vector<std::string> keys;
    engine::runtime::addKeyListener([&](const engine::KeyEvent& e) {
        keys.push_back(e.keyName + (e.phase == engine::KeyPhase::up ? " up" : " down"));
        return true;
    });
    SDL_Event minimized{};
    minimized.type = SDL_WINDOWEVENT;
    minimized.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SDL_Event restored = minimized;
    restored.window.event = SDL_WINDOWEVENT_RESTORED;
    SDL_Event key{};
    key.type = SDL_KEYUP;
    key.key.keysym.sym = SDLK_F11;
    push(minimized);
    push(restored);
    push(key);
    backend->pollInput();
    // Minimizing is reported as a suspend and restoring as a resume, once each and in the order
    // they were pushed.
    EXPECT_EQ(events, (std::vector<std::string>{"applicationSuspend", "applicationResume"}));
    EXPECT_EQ(keys, (std::vector<std::string>{"f11 up"}));
    EXPECT_FALSE(backend->quitRequested());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    backend->pollInput();
    // A quit request only sets the flag. No system event is sent for it, so the count of events
    // stays at two.
    EXPECT_TRUE(backend->quitRequested());
    EXPECT_EQ(events.size(), 2u) << "the main loop sends applicationExit when it stops";
}

TEST_F(SdlBackendTest, ResizingKeepsTheLetterbox)
{
    EXPECT_NEAR(engine::contentArea().originX, 0, 0.01);
    EXPECT_NEAR(engine::contentArea().originY, 0, 0.01);
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 800, 600);
    // The new size takes effect when the resize event is handled here, not within
    // SDL_SetWindowSize.
    backend->pollInput();
    EXPECT_NEAR(engine::contentArea().originX, 0, 0.01);
    // The width is the tighter fit: 800 / 1334 is about 0.5997, against 600 / 750 = 0.8. At that
    // scale the window is 600 / 0.5997 = 1000.5 units high, which is 250.5 more than the content,
    // and half of it lies above: -125.25. The content size itself stays 1334 by 750.
    EXPECT_NEAR(engine::contentArea().originY, -125.25, 0.05);
    EXPECT_NEAR(engine::contentArea().actualHeight, 1000.5, 0.1);
    EXPECT_EQ(engine::contentArea().width, 1334);
    EXPECT_EQ(engine::contentArea().height, 750);
}

TEST_F(SdlBackendTest, AlertsAnswerLaterOnTheMainThread)
{
    std::vector<int> answers;
    engine::native().showAlert("File Error!", "disk full", {"OK"}, [&](int index) { answers.push_back(index); });
    EXPECT_TRUE(answers.empty()) << "the callback never runs inside showAlert";
    backend->pollInput();
    // without a display the box cannot show: it counts as dismissed
    EXPECT_EQ(answers, std::vector<int>{0});
    // A second poll shows that the answer was taken off the queue and is not given twice.
    backend->pollInput();
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_FALSE(engine::native().openUrl(""));
}

TEST_F(SdlBackendTest, ImagesThatDoNotExistFailAtOnce)
{
    EXPECT_FALSE(backend->imageSize("GameResources/no/such/image.png"));
    // A missing picture gives a null pointer instead of an empty object, so callers have to check
    // the result before using it.
    EXPECT_EQ(engine::newImageRect(&engine::displayRoot(), "GameResources/no/such/image.png", 10, 10), nullptr);
    auto size = backend->imageSize(picture);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, std::make_pair(32, 32));
}

TEST_F(SdlBackendTest, TextFieldsTakeTypedTextAndShowIt)
{
    auto background = engine::newRect(&engine::displayRoot(), 667, 375, 1334, 750);
    background->setFillColor(0, 0, 0);
    auto field = engine::newTextField(&engine::displayRoot(), 300, 200, 400, 40);
    field->textColor = engine::Color{1, 1, 0, 1};
    field->fontSize = 24;
    backend->pollInput();
    EXPECT_FALSE(SDL_IsTextInputActive()) << "no typing without a focused field";
    // Focus comes from a click on the field, and SDL's text input is switched on with it.
    click(300, 200);
    backend->pollInput();
    ASSERT_TRUE(field->hasFocus());
    EXPECT_TRUE(SDL_IsTextInputActive());

    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    SDL_strlcpy(typed.text.text, "abc Жü", sizeof typed.text.text);
    SDL_Event backspace{};
    backspace.type = SDL_KEYDOWN;
    backspace.key.keysym.sym = SDLK_BACKSPACE;
    // composition in progress is not text yet
    SDL_Event editing{};
    editing.type = SDL_TEXTEDITING;
    SDL_strlcpy(editing.edit.text, "x", sizeof editing.edit.text);
    // The order makes a mistake visible. If the composition "x" were inserted, the backspace would
    // remove that and leave the "ü" in place.
    push(typed);
    push(editing);
    push(backspace);
    backend->pollInput();
    // Both "Ж" and "ü" take two bytes in UTF-8. Backspace must remove the whole last character;
    // removing one byte would leave a broken one behind.
    EXPECT_EQ(field->text(), "abc Ж");

    const std::vector<uint8_t> pixels = backend->renderPixels(engine::displayRoot());
    int yellow = 0;
    // The field covers 100 to 500 across and 180 to 220 down. The scan stays 5 units inside its
    // upper and lower edges.
    for (int y = 185; y < 215; ++y) {
        for (int x = 100; x < 500; ++x) {
            const Rgba p = pixel(pixels, {static_cast<float>(x), static_cast<float>(y)});
            yellow += p[0] > 200 && p[1] > 200 && p[2] < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(yellow, 100) << "the typed text and the caret show in the text colour";
    EXPECT_EQ(backend->takeGlErrors(), "");

    // Taking the focus away must also switch text input off again, at the next poll.
    engine::textfield::setFocus(nullptr);
    backend->pollInput();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// A WAV file of `ms` milliseconds of quiet noise.
std::string writeWav(const std::string& name, int ms)
{
    const auto path = engine::documentsDir() / name;
    // The count is cut to whole samples: 30 ms give 661 and 400 ms give 8820. The product has to
    // fit into 32 bits, which limits ms to about 194 seconds.
    const uint32_t samples = 22050u * static_cast<uint32_t>(ms) / 1000u;
    std::ofstream out(path, std::ios::binary);
    // Numbers go out in the machine's own byte order. WAV wants the low byte first, so this holds
    // on little-endian machines.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The size counts everything after this field: 36 bytes of header and two bytes for each
    // sample. The format fields must agree with each other: one channel of 16 bits makes 2 bytes a
    // sample, and 22050 samples a second make 44100 bytes.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        u16(static_cast<uint16_t>((i * 37) % 64));
    }
    return path.string();
}

TEST_F(SdlBackendTest, AudioPlaysOnChannelsWithReservedMusicChannelsAndReportsEndings)
{
    engine::Audio& audio = engine::audio();
    EXPECT_EQ(audio.loadSound("sounds/missing.mp3"), nullptr);
    EXPECT_EQ(audio.loadStream("sounds/missing.mp3"), nullptr);
    auto effect = audio.loadSound(writeWav("short.wav", 30));
    auto music = audio.loadStream(writeWav("music.wav", 400));
    ASSERT_TRUE(effect);
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->isStream());

    audio.reserveChannels(4);
    std::vector<bool> effectEnded;
    engine::PlayOptions once;
    once.onComplete = [&](bool completed) { effectEnded.push_back(completed); };
    const int channel = audio.play(effect, once);
    // Reserving four channels keeps 1 to 4 out of the automatic choice, so an effect played
    // without a channel lands on 5 or above.
    EXPECT_GT(channel, 4) << "effects never take a reserved channel";

    std::vector<bool> musicEnded;
    engine::PlayOptions loop;
    // A reserved channel can still be used by naming it, which is how the music gets channel 1.
    loop.channel = 1;
    loop.loops = -1;
    loop.fadeIn = 100;
    loop.onComplete = [&](bool completed) { musicEnded.push_back(completed); };
    EXPECT_EQ(audio.play(music, loop), 1);
    audio.setVolume(0.5f, 1);
    EXPECT_NEAR(audio.volume(1), 0.5f, 0.01f);
    audio.setVolume(0.7f, 0);
    EXPECT_NEAR(audio.volume(0), 0.7f, 0.01f);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Endings are delivered from update, so the test has to keep calling it. The deadline ends the
    // wait if none comes, and the checks after the loop then fail; the second loop uses the same
    // deadline.
    while (effectEnded.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        audio.update();
    }
    // The callback tells the two kinds of ending apart: true for a sound that ran out by itself,
    // false for one that was stopped, as by the fade-out below.
    EXPECT_EQ(effectEnded, std::vector<bool>{true}) << "the effect played to its end";
    EXPECT_TRUE(audio.isChannelPlaying(1)) << "the music loops on";
    EXPECT_TRUE(musicEnded.empty());

    audio.fadeOut(1, 50);
    while (musicEnded.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        audio.update();
    }
    EXPECT_EQ(musicEnded, std::vector<bool>{false}) << "a fade-out stops the music";
    EXPECT_FALSE(audio.isChannelPlaying(1));
}

TEST(SdlAudioDevice, WithoutADeviceTheGameRunsSilently)
{
    // The driver name is read when the audio device is opened, so it has to be set before that.
    // The last argument of 1 replaces a value already present.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::LogCapture log;
    std::shared_ptr<engine::Audio> audio = engine::sdl::SdlAudio::open();
    ASSERT_TRUE(audio);
    EXPECT_NE(dynamic_cast<engine::SilentAudio*>(audio.get()), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("running silently"), std::string::npos);
    // Later tests in this process would otherwise find the unusable driver name.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(SilentAudio, KeepsTheStateAGameAsksAbout)
{
    engine::SilentAudio audio;
    const auto file = engine::documentsDir() / "beep.mp3";
    // One letter is no sound at all, but the silent version accepts it: the file has to exist and
    // is not decoded. The temporary stream closes at the end of this statement, before the file is
    // loaded.
    std::ofstream(file) << "x";
    auto sound = audio.loadSound(file.string());
    ASSERT_TRUE(sound);
    EXPECT_EQ(audio.loadSound("missing.mp3"), nullptr);
    audio.reserveChannels(4);
    std::vector<bool> ended;
    engine::PlayOptions options;
    options.onComplete = [&](bool completed) { ended.push_back(completed); };
    EXPECT_EQ(audio.play(sound, options), 5);
    engine::PlayOptions looping;
    looping.channel = 2;
    looping.loops = -1;
    EXPECT_EQ(audio.play(sound, looping), 2);
    // Without a device there is no playing time to wait for. One update ends the sound that plays
    // once and reports it as completed, while the endless one stays on its channel.
    audio.update();
    EXPECT_EQ(ended, std::vector<bool>{true});
    EXPECT_TRUE(audio.isChannelPlaying(2));
    audio.setVolume(3.0f, 2);
    // A volume above 1 is brought down to 1.
    EXPECT_EQ(audio.volume(2), 1.0f);
    audio.fadeOut(2, 1000);
    // The fade takes no time here: the channel is free at once, although 1000 ms were asked for.
    EXPECT_FALSE(audio.isChannelPlaying(2));
}

} // namespace
