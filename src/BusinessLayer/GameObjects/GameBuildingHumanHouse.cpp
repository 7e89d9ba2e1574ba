// What a house does when it comes to the buildings module: the three crew members of the first house of a new
// game, and the one embryo every later house breeds, each with one random bonus to a personal value.
#include "BusinessLayer/GameObjects/GameBuildingHuman.hpp"

#include "BusinessLayer/GameObjects/GameModuleBuildings.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameUnitSpacesuit.hpp"
#include "Utils/Helpers.hpp"

#include <engine/random.hpp>

namespace {

struct Bonus {
    const char* feature;
    double amount;
};

// One of eight, equally likely, for every newborn.
Bonus drawBonus()
{
    static const Bonus bonuses[] = {{"life", 10},     {"life", 20},     {"response", 5},  {"response", 10},
                                    {"accuracy", 10}, {"accuracy", 20}, {"intellect", 5}, {"intellect", 10}};
    return bonuses[engine::random(1, 8) - 1];
}

double currentValue(GameObject& unit, const ResourceType* type)
{
    const Resource* current = unit.getCurrentObjectForOption(type);
    return current ? engine::asNumber(current->getValue()) : 0;
}

} // namespace

GameObjectPtr GameBuildingHuman::buildNewborn(const std::string& family, const std::string& id) const
{
    const std::shared_ptr<ObjectFactoryPort> factory = ports().factory.lock();
    if (!factory) {
        return nullptr;
    }
    auto built = factory->gameUnits(GameUnitsParams{Record::array({Record{{"id", id}}}), family});
    return built.empty() ? nullptr : built.front();
}

void GameBuildingHuman::markNewborn(GameObject& unit, const std::string& name) const
{
    if (const Record* planet = engine::findField(_customParams, "planetId")) {
        unit.customParams()["planetId"] = *planet;
    }
    unit.customParams()["name"] = name;
    unit.customParams()["houseUniqId"] = uniqId();
}

void GameBuildingHuman::generateFirstHouseData(GameModuleBuildings& buildings)
{
    GameModuleStock* stock = buildings.ship() ? buildings.ship()->stock() : nullptr;
    if (!stock) {
        return;
    }
    const std::string generationId = std::to_string(generation());
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        names.push_back(buildings.generateEmbriName());
    }
    const char* const crewIds[] = {"3", "5", "14"};
    for (size_t i = 0; i < 3; ++i) {
        // The embryo only lends its values; it is never kept.
        GameObjectPtr embryo = buildNewborn("embrions", generationId);
        auto crew = std::dynamic_pointer_cast<GameUnitSpacesuit>(buildNewborn("spacesuits", crewIds[i]));
        if (!embryo || !crew) {
            continue;
        }
        crew->newBornUnitParamsFromEmbrion(*embryo);
        const Bonus bonus = drawBonus();
        const ResourceType* type = ResourceTypes::type("features", bonus.feature);
        // As a converter change, so the raised value survives a save as the option's maximum.
        crew->finishUpdateConverter({type, numberRecord(currentValue(*crew, type) + bonus.amount)});
        markNewborn(*crew, names[i]);
        stock->addObjectForOption(crew, crew->unitType());
    }
}

void GameBuildingHuman::generateHouseData(GameModuleBuildings& buildings)
{
    GameModuleStock* stock = buildings.ship() ? buildings.ship()->stock() : nullptr;
    if (!stock) {
        return;
    }
    const std::string name = buildings.generateEmbriName();
    GameObjectPtr embryo = buildNewborn("embrions", std::to_string(generation()));
    if (!embryo) {
        return;
    }
    markNewborn(*embryo, name);
    const Bonus bonus = drawBonus();
    const ResourceType* type = ResourceTypes::type("features", bonus.feature);
    const Record raised = numberRecord(currentValue(*embryo, type) + bonus.amount);
    if (std::vector<OptionLevel>* levels = embryo->baseObject().levelsForOption("features", bonus.feature);
        levels && !levels->empty()) {
        levels->front().resource.setValue(raised);
    }
    embryo->setCurrentValueForOption(raised, type);
    stock->addObjectForOption(embryo, embryo->unitType());
}
