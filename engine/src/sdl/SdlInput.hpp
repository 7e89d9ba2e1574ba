#pragma once
// Turns SDL events into the engine's input: touches in content coordinates with their phases, named keys,
// typed text and the application's lifecycle.

#include "Letterbox.hpp"

#include <engine/touch.hpp>

#include <cstdint>
#include <optional>
#include <string>

union SDL_Event;

namespace engine::sdl {

// The engine's input event; a touch id here is SDL's (0 for the mouse, fingers from 1), mapped by the backend.
using engine::InputEvent;

class SdlInput {
public:
    // The letterbox of the current window size (mouse and fingers are mapped through it).
    void setLetterbox(const Letterbox& box, int windowW, int windowH)
    {
        box_ = box;
        windowW_ = windowW;
        windowH_ = windowH;
    }
    // One SDL event as engine input; nothing for events the engine does not take.
    std::optional<InputEvent> translate(const SDL_Event& event);
    bool suspended() const { return suspended_; }

private:
    // Suspend or resume, once per change.
    std::optional<InputEvent> lifecycle(bool suspend);
    Letterbox box_ = Letterbox::fit(1334, 750, 1334, 750);
    int windowW_ = 1334;
    int windowH_ = 750;
    bool mouseDown_ = false;
    float lastX_ = 0.0f;
    float lastY_ = 0.0f;
    bool suspended_ = false;
    bool exited_ = false;
};

// The engine's name of an SDL key code: lower-case SDL names ("escape", "f11", "backspace"), with "enter" and
// "back" for the keys games know by those names.
std::string keyName(int32_t sdlKeycode);

} // namespace engine::sdl
