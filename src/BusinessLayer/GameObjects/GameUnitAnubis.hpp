/*
 * Fixes the kind to anubis and shows the unit on both screens as a skeleton, with the reduced
 * information record that has no upgrade or repair button.
 */
#pragma once
// Live unit of the anubis.

#include "BusinessLayer/GameObjects/GameUnit.hpp"

class GameUnitAnubis : public GameUnit {
public:
    explicit GameUnitAnubis(GameObjectInit init) : GameUnit(std::move(init)) {}

    const ResourceType* unitType() const override { return ResourceTypes::type("units", "anubis"); }
    std::string name() const override { return idText("anubis", "_name"); }
    Record spineData() const override
    {
        // Each numeric art id reads the 3.8 runtime; enemies get no tint.
        return spineDataWithRule({[](double) { return true; }, false, false});
    }
    InfoViewParams infoViewParams() override { return reducedInfoViewParams(); }
    ConverterViewParams converterViewParams() override { return skeletonConverterLook(0.15); }
};
