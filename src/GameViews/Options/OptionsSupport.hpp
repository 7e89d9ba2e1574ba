#pragma once
// The support page of the settings: a word from the developers and the button that writes to them.

#include "GameViews/Options/OptionsPage.hpp"

class OptionsSupport : public OptionsPage {
public:
    static constexpr const char* kPath = "GameViews.Options.OptionsSupport";
    static constexpr const char* kPanelKey = "GameViews.OptionsSupport";

    OptionsSupport() : OptionsPage(kPanelKey) {}

    void create(const gameui::OverlayOptions& options) override;

    gameui::WindowPtr supportWindow() const { return window_; }
};
