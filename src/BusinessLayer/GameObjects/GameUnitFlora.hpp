/*
 * Gives the flora their type, text key and reduced info view on top of the shared live unit; spine
 * data stays GameUnit's, and the converter shows a skeleton.
 */
#pragma once
// Live unit of the flora.

#include "BusinessLayer/GameObjects/GameUnit.hpp"

class GameUnitFlora : public GameUnit {
public:
    explicit GameUnitFlora(GameObjectInit init) : GameUnit(std::move(init)) {}

    const ResourceType* unitType() const override { return ResourceTypes::type("units", "flora"); }
    std::string name() const override { return idText("flora", "_name"); }
    InfoViewParams infoViewParams() override { return reducedInfoViewParams(); }
    ConverterViewParams converterViewParams() override { return skeletonConverterLook(0.15); }
};
