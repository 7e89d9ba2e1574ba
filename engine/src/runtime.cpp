/*
 * Keeps the listeners of every kind in one list, dispatches events to them and runs the steps of a
 * frame. beginFrame moves the clock and pumps HTTP; stepFrame then runs timers, transitions,
 * scenes and the frame listeners, in that order. Removing a listener only marks it inactive, and
 * the list shrinks once no dispatch is running. Callbacks go through protectedCall, so one that
 * throws does not keep the others from their turn.
 */
#include <engine/http.hpp>
#include <engine/log.hpp>
#include <engine/runtime.hpp>
#include <engine/scene.hpp>
#include <engine/timer.hpp>
#include <engine/transition.hpp>

#include "internal.hpp"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace engine::runtime {

namespace {

enum class Kind { enterFrame, key, system, named };

// Only the callback that belongs to kind is set, so a dispatch must check the kind before it calls
// one.
struct Listener {
    ListenerId id = 0;
    Kind kind = Kind::enterFrame;
    std::string name;
    bool active = true;
    bool fallback = false;
    std::function<void(const FrameEvent&)> onFrame;
    std::function<bool(const KeyEvent&)> onKey;
    std::function<void(const std::string&)> onSystem;
    std::function<void(const NamedEvent&)> onNamed;
};

struct State {
    ListenerId nextId = 1;
    std::vector<std::shared_ptr<Listener>> listeners;
    // Dispatches can nest when a listener sends an event itself; above zero, entries must not be
    // erased.
    int dispatchDepth = 0;
    bool needsCompact = false;
};

State& state()
{
    // Never destroyed: objects torn down among the statics at exit still unregister here.
    static State& s = *new State();
    return s;
}

ListenerId add(std::shared_ptr<Listener> l)
{
    State& s = state();
    // Ids are not reused, not even after resetEngine, so an outdated id cannot remove a newer
    // listener.
    l->id = s.nextId++;
    s.listeners.push_back(std::move(l));
    return s.listeners.back()->id;
}

void compact()
{
    State& s = state();
    if (s.dispatchDepth == 0 && s.needsCompact) {
        std::erase_if(s.listeners, [](const auto& l) { return !l->active; });
        s.needsCompact = false;
    }
}

// Calls fn on each active listener of the kind that existed when the dispatch began; stops when fn says so.
template <class F> void each(Kind kind, F&& fn)
{
    State& s = state();
    ++s.dispatchDepth;
    const size_t n = s.listeners.size();
    // Goes by index because a listener may add others, and growing the vector would invalidate
    // iterators. New ones land at or beyond n and wait for the next dispatch.
    for (size_t i = 0; i < n; ++i) {
        // a copy keeps it alive if it is removed while it runs
        std::shared_ptr<Listener> l = s.listeners[i];
        if (l->active && l->kind == kind && fn(*l)) {
            break;
        }
    }
    // Not reached if fn throws, which would leave the depth raised and block compact for good; the
    // callers therefore wrap each callback in protectedCall.
    --s.dispatchDepth;
    compact();
}

} // namespace

ListenerId addEnterFrame(std::function<void(const FrameEvent&)> fn)
{
    auto l = std::make_shared<Listener>();
    l->kind = Kind::enterFrame;
    l->onFrame = std::move(fn);
    return add(std::move(l));
}

ListenerId addKeyListener(std::function<bool(const KeyEvent&)> fn, bool fallback)
{
    auto l = std::make_shared<Listener>();
    l->kind = Kind::key;
    l->fallback = fallback;
    l->onKey = std::move(fn);
    return add(std::move(l));
}

ListenerId addSystemListener(std::function<void(const std::string& type)> fn)
{
    auto l = std::make_shared<Listener>();
    l->kind = Kind::system;
    l->onSystem = std::move(fn);
    return add(std::move(l));
}

// Becomes a named listener that passes on only the info, so both sorts are called in the order
// they were added.
ListenerId addEventListener(const std::string& name, std::function<void(const Record& info)> fn)
{
    return addNamedEventListener(name, [fn = std::move(fn)](const NamedEvent& event) { fn(event.info); });
}

ListenerId addNamedEventListener(const std::string& name, std::function<void(const NamedEvent& event)> fn)
{
    auto l = std::make_shared<Listener>();
    l->kind = Kind::named;
    l->name = name;
    l->onNamed = std::move(fn);
    return add(std::move(l));
}

// Works from inside a running listener too: it gets no further calls, and its entry is erased when
// the outermost dispatch ends. An unknown id changes nothing.
void removeListener(ListenerId id)
{
    State& s = state();
    for (auto& l : s.listeners) {
        if (l->id == id && l->active) {
            l->active = false;
            s.needsCompact = true;
        }
    }
    compact();
}

void dispatchEvent(const std::string& name, const Record& info, std::any data)
{
    const NamedEvent event{name, info, std::move(data)};
    each(Kind::named, [&](Listener& l) {
        if (l.name == name) {
            protectedCall(name.c_str(), [&] { l.onNamed(event); });
        }
        return false;
    });
}

void dispatchSystemEvent(const std::string& type)
{
    each(Kind::system, [&](Listener& l) {
        protectedCall(type.c_str(), [&] { l.onSystem(type); });
        return false;
    });
}

bool dispatchKey(const KeyEvent& event)
{
    bool consumed = false;
    // Two passes over the list: fallback listeners get the key only if no ordinary one consumed
    // it, whatever the order of adding.
    for (const bool fallback : {false, true}) {
        each(Kind::key, [&](Listener& l) {
            if (l.fallback == fallback) {
                // A listener that throws leaves consumed false, so the key goes on to the next
                // one.
                protectedCall("key listener", [&] { consumed = l.onKey(event); });
            }
            return consumed;
        });
        if (consumed) {
            break;
        }
    }
    return consumed;
}

void beginFrame()
{
    detail::advanceFrameClock();
    http::pump();
}

void stepFrame()
{
    // Read once, so all the steps of this frame work with the same time.
    const double now = timeMs();
    timer::runDue(now);
    transition::step(now);
    scenes::step(now);
    const FrameEvent ev{now, frameCount()};
    each(Kind::enterFrame, [&](Listener& l) {
        protectedCall("enterFrame", [&] { l.onFrame(ev); });
        return false;
    });
}

void resetEngine()
{
    detail::resetScenes();
    transition::cancelAll();
    timer::cancelAll();
    detail::resetTouches();
    detail::resetTextFields();
    State& s = state();
    for (auto& l : s.listeners) {
        // Marked rather than cleared, since the reset may be called from a listener while a
        // dispatch is still indexing the list; compact then erases them when that dispatch ends.
        l->active = false;
    }
    s.needsCompact = true;
    compact();
    detail::resetFrameClock();
    displayRoot().removeAll();
}

} // namespace engine::runtime
