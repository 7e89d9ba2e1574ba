#pragma once
// The frame loop's runtime: the per-frame event, key listeners, application events and app-wide named events,
// over the frame clock (frame_clock.hpp). Listeners run protected: an exception is printed once to the console
// and dropped.

#include <engine/frame_clock.hpp>
#include <engine/record.hpp>
#include <engine/touch.hpp>

#include <any>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

struct FrameEvent {
    // ms since start
    double time = 0;
    uint64_t frame = 0;
};

using ListenerId = uint64_t;

namespace runtime {

ListenerId addEnterFrame(std::function<void(const FrameEvent&)> fn);
// Answers true to consume the key (later listeners do not hear it). Listeners hear keys in the order they were
// added; a fallback one (the desktop's window keys) only after every other, whenever it was added.
ListenerId addKeyListener(std::function<bool(const KeyEvent&)> fn, bool fallback = false);
// "applicationStart", "applicationSuspend", "applicationResume", "applicationExit"
ListenerId addSystemListener(std::function<void(const std::string& type)> fn);
// An app-wide named event: its info record and, like a scene event, the game's own typed value as the sender
// gave it (a display group, resources): std::any_cast<T>(&event.data).
struct NamedEvent {
    std::string name;
    Record info;
    std::any data;
};

// App-wide named events carrying an info record.
ListenerId addEventListener(const std::string& name, std::function<void(const Record& info)> fn);
// The same, hearing the whole event with its typed value.
ListenerId addNamedEventListener(const std::string& name, std::function<void(const NamedEvent& event)> fn);
// Removing inside a dispatch is safe; unknown ids do nothing.
void removeListener(ListenerId id);

void dispatchEvent(const std::string& name, const Record& info, std::any data = {});
void dispatchSystemEvent(const std::string& type);
// True when some listener consumed the key.
bool dispatchKey(const KeyEvent& event);

// Starts a frame: advances the frame count (and so the clock) and hands out the http answers.
void beginFrame();
// The rest of the frame after the input: timers, transitions, the per-frame event.
void stepFrame();

// Forgets every listener, timer, transition, touch, scene and the display tree; the frame count restarts.
void resetEngine();

} // namespace runtime

} // namespace engine
