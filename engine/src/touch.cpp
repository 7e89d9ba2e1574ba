#include <engine/runtime.hpp>
#include <engine/scene.hpp>
#include <engine/textfield.hpp>
#include <engine/touch.hpp>

#include "internal.hpp"

#include <map>
#include <memory>
#include <vector>

namespace engine {

// marks the objects already heard during one dispatch
struct HitWalker {
    static uint32_t& stamp(DisplayObject& o) { return o.hitStamp_; }
};

namespace {

struct ActiveTouch {
    float xStart = 0, yStart = 0;
    std::weak_ptr<DisplayObject> focus;
    bool hasFocus = false;
    // Began while a scene change faded: nothing hears any of its phases.
    bool held = false;
};

struct TouchState {
    std::map<int, ActiveTouch> touches;
    std::vector<DisplayObject*> hits;
    std::vector<DisplayObjectPtr> order;
    uint32_t stamp = 0;
};

TouchState& ts()
{
    static TouchState s;
    return s;
}

bool deliver(DisplayObject& target, TouchEvent ev)
{
    if (!target.onTouch) {
        return false;
    }
    ev.target = &target;
    bool consumed = false;
    // a copy: the listener may replace itself
    TouchListener fn = target.onTouch;
    runtime::protectedCall("touch listener", [&] { consumed = fn(ev); });
    return consumed;
}

// Objects under the point topmost first, each leaf followed by its ancestors not heard yet.
bool dispatchByHit(const TouchEvent& ev)
{
    TouchState& s = ts();
    detail::collectHits(displayRoot(), ev.x, ev.y, s.hits);
    s.order.clear();
    const uint32_t stamp = ++s.stamp;
    for (DisplayObject* leaf : s.hits) {
        for (DisplayObject* o = leaf; o != nullptr; o = o->parent()) {
            uint32_t& st = HitWalker::stamp(*o);
            if (st == stamp) {
                break;
            }
            st = stamp;
            if (o->onTouch) {
                if (auto p = o->weak_from_this().lock()) {
                    s.order.push_back(std::move(p));
                }
            }
        }
    }
    // listeners may touch the lists, so walk a copy
    std::vector<DisplayObjectPtr> order;
    order.swap(s.order);
    bool consumed = false;
    for (auto& o : order) {
        if (!o->isRemoved() || o.get() == &displayRoot()) {
            if (deliver(*o, ev)) {
                consumed = true;
                break;
            }
        }
    }
    order.clear();
    s.order.swap(order);
    return consumed;
}

} // namespace

namespace input {

void touch(TouchPhase phase, float x, float y, int id)
{
    TouchState& s = ts();
    TouchEvent ev;
    ev.phase = phase;
    ev.x = x;
    ev.y = y;
    ev.id = id;
    // While a scene change fades, a tap would reach the old scene and then the new one: touches are held.
    const bool changing = scenes::isChanging();
    if (phase == TouchPhase::began) {
        ActiveTouch t;
        t.xStart = x;
        t.yStart = y;
        t.held = changing;
        s.touches[id] = t;
        // a tap on a text field gives it the focus, a tap anywhere else takes it away
        DisplayObject* top = changing ? nullptr : hitTest(displayRoot(), x, y);
        if (top != nullptr && top->kind() == ObjectKind::textField) {
            textfield::setFocus(static_cast<TextField*>(top));
        } else if (!changing) {
            textfield::setFocus(nullptr);
        }
    }
    auto it = s.touches.find(id);
    if (it == s.touches.end()) {
        ActiveTouch t;
        t.xStart = x;
        t.yStart = y;
        it = s.touches.emplace(id, t).first;
    }
    ev.xStart = it->second.xStart;
    ev.yStart = it->second.yStart;
    const bool focused = it->second.hasFocus;
    DisplayObjectPtr focus = it->second.focus.lock();
    if (it->second.held || (changing && !focused)) {
        // held: heard by nobody
    } else if (focused) {
        if (focus && !focus->isRemoved()) {
            deliver(*focus, ev);
        }
    } else {
        dispatchByHit(ev);
    }
    if (phase == TouchPhase::ended || phase == TouchPhase::cancelled) {
        s.touches.erase(id);
    }
}

void setFocus(DisplayObject* object, int touchId)
{
    TouchState& s = ts();
    auto it = s.touches.find(touchId);
    if (object == nullptr) {
        if (it != s.touches.end()) {
            it->second.focus.reset();
            it->second.hasFocus = false;
        }
        return;
    }
    if (it == s.touches.end()) {
        it = s.touches.emplace(touchId, ActiveTouch{}).first;
    }
    it->second.focus = object->weak_from_this();
    it->second.hasFocus = true;
}

DisplayObject* focusOf(int touchId)
{
    auto it = ts().touches.find(touchId);
    if (it == ts().touches.end() || !it->second.hasFocus) {
        return nullptr;
    }
    auto p = it->second.focus.lock();
    return p ? p.get() : nullptr;
}

void key(const std::string& keyName, KeyPhase phase)
{
    // a focused field keeps both phases of its editing keys, and the keys of the letters typed into it
    if (TextField* f = textfield::focused()) {
        if (keyName.size() == 1 || keyName == "space") {
            return;
        }
        if (keyName == "enter" || keyName == "return") {
            if (phase == KeyPhase::down) {
                f->submit();
            }
            return;
        }
        if (keyName == "backspace" || keyName == "deleteBack") {
            if (phase == KeyPhase::down) {
                f->backspace();
            }
            return;
        }
    }
    runtime::dispatchKey(KeyEvent{keyName, phase});
}

void text(const std::string& utf8)
{
    if (TextField* f = textfield::focused()) {
        f->type(utf8);
    }
}

void feed(const InputEvent& event)
{
    switch (event.kind) {
    case InputEvent::Kind::touch:
        touch(event.touchPhase, event.x, event.y, static_cast<int>(event.id));
        break;
    case InputEvent::Kind::key:
        key(event.name, event.keyPhase);
        break;
    case InputEvent::Kind::text:
        text(event.name);
        break;
    case InputEvent::Kind::application:
        runtime::dispatchSystemEvent(event.name);
        break;
    case InputEvent::Kind::resize:
    case InputEvent::Kind::expose:
        break;
    }
}

void reset()
{
    detail::resetTouches();
}

} // namespace input

void detail::resetTouches()
{
    TouchState& s = ts();
    s.touches.clear();
    s.hits.clear();
    s.order.clear();
}

} // namespace engine
