/*
 * Gives the igluns their type, name and reduced views on top of the shared live unit.
 */
#pragma once
// Live unit of the igluns.

#include "BusinessLayer/GameObjects/GameUnit.hpp"

class GameUnitIglun : public GameUnit {
public:
    explicit GameUnitIglun(GameObjectInit init) : GameUnit(std::move(init)) {}

    const ResourceType* unitType() const override { return ResourceTypes::type("units", "iglun"); }
    std::string name() const override { return idText("iglun", "_name"); }
    Record spineData() const override
    {
        // The rule ignores the art id and accepts each one, so new art needs no change here.
        return spineDataWithRule({[](double) { return true; }, false, false});
    }
    InfoViewParams infoViewParams() override { return reducedInfoViewParams(); }
    ConverterViewParams converterViewParams() override { return skeletonConverterLook(0.15); }
};
