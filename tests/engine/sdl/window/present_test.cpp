// A window that shows only the rectangles a frame drew again shows the same picture as one shown whole, and the
// window takes that way only where its GL context offers it.
#include <engine/backend.hpp>
#include <engine/display.hpp>
#include <engine/runtime.hpp>
#include <engine/sdl_backend.hpp>

#include "../../../../engine/src/sdl/GlWindow.hpp"
#include "../video_fallback.hpp"

#include <gtest/gtest.h>

// after the test framework: Xlib's macros (None, Bool) clash with its names
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::sdl::PresentOffer;

TEST(PresentChoice, CopiesRectsOnlyWhereGlxOffersTheCopyAndSwapsDoNotWait)
{
    const char* offered = "GLX_ARB_create_context GLX_MESA_copy_sub_buffer GLX_SGIX_pbuffer";
    const struct {
        const char* what;
        PresentOffer offer;
        bool copies;
    } cases[] = {
        {"offered", {true, offered, true, false}, true},
        {"first in the list", {true, "GLX_MESA_copy_sub_buffer GLX_SGIX_pbuffer", true, false}, true},
        {"alone in the list", {true, "GLX_MESA_copy_sub_buffer", true, false}, true},
        {"missing", {true, "GLX_ARB_create_context GLX_SGIX_pbuffer", true, false}, false},
        {"only a longer name", {true, "GLX_MESA_copy_sub_buffer2 GLX_SGIX_pbuffer", true, false}, false},
        {"only inside a longer name", {true, "GLX_XGLX_MESA_copy_sub_buffer", true, false}, false},
        {"no list", {true, nullptr, true, false}, false},
        {"an EGL context", {false, offered, true, false}, false},
        {"no entry point", {true, offered, false, false}, false},
        {"swaps wait for the display", {true, offered, true, true}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::sdl::copiesRects(c.offer), c.copies) << c.what;
    }
}

class WindowPresentTest : public testing::Test {
protected:
    // The window's shape at the start.
    virtual void configure(engine::BackendConfig&) {}

    void SetUp() override
    {
        // The copy needs an X window: this program always runs on an X server of its own.
        ASSERT_TRUE(testvideo::startXvfb()) << "no Xvfb";
        engine::runtime::resetEngine();
        backend = std::make_shared<engine::SdlBackend>();
        engine::BackendConfig config;
        config.title = "present test";
        configure(config);
        ASSERT_TRUE(backend->start(config)) << backend->error();
        engine::setBackend(backend);
        engine::runtime::setFrameClock([this] { return clock; });
        window = SDL_GL_GetCurrentWindow();
        ASSERT_NE(window, nullptr);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE);
        display = info.info.x11.display;
        xwindow = info.info.x11.window;
    }

    void TearDown() override
    {
        engine::runtime::resetEngine();
        engine::setBackend(nullptr);
        backend->shutdown();
    }

    void frame()
    {
        clock += 1000.0 / 60;
        engine::runtime::beginFrame();
        backend->pollInput();
        engine::runtime::stepFrame();
        backend->present(engine::displayRoot());
    }

    // Frames until the window is mapped and its first exposure drawn.
    void settle()
    {
        for (int i = 0; i < 20; ++i) {
            frame();
            SDL_Delay(5);
        }
    }

    // What the X server shows in the window: 0xRRGGBB pixels, rows from the top.
    std::vector<unsigned long> shown()
    {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        XSync(display, False);
        XImage* image =
            XGetImage(display, xwindow, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
        std::vector<unsigned long> pixels;
        if (image == nullptr) {
            ADD_FAILURE() << "no window image";
            return pixels;
        }
        width = w;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
            }
        }
        XDestroyImage(image);
        return pixels;
    }

    static std::shared_ptr<engine::Rect> solidRect(float x, float y, float w, float h, engine::Color color)
    {
        auto rect = engine::newRect(&engine::displayRoot(), x, y, w, h);
        rect->fill = engine::Paint::solid(color);
        return rect;
    }

    unsigned long at(const std::vector<unsigned long>& pixels, int x, int y) const
    {
        return pixels.at(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
    }

    // How many pixels the window shows differently once the same frame is drawn and shown whole.
    size_t differsFromWhole(const std::vector<unsigned long>& before)
    {
        backend->forceRedraw();
        backend->present(engine::displayRoot());
        EXPECT_FALSE(backend->lastFrame().partial);
        const std::vector<unsigned long> whole = shown();
        EXPECT_EQ(before.size(), whole.size());
        size_t n = 0;
        for (size_t i = 0; i < before.size() && i < whole.size(); ++i) {
            n += before[i] != whole[i] ? 1 : 0;
        }
        return n;
    }

    std::shared_ptr<engine::SdlBackend> backend;
    SDL_Window* window = nullptr;
    Display* display = nullptr;
    Window xwindow = 0;
    int width = 0;
    double clock = 0;
};

TEST(WindowPresent, XvfbWithSoftwareGlOffersTheRectCopy)
{
    // Where this fails, the other window tests here only see whole swaps.
    ASSERT_TRUE(testvideo::startXvfb()) << "no Xvfb";
    engine::sdl::WindowOptions options;
    options.fullscreen = false;
    options.title = "present choice";
    engine::sdl::GlWindow window(options);
    ASSERT_TRUE(window.ok()) << window.error();
    EXPECT_TRUE(window.showsRects());
}

TEST_F(WindowPresentTest, ChangedRectanglesShowTheSamePictureAsAWholeFrame)
{
    engine::Group& root = engine::displayRoot();
    auto back = solidRect(667, 375, 1334, 750, {0, 0, 1, 1});
    // near the top and the bottom edge, where rows counted the wrong way round show at once
    auto top = solidRect(100, 20, 60, 40, {1, 0, 0, 1});
    auto bottom = solidRect(1200, 720, 80, 40, {0, 1, 0, 1});
    settle();
    std::vector<unsigned long> pixels = shown();
    ASSERT_EQ(at(pixels, 100, 20), 0xff0000u) << "the first frame is shown";
    ASSERT_EQ(at(pixels, 1200, 735), 0x00ff00u);
    std::shared_ptr<engine::Rect> added;

    const struct {
        const char* what;
        std::function<void()> change;
        // a window point and what it shows after the change
        int x, y;
        unsigned long color;
    } changes[] = {
        {"moved near the top", [&] { top->x = 300; }, 100, 20, 0x0000ff},
        {"recoloured near the bottom",
         [&] {
             bottom->fill = engine::Paint::solid({1, 1, 0, 1});
         },
         1200, 735, 0xffff00},
        {"two apart at once",
         [&] {
             top->y = 60;
             bottom->x = 900;
         },
         900, 735, 0xffff00},
        {"added",
         [&] {
             added = engine::newRect(&root, 667, 375, 50, 50);
             added->fill = engine::Paint::solid({1, 1, 1, 1});
         },
         667, 375, 0xffffff},
        {"removed", [&] { added->removeSelf(); }, 667, 375, 0x0000ff},
    };
    for (const auto& c : changes) {
        c.change();
        frame();
        ASSERT_TRUE(backend->lastFrame().drawn) << c.what;
        EXPECT_TRUE(backend->lastFrame().partial) << c.what;
        pixels = shown();
        EXPECT_EQ(at(pixels, c.x, c.y), c.color) << c.what;
        EXPECT_EQ(differsFromWhole(pixels), 0u) << c.what;
        // the frames after draw again only what changes next
        frame();
    }

    // A large change and a resize are shown whole.
    back->fill = engine::Paint::solid({1, 0, 1, 1});
    frame();
    EXPECT_FALSE(backend->lastFrame().partial);
    pixels = shown();
    EXPECT_EQ(at(pixels, 5, 5), 0xff00ffu);
    EXPECT_EQ(at(pixels, 1330, 745), 0xff00ffu);
    EXPECT_EQ(differsFromWhole(pixels), 0u);
    SDL_SetWindowSize(window, 1000, 600);
    for (int i = 0; i < 10; ++i) {
        frame();
        SDL_Delay(5);
    }
    pixels = shown();
    ASSERT_EQ(pixels.size(), 1000u * 600u);
    EXPECT_EQ(differsFromWhole(pixels), 0u);
    EXPECT_EQ(backend->takeGlErrors(), "");
}

// A window opened at another shape than the game's, as a window manager may open it.
class OtherShapeWindowTest : public WindowPresentTest {
protected:
    void configure(engine::BackendConfig& config) override
    {
        config.windowWidth = 900;
        config.windowHeight = 640;
    }
};

TEST_F(OtherShapeWindowTest, ResizedItFillsEachNewShapeAsAWindowStartedAtThatShape)
{
    // larger than any visible area: every window pixel shows it, and black is a bar or a lost frame
    const auto back = solidRect(667, 375, 4000, 4000, {1, 0, 1, 1});
    // the content area's top-left and bottom-right corners
    const auto first = solidRect(10, 10, 20, 20, {1, 0, 0, 1});
    const auto last = solidRect(1324, 740, 20, 20, {0, 1, 0, 1});
    // the grown window stays on the screen, where the server can read it back
    SDL_SetWindowPosition(window, 0, 0);
    settle();
    EXPECT_LT(engine::contentArea().originY, -90) << "a taller shape shows margins above and below the content";

    const struct {
        int w, h;
    } shapes[] = {{1334, 750}, {1100, 700}, {1334, 750}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        // a window's back buffer is made for the shape it had; growing past it must not reach outside it
        SDL_SetWindowSize(window, shape.w, shape.h);
        for (int i = 0; i < 10; ++i) {
            frame();
            SDL_Delay(5);
        }
        std::vector<unsigned long> pixels = shown();
        ASSERT_EQ(pixels.size(), static_cast<size_t>(shape.w) * static_cast<size_t>(shape.h));
        for (const auto& [x, y] :
             {std::pair{0, shape.h / 2}, {shape.w - 1, shape.h / 2}, {shape.w / 2, 0}, {shape.w / 2, shape.h - 1}}) {
            EXPECT_EQ(at(pixels, x, y), 0xff00ffu) << "at " << x << "," << y;
        }
        EXPECT_EQ(differsFromWhole(pixels), 0u);
    }
    // the game's own shape: the content area is the window, corner to corner
    const engine::ContentArea& area = engine::contentArea();
    EXPECT_NEAR(area.originX, 0, 0.01);
    EXPECT_NEAR(area.originY, 0, 0.01);
    EXPECT_NEAR(area.actualWidth, 1334, 0.01);
    EXPECT_NEAR(area.actualHeight, 750, 0.01);
    const std::vector<unsigned long> pixels = shown();
    EXPECT_EQ(at(pixels, 10, 10), 0xff0000u);
    EXPECT_EQ(at(pixels, 1324, 740), 0x00ff00u);
    EXPECT_EQ(backend->takeGlErrors(), "");
}

TEST_F(OtherShapeWindowTest, AGameLaidOutForItsFirstShapeStaysWholeInTheNext)
{
    SDL_SetWindowPosition(window, 0, 0);
    settle();
    engine::keepContentArea();
    const engine::ContentArea laidOut = engine::contentArea();
    ASSERT_LT(laidOut.originY, -90);
    // marks at the laid-out area's top and bottom edges, out of the content area
    const auto back = solidRect(667, 375, 4000, 4000, {1, 0, 1, 1});
    const auto top = solidRect(667, laidOut.originY + 10, 20, 20, {1, 0, 0, 1});
    const auto bottom = solidRect(667, laidOut.originY + laidOut.actualHeight - 10, 20, 20, {0, 1, 0, 1});
    SDL_SetWindowSize(window, 1334, 750);
    for (int i = 0; i < 10; ++i) {
        frame();
        SDL_Delay(5);
    }
    const engine::ContentArea& area = engine::contentArea();
    EXPECT_LE(area.originY, laidOut.originY + 0.01f);
    EXPECT_GE(area.originY + area.actualHeight, laidOut.originY + laidOut.actualHeight - 0.01f);
    EXPECT_LT(area.originX, laidOut.originX) << "the narrower window shows room beside the laid-out area";
    const std::vector<unsigned long> pixels = shown();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(1334 * 750));
    EXPECT_EQ(at(pixels, 667, 7), 0xff0000u) << "the top edge's mark is in the window";
    EXPECT_EQ(at(pixels, 667, 742), 0x00ff00u) << "the bottom edge's mark is in the window";
    engine::keepContentArea(false);
    EXPECT_EQ(backend->takeGlErrors(), "");
}

} // namespace
