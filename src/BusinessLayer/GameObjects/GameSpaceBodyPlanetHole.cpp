/*
 * Builds a live hole's remaining ore from the catalogue stock overlaid with saved amounts, and
 * writes it back in the shape the constructor reads. The public constructor takes the saved ore
 * out first, then hands over to the private one.
 */
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetHole.hpp"

#include "Utils/Helpers.hpp"

namespace {

Record savedOreOf(const GameObjectInit& init)
{
    return init.currentParams ? engine::getRecord(*init.currentParams, "currentResourceOptions") : Record::object();
}

} // namespace

// The private constructor takes init by rvalue reference, so nothing is moved until the base class
// is built and savedOreOf still reads a full init.
GameSpaceBodyPlanetHole::GameSpaceBodyPlanetHole(GameObjectInit init)
    : GameSpaceBodyPlanetHole(savedOreOf(init), std::move(init))
{
}

GameSpaceBodyPlanetHole::GameSpaceBodyPlanetHole(Record savedOre, GameObjectInit&& init)
    : GameSpaceBody(std::move(init))
{
    const auto* hole = dynamic_cast<const BaseSpaceBodyPlanetHole*>(_baseObject.get());
    if (!hole || !hole->_defaultResourceOptions) {
        return;
    }
    // Works on a copy, leaving the catalogue stock full. Saved ores or keys the catalogue lacks
    // are dropped. A catalogue 50 with a saved 20 gives 20; without a saved number it stays 50.
    OreStock left = *hole->_defaultResourceOptions;
    for (auto& [oreName, keys] : left) {
        const Record* savedKeys = engine::findField(savedOre, oreName);
        for (auto& [key, amount] : keys) {
            // A saved 0 stays 0: the hole was emptied.
            const Record* saved = savedKeys ? engine::findField(*savedKeys, key) : nullptr;
            if (const auto number = saved ? engine::readNumber(*saved) : std::nullopt) {
                amount = Resource::newWithData(amount._resourceType, Record{{"value", numberRecord(*number)}});
            } else {
                amount = Resource::newWithData(amount._resourceType, Record{{"value", amount.rawValue()}});
            }
        }
    }
    _currentResourceOptions = std::move(left);
}

GameObjectPtr GameSpaceBodyPlanetHole::newWithData(GameObjectInit init)
{
    return std::make_shared<GameSpaceBodyPlanetHole>(std::move(init));
}

Record GameSpaceBodyPlanetHole::dataForSave() const
{
    Record record = gameObjectDataForSave();
    if (_currentResourceOptions) {
        Record ore = Record::object();
        for (const auto& [oreName, keys] : *_currentResourceOptions) {
            Record amounts = Record::object();
            // Zeros are written too, since a missing key would load as the full amount.
            for (const auto& [key, amount] : keys) {
                amounts[key] = amount.rawValue();
            }
            ore[oreName] = std::move(amounts);
        }
        record["params"]["currentResourceOptions"] = std::move(ore);
    }
    return record;
}
