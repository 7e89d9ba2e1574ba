/*
 * Covers the screen with black, resets the units for a new game once and then moves on to the
 * space scene.
 */
#include "GameViews/NewGameView.hpp"

#include "GameModel/GameModel.hpp"
#include "Utils/Constants.hpp"

#include <engine/scene.hpp>

void NewGameView::create(const engine::SceneEvent&)
{
    engine::newRect(view.get(), static_cast<float>(centerX), static_cast<float>(centerY),
                    static_cast<float>(screenW) * 2, static_cast<float>(screenH) * 2)
        ->setFillColor(0, 0, 0);
}

void NewGameView::configurePanels()
{
    configurePanelsAs(kPath);
}

void NewGameView::show(const engine::SceneEvent& event)
{
    if (event.phase == "will") {
        configurePanels();
        return;
    }
    if (event.phase != "did" || started_) {
        return;
    }
    // Set before the work starts, so a repeated "did" neither resets the units again nor opens the
    // space scene twice.
    started_ = true;
    GameModel::instance().restoreUnitsForNewgame();
    gameModelShowView({.view = "GameViews.SpaceScene", .isModal = false, .time = 500});
}

void NewGameView::hide(const engine::SceneEvent& event)
{
    if (event.phase == "did") {
        // The scene is removed once hidden, so a later new game gets a fresh one with started_
        // false.
        engine::scenes::removeScene(sceneName());
    }
}
