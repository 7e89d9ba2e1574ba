/*
 * Gives the hoduns their type, name and reduced views on top of the shared live unit.
 */
#pragma once
// Live unit of the hoduns.

#include "BusinessLayer/GameObjects/GameUnit.hpp"

class GameUnitHodun : public GameUnit {
public:
    explicit GameUnitHodun(GameObjectInit init) : GameUnit(std::move(init)) {}

    const ResourceType* unitType() const override { return ResourceTypes::type("units", "hodun"); }
    std::string name() const override { return idText("hodun", "_name"); }
    Record spineData() const override
    {
        // The rule ignores the art id and accepts each one, so new art needs no change here.
        return spineDataWithRule({[](double) { return true; }, false, false});
    }
    InfoViewParams infoViewParams() override { return reducedInfoViewParams(); }
    ConverterViewParams converterViewParams() override { return skeletonConverterLook(0.17); }
};
