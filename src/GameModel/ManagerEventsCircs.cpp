// The circumstance templates of the events manager: the shipped templates, the player's overrides laid over
// them, and their save. They come with the templates' own matching; until then there are none.
#include "GameModel/ManagerEvents.hpp"

void ManagerEvents::loadCircsEvents() {}

void ManagerEvents::saveUserCircsEvents() {}

void ManagerEvents::updateUserCircsEventsWithParams(const Record& args)
{
    (void)args;
}
