/*
 * Joins the reduced info view and skeleton look that the creatures use with the shop texts and
 * shop features that a partner needs, all on top of GameUnit.
 */
#pragma once
// Live unit of the pandalorecs: partners with a full name and a shop description of their own.

#include "BusinessLayer/GameObjects/GameUnit.hpp"

class GameUnitPandalorec : public GameUnit {
public:
    explicit GameUnitPandalorec(GameObjectInit init) : GameUnit(std::move(init)) {}

    const ResourceType* unitType() const override { return ResourceTypes::type("units", "pandalorec"); }
    std::string name() const override { return idText("pandalorec", "_name"); }
    std::string fullName() const override { return idText("pandalorec", "_name_full"); }
    std::string descriptionShop() const override { return idText("buy_pandalorec_id", "_dscrp"); }
    std::vector<const ResourceType*> shopUnitInfoOptions() const override
    {
        // Unlike the soldier droids' list, this one includes life.
        return BaseObject::features({"armor", "life", "damage", "accuracy", "response"});
    }
    Record spineData() const override
    {
        // Each art id passes the rule; the last flag is set here as it is for the soldier droids.
        return spineDataWithRule({[](double) { return true; }, false, true});
    }
    InfoViewParams infoViewParams() override { return reducedInfoViewParams(); }
    ConverterViewParams converterViewParams() override { return skeletonConverterLook(0.17); }
};
