/*
 * Covers the strips between the visible area and the laid-out one with black rectangles that
 * swallow touches. installLayoutBars records the present origins and starts a frame listener. On
 * each frame follow() rebuilds the bars if an origin has changed, then keeps their group last in
 * the display root, or off the display when it is empty. The state has one owner, the pointer in
 * bars(), and the listener holds it weakly.
 */
#include "app/LayoutBars.hpp"

#include "Utils/Constants.hpp"

#include <engine/runtime.hpp>

#include <memory>

namespace {

struct Bars {
    // Made without a parent; follow() puts it on display once it contains a bar.
    engine::GroupPtr group = engine::newGroup();
    engine::ListenerId listener = 0;
    // the visible area and layout the bars were made for
    float originX = 0, originY = 0;
    double laidX = 0, laidY = 0;
};

std::shared_ptr<Bars>& bars()
{
    static std::shared_ptr<Bars> shown;
    return shown;
}

void addBar(engine::Group& group, float xMin, float yMin, float xMax, float yMax)
{
    // A side where nothing extra is visible gives an empty or reversed span, and no bar is made
    // for it.
    if (xMax <= xMin || yMax <= yMin) {
        return;
    }
    auto bar = engine::newRect(&group, (xMin + xMax) / 2, (yMin + yMax) / 2, xMax - xMin, yMax - yMin);
    bar->setFillColor(0, 0, 0, 1);
    bar->name = "layoutBar";
    bar->onTouch = [](const engine::TouchEvent&) { return true; };
}

void follow(Bars& state)
{
    const engine::ContentArea& area = engine::contentArea();
    // The plain originX and originY belong to the layout, those of area to the window. If both
    // widths are 1000, the layout origin is 0 and area.originX drops from 0 to -100, the left bar
    // covers -100 to 0 and the right one 1000 to 1100.
    if (area.originX != state.originX || area.originY != state.originY || originX != state.laidX ||
        originY != state.laidY) {
        state.originX = area.originX;
        state.originY = area.originY;
        state.laidX = originX;
        state.laidY = originY;
        state.group->removeAll();
        // the visible area and the laid-out one, both centred on the content
        const float visLeft = area.originX, visTop = area.originY;
        const float visRight = area.width - area.originX, visBottom = area.height - area.originY;
        const auto laidLeft = static_cast<float>(originX), laidTop = static_cast<float>(originY);
        const auto laidRight = static_cast<float>(screenW - originX);
        const auto laidBottom = static_cast<float>(screenH - originY);
        // The side bars take the full visible height and the other two only the width between
        // them, so the corners are covered once.
        addBar(*state.group, visLeft, visTop, laidLeft, visBottom);
        addBar(*state.group, laidRight, visTop, visRight, visBottom);
        addBar(*state.group, laidLeft, visTop, laidRight, laidTop);
        addBar(*state.group, laidLeft, laidBottom, laidRight, visBottom);
    }
    engine::Group& root = engine::displayRoot();
    // Taking the empty group off the display is also what makes layoutBars() return null.
    if (state.group->numChildren() == 0) {
        if (state.group->parent() != nullptr) {
            state.group->removeSelf();
        }
        return;
    }
    // over every scene, panel and pop-up inserted since
    if (state.group->parent() != &root) {
        root.insert(state.group);
    } else if (root.numChildren() == 0 || root.child(root.numChildren() - 1) != state.group) {
        // Reached only when something else has become the last child, so frames in which the bars
        // are already on top change nothing.
        state.group->toFront();
    }
}

} // namespace

void installLayoutBars()
{
    removeLayoutBars();
    auto state = std::make_shared<Bars>();
    // With the present values recorded, follow() builds nothing until one of them changes.
    state->originX = engine::contentArea().originX;
    state->originY = engine::contentArea().originY;
    state->laidX = originX;
    state->laidY = originY;
    std::weak_ptr<Bars> weak = state;
    state->listener = engine::runtime::addEnterFrame([weak](const engine::FrameEvent&) {
        if (const auto shown = weak.lock()) {
            follow(*shown);
        }
    });
    bars() = std::move(state);
}

void removeLayoutBars()
{
    // Moving the pointer out keeps the group alive until it is off the display. With nothing
    // installed the pointer is null, so installLayoutBars can call this unconditionally.
    if (const std::shared_ptr<Bars> state = std::move(bars())) {
        engine::runtime::removeListener(state->listener);
        state->group->removeSelf();
    }
    bars().reset();
}

engine::GroupPtr layoutBars()
{
    const std::shared_ptr<Bars>& state = bars();
    return state && state->group->parent() != nullptr ? state->group : nullptr;
}
