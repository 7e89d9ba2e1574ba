/*
 * Drives the engine through a headless backend as a player would. Touches, keys and text go into
 * the backend's queue, and a frame is run at once, so their effects can be checked when the call
 * returns. Lookups walk the display tree from its root and pass over hidden objects. The engine's
 * state is global and both constructor and destructor reset it, so two drivers cannot be used side
 * by side.
 */
#include <engine/registry.hpp>
#include <engine/runtime.hpp>
#include <engine/testing.hpp>
#include <engine/textfield.hpp>

#include <cmath>

namespace engine::testing {

namespace {

// Searches depth first and returns the first match, a parent before its children. A hidden group
// hides everything below it, but alpha is not looked at, so a fully transparent object is still
// found.
DisplayObject* findShown(DisplayObject& o, const std::string& name)
{
    if (!o.isVisible) {
        return nullptr;
    }
    if (o.name == name) {
        return &o;
    }
    // a snapshot shows its group only as a picture
    if (o.isGroup() && o.kind() != ObjectKind::snapshot) {
        for (const auto& c : static_cast<Group&>(o).children()) {
            if (DisplayObject* found = findShown(*c, name)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Unlike findShown, this leaves out objects with zero alpha and does not stop at snapshots.
void collectTexts(const DisplayObject& o, std::vector<std::string>& out)
{
    if (!o.isVisible || o.alpha <= 0) {
        return;
    }
    if (o.kind() == ObjectKind::text) {
        out.push_back(static_cast<const Text&>(o).text());
    } else if (o.kind() == ObjectKind::textField) {
        out.push_back(static_cast<const TextField&>(o).text());
    } else if (o.isGroup()) {
        for (const auto& c : static_cast<const Group&>(o).children()) {
            collectTexts(*c, out);
        }
    }
}

} // namespace

TestDriver::TestDriver() : backend_(makeHeadlessBackend())
{
    runtime::resetEngine();
    setBackend(backend_);
    backend_->start(BackendConfig{});
}

TestDriver::~TestDriver()
{
    // The engine is reset while modules and backend are still in place; they go afterwards.
    runtime::resetEngine();
    // the next test registers the screens it wants itself
    modules::unregisterAll();
    backend_->shutdown();
    setBackend(nullptr);
}

void TestDriver::frames(int n)
{
    for (int i = 0; i < n; ++i) {
        runFrame(*backend_);
    }
}

void TestDriver::advanceMs(double ms)
{
    const double until = runtime::timeMs() + ms;
    // Runs whole frames, so the time may end past the target: from frame 0 without a clock
    // function, 40 ms takes three frames and ends at 50. The small tolerance keeps a rounding
    // error from costing an extra frame.
    while (runtime::timeMs() + 1e-6 < until) {
        runFrame(*backend_);
    }
}

double TestDriver::timeMs() const
{
    return runtime::timeMs();
}

DisplayObject* TestDriver::find(const std::string& name) const
{
    return findShown(displayRoot(), name);
}

bool TestDriver::tap(const std::string& name)
{
    DisplayObject* o = find(name);
    if (o == nullptr) {
        return false;
    }
    const Bounds b = o->contentBounds();
    // Aims at the centre of the bounds. The result tells that the object was found, not that it
    // received the touch.
    tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    return true;
}

void TestDriver::tapAt(float x, float y)
{
    touch(TouchPhase::began, x, y);
    touch(TouchPhase::ended, x, y);
}

void TestDriver::touch(TouchPhase phase, float x, float y, int id)
{
    backend_->queueTouch(phase, x, y, id);
    frames(1);
}

void TestDriver::drag(float x0, float y0, float x1, float y1, int steps)
{
    touch(TouchPhase::began, x0, y0);
    // At least one step, as zero would divide by zero below. Going from 0 to 100 in 4 steps moves
    // to 25, 50, 75 and 100.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        touch(TouchPhase::moved, x0 + (x1 - x0) * f, y0 + (y1 - y0) * f);
    }
    touch(TouchPhase::ended, x1, y1);
}

std::vector<std::string> TestDriver::shownTexts() const
{
    std::vector<std::string> out;
    collectTexts(displayRoot(), out);
    return out;
}

bool TestDriver::isShown(const std::string& piece) const
{
    for (const auto& t : shownTexts()) {
        if (t.find(piece) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool TestDriver::answerAlert(int button)
{
    if (!backend_->native().answerAlert(button)) {
        return false;
    }
    // The callback waits in the backend until a frame polls it.
    frames(1);
    return true;
}

bool TestDriver::typeInto(const std::string& name, const std::string& text, bool submit)
{
    DisplayObject* o = find(name);
    if (o == nullptr || o->kind() != ObjectKind::textField) {
        return false;
    }
    // tap succeeds even when another object takes the touch, hence the separate check of the
    // focus.
    if (!tap(name) || textfield::focused() != o) {
        // covered by something else: give it the focus as the keyboard would
        textfield::setFocus(static_cast<TextField*>(o));
    }
    backend_->queueText(text);
    frames(1);
    if (submit) {
        pressKey("enter");
    }
    return true;
}

void TestDriver::pressKey(const std::string& keyName)
{
    backend_->queueKey(keyName, KeyPhase::down);
    // Both phases are fed in the same frame, down before up.
    backend_->queueKey(keyName, KeyPhase::up);
    frames(1);
}

} // namespace engine::testing
