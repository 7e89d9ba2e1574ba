/*
 * Builds buttons from up to three pictures and a caption, and turns touches on them into presses.
 * buildButton passes the parameters through the installed filter, creates the parts and routes
 * touch events to touch() through a weak pointer. touch() follows one gesture from began to its
 * end: focused_ marks a gesture this button owns, and locked_ swallows touches for a short while
 * after onpress has been called. showResting and showPressed switch between the two looks, the
 * resting one depending on checked_.
 */
#include "Utils/ui.hpp"
#include "Utils/uiHelpers.hpp"

#include <engine/touch.hpp>

#include <cmath>

namespace ui {

namespace {

// A drag longer than this along either axis hands the touch to an enclosing scrolling list.
constexpr float kDragSlop = 10;
constexpr double kPressLockMs = 300;

// A function-local static is constructed on first use, so the filter can be set even during static
// initialisation. It starts empty, which is why buildButton tests it before calling.
ButtonParamsFilter& paramsFilter()
{
    static ButtonParamsFilter filter;
    return filter;
}

engine::DisplayObjectPtr buildImage(engine::Group* group, const ImageBuilder& builder, const std::string& path,
                                    float width, float height)
{
    // A builder may already have put its picture into the group, so it is inserted only when its
    // parent is something else. A null picture is passed on, and showResting and showPressed check
    // for it.
    if (builder) {
        engine::DisplayObjectPtr image = builder({group, width, height});
        if (image && image->parent() != group) {
            group->insert(image);
        }
        return image;
    }
    return createImageRect({.image = path, .width = width, .height = height, .group = group});
}

} // namespace

void setButtonParamsFilter(ButtonParamsFilter filter)
{
    paramsFilter() = std::move(filter);
}

ButtonPtr createButton(ButtonParams params)
{
    auto button = std::make_shared<Button>();
    buildButton(button, std::move(params));
    return button;
}

void buildButton(const ButtonPtr& button, ButtonParams params)
{
    if (paramsFilter()) {
        paramsFilter()(params);
    }
    Button& b = *button;
    // Missing builders fall back to the default one, and missing paths below to image_default, so
    // a button given one picture uses it in each state. A builder wins over a path: with
    // createDefaultImage set and no createOverImage, image_over is not looked at.
    const ImageBuilder overBuilder = params.createOverImage ? params.createOverImage : params.createDefaultImage;
    const ImageBuilder checkedBuilder =
        params.createCheckedImage ? params.createCheckedImage : params.createDefaultImage;
    b.images.normal = buildImage(&b, params.createDefaultImage, params.image_default, params.width, params.height);
    b.images.checked = buildImage(&b, checkedBuilder, params.image_checked.value_or(params.image_default), params.width,
                                  params.height);
    b.images.over =
        buildImage(&b, overBuilder, params.image_over.value_or(params.image_default), params.width, params.height);
    b.drawContent = engine::newGroup(&b);
    TextParams caption = params.caption;
    // The caption sits in drawContent instead of directly in the button, so showPressed can shift
    // the group while the caption keeps its own offset.
    caption.group = b.drawContent.get();
    caption.x = params.offset.x;
    caption.y = params.offset.y;
    b.caption = createText(caption);

    b.anchorChildren = true;
    b.anchorX = params.align.x;
    b.anchorY = params.align.y;
    b.x = params.x;
    b.y = params.y;
    // Set directly because enabled() reads disabled_alpha from the member params, which are only
    // filled two lines further down.
    b.enabled_ = params.enabled;
    b.alpha = params.enabled ? 1.0f : params.disabled_alpha;
    b.params = std::move(params);
    b.showResting();
    // The handler is stored in the button itself, so a shared pointer captured here would keep the
    // button alive for good.
    std::weak_ptr<Button> weak = button;
    b.onTouch = [weak](const engine::TouchEvent& event) {
        const ButtonPtr self = weak.lock();
        return self ? self->touch(event) : false;
    };
    // Read from b.params, as the local params have been moved from by now.
    if (b.params.group) {
        b.params.group->insert(button);
    }
}

void Button::enabled(bool flag)
{
    enabled_ = flag;
    alpha = flag ? 1.0f : params.disabled_alpha;
}

void Button::checked(bool flag)
{
    checked_ = flag;
    showResting();
}

bool Button::setText(const std::optional<std::string>& text)
{
    // A refused text leaves the caption where it is; an accepted one has the offset applied again.
    if (!caption->setText(text)) {
        return false;
    }
    caption->x = params.offset.x;
    caption->y = params.offset.y;
    return true;
}

void Button::setTextColor(const PaletteColor& color)
{
    caption->setTextColor(color);
}

std::string Button::getText() const
{
    return caption->getText();
}

// Passes null where a touch passes the button, so an onpress handler used this way must accept
// null. The checked state, the lock and onended are not involved.
void Button::manuallyPress()
{
    if (params.onpress) {
        params.onpress(nullptr);
    }
}

// Undoes whatever showPressed changes: visibility, scale and the shift of drawContent. Picture
// pointers may be null, but drawContent must exist, so buildButton calls this only after creating
// it.
void Button::showResting()
{
    if (images.over) {
        images.over->isVisible = false;
    }
    if (images.normal) {
        images.normal->isVisible = !checked_;
    }
    if (images.checked) {
        images.checked->isVisible = checked_;
    }
    xScale = 1;
    yScale = 1;
    drawContent->x = 0;
    drawContent->y = 0;
}

void Button::showPressed(bool pressed)
{
    if (!pressed) {
        showResting();
        return;
    }
    for (const engine::DisplayObjectPtr& image : {images.normal, images.checked}) {
        if (image) {
            image->isVisible = false;
        }
    }
    if (images.over) {
        images.over->isVisible = true;
    }
    xScale = params.over_scale.width;
    yScale = params.over_scale.height;
    drawContent->x = params.over_pos.x;
    drawContent->y = params.over_pos.y;
}

bool Button::inside(const engine::TouchEvent& event) const
{
    return contentBounds().contains(event.x, event.y);
}

bool Button::touch(const engine::TouchEvent& event)
{
    // Returning false leaves the touch to whatever lies beneath, while a locked button returns
    // true and swallows it.
    if (!enabled_ || ignore_) {
        return false;
    }
    if (locked_) {
        return true;
    }
    // onpress may close the screen that holds the button
    const auto keep = shared_from_this();
    if (event.phase == engine::TouchPhase::began) {
        showPressed(true);
        // Focus keeps the later phases of this touch coming here even when the finger leaves the
        // button.
        engine::input::setFocus(this, event.id);
        focused_ = true;
        return true;
    }
    // The touch began elsewhere or was handed to a list, so it is swallowed without any reaction.
    if (!focused_) {
        return true;
    }
    if (event.phase == engine::TouchPhase::moved) {
        // The comparison is strict: from xStart 100, x 110 is still a press and 111 is a drag.
        // Without an ancestor to take over, even a long drag stays with the button and only
        // switches its look as the finger goes in and out.
        const bool dragged =
            std::fabs(event.x - event.xStart) > kDragSlop || std::fabs(event.y - event.yStart) > kDragSlop;
        engine::Group* taker = dragged ? findTakeOverAncestor(5) : nullptr;
        if (taker) {
            // Given up before takeOver runs, so later events of this gesture that still arrive
            // here do nothing.
            focused_ = false;
            showResting();
            taker->takeOver(event);
            return true;
        }
        showPressed(inside(event));
        return true;
    }
    // ended or cancelled
    const bool pressed = event.phase == engine::TouchPhase::ended && inside(event);
    showResting();
    if (pressed) {
        // Flipped before the callbacks, so they read the new state; the pictures follow at the
        // showResting after them.
        checked_ = !checked_;
        if (params.onpress) {
            // The lock and its timer are set up before onpress runs, so the release does not
            // depend on what the callback does. The timer holds the button weakly and may outlive
            // it.
            locked_ = true;
            std::weak_ptr<Button> weak = std::static_pointer_cast<Button>(keep);
            performWithDelay(kPressLockMs, [weak](const engine::TimerEvent&) {
                if (const ButtonPtr self = weak.lock()) {
                    self->locked_ = false;
                }
            });
            // copies: a callback may replace the button's params
            const auto onpress = params.onpress;
            onpress(this);
        }
        if (params.onended) {
            const auto onended = params.onended;
            onended(*this);
        }
    }
    showResting();
    // A callback may have given the focus to another object, which must then keep it.
    if (engine::input::focusOf(event.id) == this) {
        engine::input::setFocus(nullptr, event.id);
    }
    focused_ = false;
    return true;
}

} // namespace ui
