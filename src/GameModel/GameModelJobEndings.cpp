// The workshop job endings of the game model: an ended upgrade, birth, container opening, revival or dismantling
// applied to the ship's stock. They come with the crew and the workshops; until then an ended job changes nothing.
#include "GameModel/GameModel.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"

void GameModel::doEndUpgradeEvent(GameEvent& event)
{
    (void)event;
}

void GameModel::doEndUpgradeConverterEvent(GameEvent& event)
{
    (void)event;
}

void GameModel::doEndContainerConverterEvent(GameEvent& event)
{
    (void)event;
}

void GameModel::doEndRepairConverterEvent(GameEvent& event)
{
    (void)event;
}

void GameModel::doEndDemountConverterEvent(GameEvent& event)
{
    (void)event;
}
