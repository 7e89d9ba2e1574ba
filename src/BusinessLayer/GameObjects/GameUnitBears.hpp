/*
 * Fixes the kind to bears, which supplies the art folder and text keys; the full information
 * record is inherited, so upgrade and repair buttons show.
 */
#pragma once
// Live unit of the bears.

#include "BusinessLayer/GameObjects/GameUnit.hpp"

class GameUnitBears : public GameUnit {
public:
    explicit GameUnitBears(GameObjectInit init) : GameUnit(std::move(init)) {}

    const ResourceType* unitType() const override { return ResourceTypes::type("units", "bears"); }
    std::string name() const override { return idText("bears", "_name"); }
    std::string description() const override { return idText("bears", "_dscrp"); }
    Record spineData() const override
    {
        // Each numeric art id reads the 3.8 runtime; enemies get no tint.
        return spineDataWithRule({[](double) { return true; }, false, false});
    }
    ConverterViewParams converterViewParams() override { return skeletonConverterLook(0.15); }
};
