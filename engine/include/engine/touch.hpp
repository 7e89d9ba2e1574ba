#pragma once
// Touch and key input as the backends feed it: touches are dispatched through the display tree, keys to the
// key listeners of the runtime.

#include <engine/display.hpp>

#include <cstdint>
#include <string>

namespace engine {

enum class KeyPhase { down, up };

struct KeyEvent {
    // "escape", "f11", "back", "enter", "backspace", "a", ...
    std::string keyName;
    KeyPhase phase = KeyPhase::down;
};

// One input event as a backend hands it over, the same for every backend.
struct InputEvent {
    // resize and expose are a window's own and stay in its backend.
    enum class Kind { touch, key, text, application, resize, expose };
    Kind kind = Kind::touch;
    TouchPhase touchPhase = TouchPhase::began;
    KeyPhase keyPhase = KeyPhase::down;
    // touch: 0 for the mouse, fingers from 1
    int64_t id = 0;
    // touch: content coordinates
    float x = 0.0f;
    float y = 0.0f;
    // key: the key name; text: the typed UTF-8; application: "applicationSuspend", "applicationResume", ...
    std::string name;
};

namespace input {

// A touch in content coordinates. Began hit-tests the tree (topmost first; a group's listener hears the
// touches of its children after them); later phases go to the focused object when the touch has one, else
// they are hit-tested again.
void touch(TouchPhase phase, float x, float y, int id = 0);
// Keeps every later phase of the touch on `object` (nullptr releases it).
void setFocus(DisplayObject* object, int touchId = 0);
DisplayObject* focusOf(int touchId = 0);
// Key events go to the focused text field first, then to the key listeners (runtime.hpp).
void key(const std::string& keyName, KeyPhase phase);
// Text typed while a text field has focus.
void text(const std::string& utf8);
// A touch, key, text or application event (the last to the application listeners of the runtime).
void feed(const InputEvent& event);
// Forgets touches and focus (engine reset).
void reset();

} // namespace input

} // namespace engine
