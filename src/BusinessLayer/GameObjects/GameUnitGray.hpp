/*
 * Gives the grays their type, texts and skeleton look for the converter, and chooses their runtime
 * by art id; the info view stays the one of GameUnit.
 */
#pragma once
// Live unit of the grays, shown with the 3.8 runtime from art id 28 on.

#include "BusinessLayer/GameObjects/GameUnit.hpp"

class GameUnitGray : public GameUnit {
public:
    explicit GameUnitGray(GameObjectInit init) : GameUnit(std::move(init)) {}

    const ResourceType* unitType() const override { return ResourceTypes::type("units", "gray"); }
    std::string name() const override { return idText("gray", "_name"); }
    std::string description() const override { return idText("gray", "_dscrp"); }
    Record spineData() const override
    {
        // Art id 27 fails the rule and 28 passes.
        return spineDataWithRule({[](double art) { return art >= 28; }, false, false});
    }
    ConverterViewParams converterViewParams() override { return skeletonConverterLook(0.15); }
};
