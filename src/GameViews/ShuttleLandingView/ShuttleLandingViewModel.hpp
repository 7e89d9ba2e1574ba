#pragma once
// The landing scene's view model: the event to go on with, the galaxy context at the scene's creation, and
// where a landing leads.

#include "BusinessLayer/BaseObjects/PlanetType.hpp"
#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "Utils/gameui/Overlays.hpp"

#include <functional>
#include <memory>
#include <optional>

class ShuttleLandingViewModel {
public:
    explicit ShuttleLandingViewModel(gameui::SceneParams params);

    gameui::SceneParams _sceneEventParams{};
    std::shared_ptr<GameEvent> _gameEvent{};
    GameObjectPtr _hole{};
    GameObjectPtr _planet{};
    std::optional<PlanetType> _planetType{};
    // The scene's navigation function.
    std::function<void(gameui::ShowViewParams)> gameModelShowView{};

    // A battle event goes on to the battle, any other to the planet scene; the damage flag changes nothing.
    void didEndLanding(bool damaged);
    // Saves the planet system the ship leaves.
    void takeOffFromPlanet();
    GameObjectPtr ship() const;
};
