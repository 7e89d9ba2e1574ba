#pragma once
// What the settings and their support page share: a window nearly as large as the screen over a dimming layer,
// the back key's target while the page is on top, and a closing that gives the opener its panels back and hands
// it nothing.

#include "Utils/gameui/Overlays.hpp"
#include "Utils/gameui/Windows.hpp"

#include <optional>
#include <string>

class OptionsPage : public gameui::OverlayView {
public:
    void configurePanels() override;

protected:
    explicit OptionsPage(const char* panelKey) : panelKey_(panelKey) {}

    // Keeps the options' params, dims the screen and builds the window, its cross closing the page.
    void buildPage(const gameui::OverlayOptions& options, std::optional<gameui::WindowCaption> caption, bool hide);
    // The opener's panels, the window and the overlay.
    void closeScreen();

    gameui::SceneParams params_{};
    gameui::WindowPtr window_{};

private:
    const char* panelKey_;
    bool closing_ = false;
};
