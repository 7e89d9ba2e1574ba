/*
 * Gives the tile creatures their own type but borrowed names, and reduced views on top of the
 * shared live unit.
 */
#pragma once
// Live unit of the tile creatures, named with the beasts' texts.

#include "BusinessLayer/GameObjects/GameUnit.hpp"

class GameUnitTiles : public GameUnit {
public:
    explicit GameUnitTiles(GameObjectInit init) : GameUnit(std::move(init)) {}

    const ResourceType* unitType() const override { return ResourceTypes::type("units", "tiles"); }
    std::string name() const override { return idText("beast", "_name"); }
    Record spineData() const override
    {
        // The rule ignores the art id and accepts each one, so new art needs no change here.
        return spineDataWithRule({[](double) { return true; }, false, false});
    }
    InfoViewParams infoViewParams() override { return reducedInfoViewParams(); }
    ConverterViewParams converterViewParams() override { return skeletonConverterLook(0.15); }
};
