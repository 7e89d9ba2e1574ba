#pragma once
// The screen fade behind pop-up screens and the framed window most pop-ups, bars and cards are drawn in, with
// its full-width variant for bars along the screen edges.

#include "Utils/gameui/Buttons.hpp"

#include <engine/transition.hpp>

#include <functional>
#include <optional>
#include <string>

namespace gameui {

struct FadeParams {
    engine::Group* group = nullptr;
    // default: pColor.shadow
    std::optional<PaletteColor> color{};
};

class Fade : public engine::Rect {
public:
    // Opacity to 1 over `time` ms after `delay` ms, linear.
    void show(double time = 100, double delay = 0);
};
using FadePtr = std::shared_ptr<Fade>;

// Covers the whole screen with its letterbox margins, starting at opacity 0.1.
FadePtr createFade(const FadeParams& params);

struct WindowCaption {
    std::string text{};
    std::optional<PaletteColor> color{};
    std::optional<std::string> font{};
    std::optional<float> size{};
};

struct WindowParams {
    float width = 500, height = 300;
    float x = 0, y = 0;
    engine::Group* group = nullptr;
    // "default" or "info" (lower and side pieces in their "-i" variants)
    std::string type = "default";
    std::optional<WindowCaption> caption{};
    bool close = true;
    bool hide = false;
    bool ignoreTouch = false;
    std::function<void()> onclose{};
};

struct ShowOptions {
    // "popup", "popfrom", "fade", "fromDown", "fromUp"
    std::string animate{};
    std::optional<double> time{};
    std::optional<engine::Easing> transition{};
    std::optional<float> x{}, y{};
    std::function<void()> onComplete{};
    // an interface sound key played on show
    std::optional<std::string> sound{};
};

class Window : public engine::Group {
public:
    engine::GroupPtr content{};
    ui::TextObjectPtr caption{};
    ui::ButtonPtr closeBtn{};
    std::function<void()> onclose{};
    // Redraws the page the window shows after a change on it (pages that have one set it).
    std::function<void()> updateData{};
    float windowWidth = 0, windowHeight = 0;

    // Visible at once; the named animation plays.
    virtual void show(const ShowOptions& options = {});
    // The named hiding animation; any other name does nothing.
    virtual void hide(const ShowOptions& options = {});
    void showClose();
    void hideClose();
    // The close sound, then onclose; always true (the back key and the confirmation screen call it).
    virtual bool manualOnPressClose();
    void closeWindow();
};
using WindowPtr = std::shared_ptr<Window>;

WindowPtr createDefaultWindow(const WindowParams& params);
// A screen's own window in `group` over a fade of the screen: centred, hidden until shown, named "<name>Window" with
// its cross "<name>Close", which calls `onclose`.
WindowPtr createScreenWindow(engine::Group* group, float width, float height, const std::string& name,
                             std::function<void()> onclose);
// As wide as the screen with its letterbox margins, centred on centerX, whatever width and x say.
WindowPtr createDefaultWideWindow(const WindowParams& params);
// A tile of a window's column: a group at (x, y) framed like an information window without its cross, taking no
// touch; the caller lays its content and button in it (a button's content would be centred on its own bounds).
engine::GroupPtr createFramedTile(engine::Group* parent, float w, float h, float x, float y);

// One frame piece, the interface image <name>@2x.png, of w by h centred at (cx, cy), upside down when asked.
void addPiece(engine::Group* group, const std::string& name, float w, float h, float cx, float cy,
              bool upsideDown = false);

// Builds the frame, caption and close button into a window of a kit subclass.
void buildWindow(const WindowPtr& window, const WindowParams& params, bool wide);

// The swallowing touch listener windows and modal overlays put on themselves.
bool swallowTouch(const engine::TouchEvent&);

} // namespace gameui
