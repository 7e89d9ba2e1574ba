// The circumstance templates of the events manager: the shipped templates, the player's overrides laid over
// them, their save, and the searches the space map and the dialogues make.
#include "BusinessLayer/GameObjects/GameGalaxy.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"

namespace {

// The id of the galaxy the cursor holds; the start galaxy "1" before there is one.
std::string currentGalaxyId()
{
    GameModel* model = GameModel::existing();
    const auto cursor = model && model->objects ? model->objects->galaxyObjects : nullptr;
    if (cursor && cursor->galaxy && !cursor->galaxy->id().empty()) {
        return cursor->galaxy->id();
    }
    return "1";
}

} // namespace

void ManagerEvents::loadCircsEvents()
{
    circsEvents.startGame(currentGalaxyId());
}

void ManagerEvents::saveUserCircsEvents()
{
    circsEvents.save();
}

void ManagerEvents::updateUserCircsEventsWithParams(const Record& args)
{
    const Record& keys = engine::field(args, "keys");
    circsEvents.updateUserCircsEventsWithParams(
        {engine::getId(keys, "planetSystemKey"), engine::getString(keys, "t"), engine::getId(keys, "id")},
        engine::field(args, "data"));
}

std::optional<Record> ManagerEvents::checkCircsForEvent(const Record& probe) const
{
    const Record& location = engine::field(_storage, "space");
    std::optional<std::string> systemId;
    if (const Record* id = engine::findField(location, "planetSystemId"); id && !id->is_null()) {
        systemId = engine::asString(*id);
    }
    return circsEvents.checkCircsForEvent(probe, systemId);
}

std::optional<Record> ManagerEvents::getEventByParams(const Record& args) const
{
    return circsEvents.getEventByParams(args);
}
