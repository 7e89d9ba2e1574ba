/*
 * Checks the arithmetic that fits a 1334x750 content area into a window, and the translation of
 * SDL events into engine input that builds on it. Letterbox::fit yields a scale, an origin and a
 * viewport, and windowToContent turns window points into content units. SdlInput is given such a
 * fit and takes one event per translate call, answering with an input event or nothing. It
 * remembers a held mouse button and whether the application is suspended or has exited, so the
 * order of events inside a test matters.
 */
#include "../../../../engine/src/sdl/Letterbox.hpp"
#include "../../../../engine/src/sdl/SdlInput.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

using engine::KeyPhase;
using engine::TouchPhase;
using engine::sdl::InputEvent;
using engine::sdl::Letterbox;
using engine::sdl::SdlInput;

namespace {

// The window is in points and the drawable in pixels. The scale counts pixels per content unit,
// the origin is the content position of the window's top-left corner, and the viewport is in
// pixels.
struct FitCase {
    int windowW, windowH, pixelW, pixelH;
    float scale, originX, originY;
    int viewportX, viewportY, viewportW, viewportH;
};

TEST(Letterbox, FitsTheContentAreaCentredWithMargins)
{
    // For 800x600 the lesser of 800/1334 and 600/750 wins, about 0.5997. The window then shows 600
    // / 0.5997 = 1000.5 units of height, 250.5 more than the content, and half of that puts the
    // origin at -125.25. The viewport height 449.8 is rounded to 450, leaving 75 pixels at each
    // end.
    const std::vector<FitCase> cases = {
        {1334, 750, 1334, 750, 1.0f, 0.0f, 0.0f, 0, 0, 1334, 750},
        // wider than the content: margins left and right
        {2000, 750, 2000, 750, 1.0f, -333.0f, 0.0f, 333, 0, 1334, 750},
        // 4:3: margins above and below
        {800, 600, 800, 600, 800.0f / 1334.0f, 0.0f, -125.25f, 0, 75, 800, 450},
        // a high-density screen: the drawable has twice the window's points
        {667, 375, 1334, 750, 1.0f, 0.0f, 0.0f, 0, 0, 1334, 750},
        {2668, 1500, 2668, 1500, 2.0f, 0.0f, 0.0f, 0, 0, 2668, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowW << "x" << c.windowH << " px " << c.pixelW << "x" << c.pixelH);
        const Letterbox box = Letterbox::fit(c.windowW, c.windowH, c.pixelW, c.pixelH);
        EXPECT_NEAR(box.scale, c.scale, 1e-4);
        EXPECT_NEAR(box.originX, c.originX, 0.01);
        EXPECT_NEAR(box.originY, c.originY, 0.01);
        EXPECT_EQ(box.viewportX, c.viewportX);
        EXPECT_EQ(box.viewportY, c.viewportY);
        EXPECT_EQ(box.viewportW, c.viewportW);
        EXPECT_EQ(box.viewportH, c.viewportH);
        // the window's centre is the content's centre, its top-left corner the origin
        float cx = 0, cy = 0;
        // The arguments are points, not pixels: on the 667x375 window with the doubled drawable,
        // 333.5 must already give 667.
        box.windowToContent(c.windowW / 2.0f, c.windowH / 2.0f, cx, cy);
        EXPECT_NEAR(cx, 667.0f, 0.01);
        EXPECT_NEAR(cy, 375.0f, 0.01);
        box.windowToContent(0, 0, cx, cy);
        EXPECT_NEAR(cx, box.originX, 0.01);
        EXPECT_NEAR(cy, box.originY, 0.01);
    }
}

TEST(Letterbox, AnAreaLaidOutForAnotherShapeShowsWholeAndCentred)
{
    // laid out for the game's own shape, or for the window as it is, the fit is the plain one
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1334, 750}, {800, 600}, {2000, 750}}) {
        const Letterbox plain = Letterbox::fit(w, h, w, h);
        // For 800x600 the area handed back is 1334 by 1000.5 units from y = -125.25. It has the
        // window's own shape, so no second margin may appear.
        const Letterbox same =
            Letterbox::fit(w, h, w, h, {plain.originX, plain.originY, plain.visibleW, plain.visibleH});
        EXPECT_NEAR(same.scale, plain.scale, 1e-5) << w << "x" << h;
        EXPECT_NEAR(same.originX, plain.originX, 0.01) << w << "x" << h;
        EXPECT_NEAR(same.originY, plain.originY, 0.01) << w << "x" << h;
        EXPECT_EQ(same.viewportX, plain.viewportX) << w << "x" << h;
        EXPECT_EQ(same.viewportY, plain.viewportY) << w << "x" << h;
    }
    struct Case {
        Letterbox::Area laidOut;
        int w, h;
    };
    // The first row takes the lesser of 1334/1334 and 750/1000, a scale of 0.75. The window then
    // shows 1778.7 units across, and the spare 444.7 is split evenly, so originX is about -222.3.
    // The second row gives 0.5 and a visible square of 2000 units.
    const Case cases[] = {
        // laid out on a 4:3 screen, then shown in a window of the game's shape: bars left and right
        {{0, -125, 1334, 1000}, 1334, 750},
        // laid out wide, then shown in a square window: bars above and below
        {{-333, 0, 2000, 750}, 1000, 1000},
        // laid out for the game's shape, then shown taller
        {{0, 0, 1334, 750}, 900, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const Letterbox box = Letterbox::fit(c.w, c.h, c.w, c.h, c.laidOut);
        // every corner of the laid-out area is inside the window
        EXPECT_LE(box.originX, c.laidOut.x + 0.01f);
        EXPECT_LE(box.originY, c.laidOut.y + 0.01f);
        EXPECT_GE(box.originX + box.visibleW, c.laidOut.x + c.laidOut.w - 0.01f);
        EXPECT_GE(box.originY + box.visibleH, c.laidOut.y + c.laidOut.h - 0.01f);
        // and it fills the window one way
        EXPECT_TRUE(std::abs(box.visibleW - c.laidOut.w) < 0.01f || std::abs(box.visibleH - c.laidOut.h) < 0.01f);
        float cx = 0, cy = 0;
        box.windowToContent(c.w / 2.0f, c.h / 2.0f, cx, cy);
        EXPECT_NEAR(cx, c.laidOut.x + c.laidOut.w / 2, 0.01);
        EXPECT_NEAR(cy, c.laidOut.y + c.laidOut.h / 2, 0.01);
        // the content area lies in the viewport where the window shows it
        float vx = 0, vy = 0;
        box.windowToContent(static_cast<float>(box.viewportX), static_cast<float>(box.viewportY), vx, vy);
        // The viewport corner is a whole number of pixels and one pixel spans 1 / scale units. In
        // the first row the exact x is 166.75, which no whole pixel matches.
        EXPECT_NEAR(vx, 0, 1.0 / box.scale);
        EXPECT_NEAR(vy, 0, 1.0 / box.scale);
    }
}

TEST(Letterbox, DegenerateWindowSizesStayFinite)
{
    // With a size of zero or below, a plain division would give infinity, NaN or a negative scale,
    // and the mapping would pass that on to touch positions.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 500}, {-5, 10}}) {
        const Letterbox box = Letterbox::fit(w, h, w, h);
        EXPECT_GT(box.scale, 0.0f);
        float cx = -1, cy = -1;
        box.windowToContent(0, 0, cx, cy);
        EXPECT_TRUE(std::isfinite(cx) && std::isfinite(cy));
    }
}

// Positions are window points. SDL_TOUCH_MOUSEID in `which` marks the mouse events SDL makes out
// of touches.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT)
{
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window, so translating them needs the window size
// as well as the fit: 0.125 of 600 is window y 75.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event windowEvent(Uint8 what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// A 4:3 window of 800x600 points: content y = -125.25 + windowY * 1334 / 800
SdlInput inputFor800x600()
{
    SdlInput input;
    input.setLetterbox(Letterbox::fit(800, 600, 800, 600), 800, 600);
    return input;
}

TEST(SdlInput, MouseIsOneTouchInContentCoordinatesWhileTheButtonIsHeld)
{
    SdlInput input = inputFor800x600();
    EXPECT_FALSE(input.translate(mouseMotion(10, 10))) << "moving without a press is no touch";
    EXPECT_FALSE(input.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT)));

    // x is 400 * 1334 / 800 = 667. y is -125.25 + 75 * 1.6675 = -0.19, not quite 0 because the
    // viewport edge is rounded to a whole pixel, hence the wider tolerance below.
    auto began = input.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 400, 75));
    ASSERT_TRUE(began);
    EXPECT_EQ(began->kind, InputEvent::Kind::touch);
    EXPECT_EQ(began->touchPhase, TouchPhase::began);
    EXPECT_EQ(began->id, 0);
    EXPECT_NEAR(began->x, 667.0f, 0.01);
    EXPECT_NEAR(began->y, 0.0f, 0.25) << "the top edge of the content area, below the margin";

    auto moved = input.translate(mouseMotion(0, 0));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->touchPhase, TouchPhase::moved);
    EXPECT_NEAR(moved->x, 0.0f, 0.01);
    EXPECT_NEAR(moved->y, -125.25f, 0.01) << "points in the margin map outside the content area";

    auto ended = input.translate(mouseButton(SDL_MOUSEBUTTONUP, 800, 600));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->touchPhase, TouchPhase::ended);
    EXPECT_NEAR(ended->x, 1334.0f, 0.01);
    // The first release cleared the held state, so there is no touch left to end and motion is
    // ignored again.
    EXPECT_FALSE(input.translate(mouseButton(SDL_MOUSEBUTTONUP, 800, 600))) << "no second release";
    EXPECT_FALSE(input.translate(mouseMotion(5, 5)));
}

TEST(SdlInput, FingersAreTouchesAndTheirMouseCopiesAreDropped)
{
    SdlInput input = inputFor800x600();
    auto began = input.translate(finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f));
    ASSERT_TRUE(began);
    EXPECT_EQ(began->touchPhase, TouchPhase::began);
    // Finger ids are shifted by one to keep 0 for the mouse: 0 becomes 1 and 7 becomes 8.
    EXPECT_EQ(began->id, 1) << "finger 0 must not share the mouse's id";
    EXPECT_NEAR(began->x, 667.0f, 0.01);
    EXPECT_NEAR(began->y, 375.0f, 0.01);
    // Finger 7 never went down here. Its motion is still passed on, without the check for a press
    // that the mouse has.
    auto second = input.translate(finger(SDL_FINGERMOTION, 7, 0.0f, 0.125f));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->touchPhase, TouchPhase::moved);
    EXPECT_EQ(second->id, 8);
    EXPECT_NEAR(second->y, 0.0f, 0.25);
    EXPECT_EQ(input.translate(finger(SDL_FINGERUP, 0, 0.5f, 0.5f))->touchPhase, TouchPhase::ended);

    // Passing these on would report one tap twice, once under the finger's id and once as the
    // mouse's touch 0.
    EXPECT_FALSE(input.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 400, 300, SDL_TOUCH_MOUSEID)));
    EXPECT_FALSE(input.translate(mouseMotion(400, 300, SDL_TOUCH_MOUSEID)));
}

TEST(SdlInput, HeldMouseIsCancelledWhenTheWindowLosesFocus)
{
    SdlInput input = inputFor800x600();
    input.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 400, 300));
    // The release may go to another window once focus is lost, and without a cancel the touch
    // would stay held.
    auto cancelled = input.translate(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->touchPhase, TouchPhase::cancelled);
    // A window event carries no position, so the x comes from the remembered press at 400.
    EXPECT_NEAR(cancelled->x, 667.0f, 0.01);
    EXPECT_FALSE(input.translate(mouseButton(SDL_MOUSEBUTTONUP, 400, 300)));
    EXPECT_FALSE(input.translate(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)));
}

TEST(SdlInput, KeysHaveTheEngineNamesAndRepeatsAreDropped)
{
    SdlInput input;
    const std::vector<std::pair<SDL_Keycode, std::string>> names = {
        {SDLK_ESCAPE, "escape"}, {SDLK_F11, "f11"},   {SDLK_AC_BACK, "back"},        {SDLK_RETURN, "enter"},
        {SDLK_a, "a"},           {SDLK_LEFT, "left"}, {SDLK_BACKSPACE, "backspace"}, {SDLK_SPACE, "space"},
    };
    for (const auto& [sym, name] : names) {
        // A release is translated even though no press came before it, and keys need no letterbox.
        auto up = input.translate(key(SDL_KEYUP, sym));
        ASSERT_TRUE(up) << name;
        EXPECT_EQ(up->kind, InputEvent::Kind::key);
        EXPECT_EQ(up->keyPhase, KeyPhase::up);
        EXPECT_EQ(up->name, name);
    }
    EXPECT_EQ(input.translate(key(SDL_KEYDOWN, SDLK_F11))->keyPhase, KeyPhase::down);
    EXPECT_FALSE(input.translate(key(SDL_KEYDOWN, SDLK_F11, 1)));
    EXPECT_TRUE(input.translate(key(SDL_KEYDOWN, SDLK_BACKSPACE, 1))) << "held backspace keeps deleting";
}

TEST(SdlInput, WindowEventsBecomeTheApplicationEventsOnce)
{
    SdlInput input;
    // Reduces a result to one word, with "-" for no event at all.
    auto named = [&](SDL_Event e) -> std::string {
        auto out = input.translate(e);
        if (!out) {
            return "-";
        }
        return out->kind == InputEvent::Kind::application ? out->name
               : out->kind == InputEvent::Kind::expose    ? "expose"
                                                          : "other";
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Minimised and hidden share one suspended state. The first of them to arrive suspends and the
    // next is swallowed; restored or shown resumes when suspended, and otherwise gives an expose.
    EXPECT_EQ(named(windowEvent(SDL_WINDOWEVENT_RESTORED)), "expose") << "a restore without a suspend";
    EXPECT_EQ(named(windowEvent(SDL_WINDOWEVENT_MINIMIZED)), "applicationSuspend");
    EXPECT_EQ(named(windowEvent(SDL_WINDOWEVENT_HIDDEN)), "-") << "already suspended";
    EXPECT_EQ(named(windowEvent(SDL_WINDOWEVENT_RESTORED)), "applicationResume");
    EXPECT_EQ(named(windowEvent(SDL_WINDOWEVENT_SHOWN)), "expose");
    EXPECT_EQ(named(windowEvent(SDL_WINDOWEVENT_HIDDEN)), "applicationSuspend");
    EXPECT_EQ(named(windowEvent(SDL_WINDOWEVENT_SHOWN)), "applicationResume");
    EXPECT_EQ(named(quit), "applicationExit");
    EXPECT_EQ(named(quit), "-");
}

TEST(SdlInput, TypedTextPassesThroughAsUtf8)
{
    SdlInput input;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The copy is bounded by the event's fixed array and terminated; the multi-byte characters
    // must come back byte for byte.
    SDL_strlcpy(e.text.text, "Ж\xc3\xbc", sizeof e.text.text);
    auto text = input.translate(e);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->kind, InputEvent::Kind::text);
    EXPECT_EQ(text->name, "Ж\xc3\xbc");
}

} // namespace
