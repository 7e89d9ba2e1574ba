/*
 * Builds the system from its sun colour alone; its identity record gives planet and holes as "-1".
 */
#include "GenGalaxy/GeneratedPlanetSystem.hpp"

GeneratedPlanetSystem::GeneratedPlanetSystem(Record color)
    : GameSpaceBody(GameObjectInit{std::nullopt, nullptr, nullptr}), _color(std::move(color))
{
}

Record GeneratedPlanetSystem::idData() const
{
    return Record{{"planetSystemId", _systemId}, {"planetId", "-1"}, {"holeIds", "-1"}, {"holeId", "-1"}};
}
