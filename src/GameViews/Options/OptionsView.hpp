#pragma once
// The settings: a window over the main menu that switches sound and music, changes the language of every text
// through a dialogue, and leads to the support page and the privacy policy.

#include "GameViews/Options/OptionsPage.hpp"

#include <engine/display.hpp>

#include <memory>
#include <optional>
#include <string>

// The caption of a switch: what a press does ("options.off" while it is on, else "options.on") and what it
// switches, the text of `what`.
std::string optionsSwitchCaption(bool isOn, const std::string& what);

class OptionsView : public OptionsPage {
public:
    static constexpr const char* kPath = "GameViews.Options.OptionsView";
    static constexpr const char* kPanelKey = "GameViews.OptionsView";

    OptionsView() : OptionsPage(kPanelKey) {}

    void create(const gameui::OverlayOptions& options) override;
    void onViewResult(const gameui::ViewResult& result) override;

    // The switches: flip, store "is_sound_on" / "is_music_on" as "on" or "off", relabel.
    void switchSound();
    void switchMusic();
    // The language dialogue: quest "1", conversation "19".
    void openLanguages();
    void openSupport();

    gameui::WindowPtr optionsWindow() const { return window_; }
    ui::ButtonPtr soundButton{}, musicButton{};

private:
    // The new language, with the opener told last.
    void changeLanguage(const std::string& code);
};
