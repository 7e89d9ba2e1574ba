#pragma once
// A building of the player (family "human"), with the operations of houses and air defence that the buildings
// module calls when it adds one.

#include "BusinessLayer/GameObjects/GameBuilding.hpp"

class GameModuleBuildings;

class GameBuildingHuman : public GameBuilding {
public:
    explicit GameBuildingHuman(GameObjectInit init) : GameBuilding(std::move(init)) {}

    static GameObjectPtr newWithData(GameObjectInit init);

    // The `human` type of the buildings group.
    const ResourceType* unitType() const override;

    bool hasDefaultOption(const ResourceType* type) const override { return gameBuildingHasDefaultOption(type); }
    bool hasCurrentOption(const ResourceType* type) const override { return gameBuildingHasCurrentOption(type); }
    Resource* getMaxObjectForOption(const ResourceType* type) override
    {
        return gameBuildingGetMaxObjectForOption(type);
    }
    Resource* getCurrentObjectForOption(const ResourceType* type) override
    {
        return gameBuildingGetCurrentObjectForOption(type);
    }
    bool setCurrentValueForOption(const Record& value, const ResourceType* type) override
    {
        return gameBuildingSetCurrentValueForOption(value, type);
    }
    GameObject* selfUpdateObjectForType(const ResourceType* type) override
    {
        return GameBuilding::selfUpdateObjectForType(type);
    }

    // Houses (GameBuildingHumanHouse.cpp): the three crew members of the first house of a new game, and the one
    // embryo every later house breeds, both into the stock of the module's ship.
    virtual void generateFirstHouseData(GameModuleBuildings& buildings);
    virtual void generateHouseData(GameModuleBuildings& buildings);
    // Air defence: adding one changes nothing more.
    virtual void generatePvoData() {}

private:
    // A unit of the catalogue family with the id, built through the object factory; null without one.
    GameObjectPtr buildNewborn(const std::string& family, const std::string& id) const;
    // The house's planet, the name and the house's unique id, which tie a newborn to its house.
    void markNewborn(GameObject& unit, const std::string& name) const;
};
