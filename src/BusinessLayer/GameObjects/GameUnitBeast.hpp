/*
 * Gives the beasts their type, text key and reduced info view on top of the shared live unit;
 * spine data is left to GameUnit, and the converter shows a skeleton.
 */
#pragma once
// Live unit of the beasts.

#include "BusinessLayer/GameObjects/GameUnit.hpp"

class GameUnitBeast : public GameUnit {
public:
    explicit GameUnitBeast(GameObjectInit init) : GameUnit(std::move(init)) {}

    const ResourceType* unitType() const override { return ResourceTypes::type("units", "beast"); }
    std::string name() const override { return idText("beast", "_name"); }
    InfoViewParams infoViewParams() override { return reducedInfoViewParams(); }
    ConverterViewParams converterViewParams() override { return skeletonConverterLook(0.15); }
};
