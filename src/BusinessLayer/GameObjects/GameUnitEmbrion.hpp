#pragma once
// The embryo: a crew member not yet born, waiting in the stock with its house's ids and the personal values
// the crew member born from it takes over. Screens show its avatar, never a skeleton.

#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "Utils/Locales.hpp"

class GameUnitEmbrion : public GameUnit {
public:
    explicit GameUnitEmbrion(GameObjectInit init) : GameUnit(std::move(init)) {}

    const ResourceType* unitType() const override { return ResourceTypes::type("stock", "embrions"); }
    std::string name() const override { return LOC("embrion"); }
    std::string description() const override { return idText("spacesuite", "_dscrp"); }
    bool hasSpineObject() const override { return false; }
    Record spineData() const override
    {
        return spineDataWithRule({[](double art) { return art == 5 || art == 8 || art >= 11; }, false, false});
    }
    ConverterViewParams converterViewParams() override
    {
        ConverterViewParams params;
        params.avatarPath = "GameResources/units/embrion_person@2x.png";
        params.avatarSize = ContentSize{150, 277.5};
        params.avatarConvertSize = ContentSize{100, 185};
        params.avatarOffset = ContentSize{0, 0};
        return params;
    }
};
