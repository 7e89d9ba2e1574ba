/*
 * Takes the event and the current hole, planet and planet type once at construction, then turns
 * the end of a landing into one navigation request and a take-off into a save.
 */
#include "GameViews/ShuttleLandingView/ShuttleLandingViewModel.hpp"

#include "GameModel/GameModel.hpp"

ShuttleLandingViewModel::ShuttleLandingViewModel(gameui::SceneParams params) : _sceneEventParams(std::move(params))
{
    if (const auto found = _sceneEventParams.objects.find("gameEvent"); found != _sceneEventParams.objects.end()) {
        if (const auto* event = std::any_cast<std::shared_ptr<GameEvent>>(&found->second)) {
            _gameEvent = *event;
        }
    }
    // Without a galaxy cursor the three context members stay empty, and the scene is then built
    // without a planet type.
    if (const std::shared_ptr<GalaxyObjects> cursor = GameModel::instance().getGalaxy()) {
        _hole = cursor->hole;
        _planet = cursor->planet;
        _planetType = cursor->planetType;
    }
}

void ShuttleLandingViewModel::didEndLanding(bool damaged)
{
    (void)damaged;
    if (!gameModelShowView) {
        return;
    }
    gameui::ShowViewParams params;
    params.view = _gameEvent && _gameEvent->type() == "battle" ? "GameViews.BattleView" : "GameViews.PlanetView";
    params.isModal = false;
    // Stored as the shared pointer type that this constructor's any_cast expects; null when no
    // event came in.
    params.data.objects["gameEvent"] = _gameEvent;
    gameModelShowView(std::move(params));
}

void ShuttleLandingViewModel::takeOffFromPlanet()
{
    GameModel::instance().savePlanetSystem();
}

GameObjectPtr ShuttleLandingViewModel::ship() const
{
    return GameModel::instance().getShip();
}
