// The galaxy cursor of the game model: which planet system, planet, hole or pump the player is at, re-pointed from
// the player's location. It comes with the galaxy; until then the cursor shows nothing.
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"

Record GameModel::updateGalaxy()
{
    return events ? engine::getRecord(events->storage(), "space") : Record::object();
}

std::string GameModel::galaxyCursorPlanetSystemId() const
{
    return {};
}

void GameModel::countPlanetSystemVisit() {}
