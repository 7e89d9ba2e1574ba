#pragma once
// The boot scene of Android: shows nothing of its own, finishes the start-up (screen metrics, the resource panel
// and the side menu, the game-ready event) and hands over to the main menu.

#include "Utils/gameui/Overlays.hpp"

class TempView : public gameui::SceneScreen {
public:
    static constexpr const char* kPath = "GameViews.TempView";

    void show(const engine::SceneEvent& event) override;
    // The boot scene never becomes the model's current view.
    void configurePanels() override {}
    std::optional<bool> sceneManualOnPressClose() override;

private:
    bool done_ = false;
};
