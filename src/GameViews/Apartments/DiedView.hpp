#pragma once
// The death screen: the crew did not come back. One text and one button; the button closes the screen and
// hands its result to the opener, which starts the game anew.

#include "Utils/gameui/Overlays.hpp"
#include "Utils/gameui/Windows.hpp"
#include "Utils/ui.hpp"

class DiedView : public gameui::OverlayView {
public:
    static constexpr const char* kPath = "GameViews.Apartments.DiedView";

    void create(const gameui::OverlayOptions& options) override;
    void oncreate(const gameui::OverlayOptions& options) override;
    void configurePanels() override;
    // The button, and the back key while the screen shows.
    void closeView();

    ui::ButtonPtr button{};

private:
    gameui::SceneParams params_{};
};
