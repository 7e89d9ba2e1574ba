/*
 * Turns one SDL event at a time into at most one InputEvent and drops what repeats or contradicts
 * earlier events. Between calls it remembers whether the left button is held, where the mouse was
 * last seen, and whether suspend or exit has been reported. Mouse and finger positions go through
 * the letterbox, so setLetterbox has to follow a change of the window size, or touches land at the
 * wrong place in the content.
 */
#include "SdlInput.hpp"

#include <SDL.h>

#include <cctype>

namespace engine::sdl {

// Return and keypad Enter share one name, so a caller cannot tell them apart. A key that SDL has
// no name for gives an empty string.
std::string keyName(int32_t sdlKeycode)
{
    switch (sdlKeycode) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return "enter";
    case SDLK_AC_BACK:
        return "back";
    default:
        break;
    }
    std::string name = SDL_GetKeyName(static_cast<SDL_Keycode>(sdlKeycode));
    for (char& c : name) {
        // tolower is undefined for negative values, which a plain char can hold for the bytes of a
        // non-ASCII UTF-8 name; hence the cast to unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

// Several SDL events can report the same change, such as a minimized window and the app entering
// the background. The flag lets the first through, and the others give nullopt.
std::optional<InputEvent> SdlInput::lifecycle(bool suspend)
{
    if (suspended_ == suspend) {
        return std::nullopt;
    }
    suspended_ = suspend;
    InputEvent out;
    out.kind = InputEvent::Kind::application;
    out.name = suspend ? "applicationSuspend" : "applicationResume";
    return out;
}

std::optional<InputEvent> SdlInput::translate(const SDL_Event& event)
{
    InputEvent out;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches arrive as finger events too; their mouse copies would count twice.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
            return std::nullopt;
        }
        // A press while already held or a release without a press is dropped, so a release that
        // comes after a focus loss (false == false) does not end a touch that was already
        // cancelled.
        if ((event.type == SDL_MOUSEBUTTONDOWN) == mouseDown_) {
            return std::nullopt;
        }
        mouseDown_ = event.type == SDL_MOUSEBUTTONDOWN;
        out.kind = InputEvent::Kind::touch;
        out.touchPhase = mouseDown_ ? TouchPhase::began : TouchPhase::ended;
        box_.windowToContent(static_cast<float>(event.button.x), static_cast<float>(event.button.y), out.x, out.y);
        // Kept for the cancel on focus loss, because that window event carries no position.
        lastX_ = out.x;
        lastY_ = out.y;
        return out;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) {
            return std::nullopt;
        }
        out.kind = InputEvent::Kind::touch;
        out.touchPhase = TouchPhase::moved;
        box_.windowToContent(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y), out.x, out.y);
        lastX_ = out.x;
        lastY_ = out.y;
        return out;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        out.kind = InputEvent::Kind::touch;
        out.touchPhase = event.type == SDL_FINGERDOWN ? TouchPhase::began
                         : event.type == SDL_FINGERUP ? TouchPhase::ended
                                                      : TouchPhase::moved;
        // Finger ids may be 0; the mouse keeps 0 for itself.
        out.id = static_cast<int64_t>(event.tfinger.fingerId) + 1;
        // SDL gives finger positions as fractions of the window, so they are scaled to window
        // units first: x 0.5 in a window 1334 wide becomes 667.
        box_.windowToContent(event.tfinger.x * static_cast<float>(windowW_),
                             event.tfinger.y * static_cast<float>(windowH_), out.x, out.y);
        return out;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Held keys repeat only for deleting typed text.
        if (event.key.repeat != 0 && event.key.keysym.sym != SDLK_BACKSPACE) {
            return std::nullopt;
        }
        out.kind = InputEvent::Kind::key;
        out.keyPhase = event.type == SDL_KEYDOWN ? KeyPhase::down : KeyPhase::up;
        out.name = keyName(event.key.keysym.sym);
        return out;
    case SDL_TEXTINPUT:
        out.kind = InputEvent::Kind::text;
        out.name = event.text.text;
        return out;
    case SDL_APP_WILLENTERBACKGROUND:
        return lifecycle(true);
    case SDL_APP_DIDENTERFOREGROUND:
        return lifecycle(false);
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        // Quit and terminating can both arrive while the app closes; the exit is reported once.
        if (exited_) {
            return std::nullopt;
        }
        exited_ = true;
        out.kind = InputEvent::Kind::application;
        out.name = "applicationExit";
        return out;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            return lifecycle(true);
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            // Without a suspend to undo, the window's contents may still be stale, so a redraw is
            // asked for instead.
            if (!suspended_) {
                out.kind = InputEvent::Kind::expose;
                return out;
            }
            return lifecycle(false);
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.kind = InputEvent::Kind::resize;
            return out;
        case SDL_WINDOWEVENT_EXPOSED:
            out.kind = InputEvent::Kind::expose;
            return out;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A touch held while the window loses focus never sees its release.
            if (mouseDown_) {
                mouseDown_ = false;
                out.kind = InputEvent::Kind::touch;
                out.touchPhase = TouchPhase::cancelled;
                out.x = lastX_;
                out.y = lastY_;
                return out;
            }
            return std::nullopt;
        default:
            return std::nullopt;
        }
    default:
        return std::nullopt;
    }
}

} // namespace engine::sdl
