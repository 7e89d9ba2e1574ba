/*
 * Gives a live planet system its address, colors and visit counting; options other than visits go
 * on to the common game object rule.
 */
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetSystem.hpp"

#include "BusinessLayer/BaseObjects/BaseSpaceBodyPlanetSystem.hpp"
#include "Utils/Helpers.hpp"

GameObjectPtr GameSpaceBodyPlanetSystem::newWithData(GameObjectInit init)
{
    return std::make_shared<GameSpaceBodyPlanetSystem>(std::move(init));
}

Record GameSpaceBodyPlanetSystem::idData() const
{
    // The system itself is addressed, so the planet and hole fields hold "-1".
    return Record{{"planetSystemId", id()}, {"planetId", "-1"}, {"holeIds", "-1"}, {"holeId", "-1"}};
}

Record GameSpaceBodyPlanetSystem::colors() const
{
    const auto* system = dynamic_cast<const BaseSpaceBodyPlanetSystem*>(_baseObject.get());
    // A base object of another type still gets colors, from its view parameters.
    return system ? system->colors() : engine::getArray(_baseObject->_viewParams, "colors");
}

bool GameSpaceBodyPlanetSystem::incCurrentValueForOption(double delta, const ResourceType* type)
{
    if (type && type->parentType == "features" && type->name == "visits") {
        CurrentOption* visits = currentOptionFor(type);
        // Without a current visits option nothing is counted and the caller gets false.
        if (!visits) {
            return false;
        }
        visits->resource.setValue(numberRecord(engine::asNumber(visits->resource.getValue()) + delta));
        return true;
    }
    return gameObjectIncCurrentValueForOption(delta, type);
}
