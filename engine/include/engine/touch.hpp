#pragma once
// Touch and key input as the backends feed it: touches are dispatched through the display tree, keys to the
// key listeners of the runtime.

#include <engine/display.hpp>

#include <string>

namespace engine {

enum class KeyPhase { down, up };

struct KeyEvent {
    // "escape", "f11", "back", "enter", "backspace", "a", ...
    std::string keyName;
    KeyPhase phase = KeyPhase::down;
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
// Forgets touches and focus (engine reset).
void reset();

} // namespace input

} // namespace engine
