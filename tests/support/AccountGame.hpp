#pragma once
// A game for the cloud account's tests: started new and past its tutorial (so changes of the ship are kept and
// saved), its ship, the ship's partners, and units built from the shipped catalogues.

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTutorial.hpp"

namespace accountgame {

inline GameModel& newGame()
{
    GameModel& model = GameModel::instance();
    model.applicationStart();
    model.startGame({true});
    model.tutorial->finishTutorial();
    model.saveShip();
    return model;
}

inline GameShip& ship()
{
    return *dynamic_cast<GameShip*>(GameModel::instance().getShip().get());
}

inline ObjectList partners()
{
    const ObjectList* list = ship().stock()->listNamed("partners");
    return list ? *list : ObjectList{};
}

inline GameObjectPtr unit(const char* family, const char* id)
{
    auto built = GameModel::instance().objects->gameUnits(
        GameUnitsParams{engine::Record::array({engine::Record{{"id", id}}}), family});
    return built.empty() ? nullptr : built.front();
}

} // namespace accountgame
