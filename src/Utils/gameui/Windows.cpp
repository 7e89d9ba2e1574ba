/*
 * Assembles windows from stretched image pieces and animates their appearance. The create
 * functions make a Window and let buildWindow add the frame, the content group, the caption and
 * the close button, in that order. Window::show and hide then run transitions between the placed
 * window and a shrunk, shifted or faded state. Both use shared_from_this, so a window must be
 * owned by a shared_ptr. Closing is left to the onclose handler, which is looked up at press time
 * and can be replaced after building.
 */
#include "Utils/gameui/Windows.hpp"

#include "Utils/gameui/KitSound.hpp"
#include "Utils/uiHelpers.hpp"

#include <cmath>

namespace gameui {

namespace {

constexpr double kShowMs = 300;
constexpr double kFromUpMs = 200;

} // namespace

// The position is the centre of the piece. upsideDown mirrors it vertically, which lets bottom
// edge pieces serve as a top edge.
void addPiece(engine::Group* group, const std::string& name, float w, float h, float cx, float cy, bool upsideDown)
{
    ui::createImageRect({.image = interfaceImage(name),
                         .width = w,
                         .height = h,
                         .group = group,
                         .x = cx,
                         .y = cy,
                         .scale = {1, upsideDown ? -1.0f : 1.0f}});
}

// Pieces are placed around the window's centre, so its edges lie at plus and minus half the size.
// A captioned window of 600 by 400 has an inner width of 520 and a middle 270 high centred at 25,
// reaching from -110, under the 90 high caption band, to 160, above the 40 high bottom edge.
void buildWindow(const WindowPtr& window, const WindowParams& params, bool wide)
{
    // With screenW 960 and originX -40 the width is 1120. Half of it, 560, passes the visible
    // right edge at 520 that the close button is placed by.
    const float w = wide ? static_cast<float>(screenW + std::fabs(4 * originX)) : params.width;
    const float h = params.height;
    const std::string s = params.type == "info" ? "-i" : "";
    // The caption band is 90 high against 40 for a plain top edge, so the middle loses 50 and its
    // centre moves down by half of that.
    const float c = params.caption ? 50.0f : 0.0f;
    // A wide window has no side pieces, so its middle pieces take the whole width.
    const float inner = wide ? w : w - 80;
    const float middle = h - 80 - c;
    Window* g = window.get();
    window->windowWidth = w;
    window->windowHeight = h;
    if (params.caption) {
        if (!wide) {
            addPiece(g, "w-t-l", 40, 90, -w / 2 + 20, -h / 2 + 45);
            addPiece(g, "w-t-r", 40, 90, w / 2 - 20, -h / 2 + 45);
        }
        addPiece(g, "w-t-c", inner, 90, 0, -h / 2 + 45);
    } else {
        if (!wide) {
            addPiece(g, "w-b-l" + s, 40, 40, -w / 2 + 20, -h / 2 + 20, true);
            addPiece(g, "w-b-r" + s, 40, 40, w / 2 - 20, -h / 2 + 20, true);
        }
        addPiece(g, "w-b-c" + s, inner, 40, 0, -h / 2 + 20, true);
    }
    if (!wide) {
        addPiece(g, "w-b-l" + s, 40, 40, -w / 2 + 20, h / 2 - 20);
        addPiece(g, "w-b-r" + s, 40, 40, w / 2 - 20, h / 2 - 20);
        addPiece(g, "w-c-l" + s, 40, middle, -w / 2 + 20, c / 2);
        addPiece(g, "w-c-r" + s, 40, middle, w / 2 - 20, c / 2);
    }
    addPiece(g, "w-b-c" + s, inner, 40, 0, h / 2 - 20);
    addPiece(g, "w-c-c" + s, inner, middle, 0, c / 2);
    window->content = engine::newGroup(g);
    if (params.caption) {
        window->caption = ui::createText({.text = params.caption->text,
                                          .y = -h / 2 + 47,
                                          .size = params.caption->size.value_or(48),
                                          .font = params.caption->font.value_or(pFont.textFont),
                                          .color = params.caption->color.value_or(pColor.wcaption),
                                          .group = g});
        const float shown = window->caption->textObject->width;
        // Leaves at least 25 free on each side. In a window 600 wide a caption of 700 is scaled by
        // 550 / 700, about 0.79, on both axes so the letters keep their proportions.
        if (shown > w - 50) {
            const float k = (w - 50) / shown;
            window->caption->xScale = k;
            window->caption->yScale = k;
        }
    }
    const float closeSize = wide ? 76.8f : 96.0f;
    // The button is a child of the window; a shared pointer in its handler would form a cycle and
    // keep the window alive.
    std::weak_ptr<Window> weak = window;
    // a wide window runs past the visible edges, so its cross stands inside the visible right edge
    const float closeX = wide ? static_cast<float>(screenW / 2 + std::fabs(originX)) - closeSize / 2 - 6 : w / 2 - 6;
    window->closeBtn = createCloseButton(g, closeSize, closeX, -h / 2 + 7, [weak] {
        if (const WindowPtr self = weak.lock(); self && self->onclose) {
            // The handler may replace or clear onclose, or drop the window. The copy keeps the
            // running function alive, and self keeps the window until it returns.
            const auto onclose = self->onclose;
            onclose();
        }
    });
    window->closeBtn->isVisible = params.close;
    window->onclose = params.onclose;
    if (!params.ignoreTouch) {
        window->onTouch = swallowTouch;
    }
    // A wide window ignores params.x and is centred on the screen; only y is taken from the
    // parameters.
    window->x = wide ? static_cast<float>(centerX) : params.x;
    window->y = params.y;
    window->isVisible = !params.hide;
    if (params.group) {
        params.group->insert(window);
    }
}

namespace {

// A time in the options wins over defaultMs. The easing is the caller's choice, so
// options.transition counts only where it is passed in, as popfromPoint does.
engine::TransitionParams timed(const ShowOptions& options, double defaultMs, engine::Easing easing)
{
    engine::TransitionParams t;
    t.time = options.time.value_or(defaultMs);
    t.transition = easing;
    if (options.onComplete) {
        t.onComplete = [done = options.onComplete](engine::DisplayObject&) { done(); };
    }
    return t;
}

// Shrunk into the point (x, y) of the options, the window's own centre by default.
engine::TransitionParams popfromPoint(const ShowOptions& options, const engine::DisplayObject& window)
{
    engine::TransitionParams t = timed(options, kShowMs, options.transition.value_or(engine::Easing::outQuad));
    t.xScale = 0.01f;
    t.yScale = 0.01f;
    t.alpha = 0;
    t.x = options.x.value_or(window.x);
    t.y = options.y.value_or(window.y);
    return t;
}

} // namespace

bool swallowTouch(const engine::TouchEvent&)
{
    return true;
}

// Raises alpha from its current value, 0.1 after createFade, to 1. The fill colour's own alpha
// still limits how dark the result is.
void Fade::show(double time, double delay)
{
    engine::TransitionParams t;
    t.alpha = 1;
    t.time = time;
    t.delay = delay;
    transitionTo(shared_from_this(), t);
}

FadePtr createFade(const FadeParams& params)
{
    auto fade = std::make_shared<Fade>();
    fade->x = static_cast<float>(centerX);
    fade->y = static_cast<float>(centerY);
    fade->width = static_cast<float>(screenW + std::fabs(4 * originX));
    // originY is subtracted, so a negative offset adds height on both sides: screenH 640 and
    // originY -30 give 700.
    fade->height = static_cast<float>(screenH - 2 * originY);
    const engine::Color c = ui::toColor(params.color.value_or(pColor.shadow));
    fade->setFillColor(c.r, c.g, c.b, c.a);
    fade->alpha = 0.1f;
    if (params.group) {
        params.group->insert(fade);
    }
    return fade;
}

// The returned group carries the position, and the frame is its child. ignoreTouch leaves the
// frame without a touch handler.
engine::GroupPtr createFramedTile(engine::Group* parent, float w, float h, float x, float y)
{
    auto tile = engine::newGroup(parent);
    tile->x = x;
    tile->y = y;
    createDefaultWindow(
        {.width = w, .height = h, .group = tile.get(), .type = "info", .close = false, .ignoreTouch = true});
    return tile;
}

WindowPtr createDefaultWindow(const WindowParams& params)
{
    auto window = std::make_shared<Window>();
    buildWindow(window, params, false);
    return window;
}

WindowPtr createScreenWindow(engine::Group* group, float width, float height, const std::string& name,
                             std::function<void()> onclose)
{
    // The fade goes into the group before the window and so lies behind it. It is not part of the
    // window: closeWindow leaves it in the group.
    createFade({group, pColor.fade})->show();
    WindowPtr window = createDefaultWindow({.width = width,
                                            .height = height,
                                            .x = static_cast<float>(centerX),
                                            .y = static_cast<float>(centerY),
                                            .group = group,
                                            .hide = true,
                                            .onclose = std::move(onclose)});
    // The name "Shop" gives "ShopWindow" and "ShopClose".
    window->name = name + "Window";
    window->closeBtn->name = name + "Close";
    return window;
}

WindowPtr createDefaultWideWindow(const WindowParams& params)
{
    auto window = std::make_shared<Window>();
    buildWindow(window, params, true);
    return window;
}

// With transitionFrom the window's present values are the end of the motion, so it must be placed
// before this call. An animate value without a branch just makes the window visible, and
// onComplete is not called.
void Window::show(const ShowOptions& options)
{
    if (options.sound) {
        playInterfaceSound(*options.sound);
    }
    isVisible = true;
    const auto self = shared_from_this();
    if (options.animate == "popup") {
        engine::TransitionParams t = timed(options, kShowMs, engine::Easing::outBack);
        t.xScale = 0.01f;
        t.yScale = 0.01f;
        t.alpha = 0;
        transitionFrom(self, t);
    } else if (options.animate == "popfrom") {
        engine::TransitionParams t = popfromPoint(options, *this);
        transitionFrom(self, t);
    } else if (options.animate == "fade") {
        engine::TransitionParams t = timed(options, kShowMs, engine::Easing::inQuad);
        t.alpha = 0.1f;
        transitionFrom(self, t);
    } else if (options.animate == "fromDown") {
        engine::TransitionParams t = timed(options, kShowMs, engine::Easing::outQuad);
        // Starts one and a quarter heights lower: a window 400 high at y 320 comes up from 820.
        t.y = y + 1.25f * windowHeight;
        transitionFrom(self, t);
    } else if (options.animate == "fromUp") {
        // Unlike the other branches this runs towards alpha 1 from the current alpha, such as the
        // 0 left by hiding with "fromUp". The position does not change.
        engine::TransitionParams t = timed(options, kFromUpMs, engine::Easing::linear);
        t.alpha = 1;
        transitionTo(self, t);
    }
}

// Only "popfrom" ends with isVisible false; "fade" and "fromUp" just bring alpha to 0. Other
// values, "popup" and "fromDown" among them, change nothing and do not call onComplete.
void Window::hide(const ShowOptions& options)
{
    const auto self = shared_from_this();
    if (options.animate == "popfrom") {
        engine::TransitionParams t = popfromPoint(options, *this);
        // Replaces the callback set by timed, so the window is already invisible when the caller's
        // function runs.
        t.onComplete = [done = options.onComplete](engine::DisplayObject& object) {
            object.isVisible = false;
            if (done) {
                done();
            }
        };
        transitionTo(self, t);
    } else if (options.animate == "fade") {
        engine::TransitionParams t = timed(options, kShowMs, engine::Easing::inQuad);
        t.alpha = 0;
        transitionTo(self, t);
    } else if (options.animate == "fromUp") {
        engine::TransitionParams t = timed(options, kFromUpMs, engine::Easing::linear);
        t.alpha = 0;
        transitionTo(self, t);
    }
}

void Window::showClose()
{
    closeBtn->isVisible = true;
    // Content added since the window was built could otherwise cover the button.
    closeBtn->toFront();
}

void Window::hideClose()
{
    closeBtn->isVisible = false;
}

// Does by hand what the button's handler does, after playing the close sound. The answer is true
// even when no handler is set, and the window itself is not removed here.
bool Window::manualOnPressClose()
{
    playInterfaceSound(kCloseSound);
    if (onclose) {
        const auto close = onclose;
        close();
    }
    return true;
}

// Removes the window without calling onclose, so a handler can call it without running itself
// again.
void Window::closeWindow()
{
    removeSelf();
}

} // namespace gameui
