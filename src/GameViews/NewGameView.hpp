#pragma once
// The start of a new game after the crew's death: a black screen while the game is set up anew (the immortal
// partners stay), then the space map, where the tutorial's first step waits.

#include "Utils/gameui/Overlays.hpp"

class NewGameView : public gameui::SceneScreen {
public:
    static constexpr const char* kPath = "GameViews.NewGameView";

    void create(const engine::SceneEvent& event) override;
    void show(const engine::SceneEvent& event) override;
    void hide(const engine::SceneEvent& event) override;
    void configurePanels() override;

private:
    bool started_ = false;
};
