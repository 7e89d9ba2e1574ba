#pragma once
// The support page of the settings: a word from the developers and the button that writes to them.

#include "Utils/gameui/Overlays.hpp"
#include "Utils/gameui/Windows.hpp"

class OptionsSupport : public gameui::OverlayView {
public:
    static constexpr const char* kPath = "GameViews.Options.OptionsSupport";
    static constexpr const char* kPanelKey = "GameViews.OptionsSupport";

    void create(const gameui::OverlayOptions& options) override;
    void oncreate(const gameui::OverlayOptions& options) override;
    void configurePanels() override;

    gameui::WindowPtr supportWindow() const { return window_; }

private:
    // The settings' panels again (their window the back key's target), the window and the page.
    void closeScreen();

    gameui::SceneParams params_{};
    gameui::WindowPtr window_{};
    bool closing_ = false;
};
