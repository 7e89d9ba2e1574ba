/*
 * Ties a soldier droid to its own texts, shop picture and runtime rule, while everything else
 * comes from GameUnit through GameUnitDroid.
 */
#pragma once
// Live unit of the soldier droids, partners or enemies; art ids 4 and from 26 on use the 3.8 runtime.

#include "BusinessLayer/GameObjects/GameUnitDroid.hpp"

class GameUnitDroidSoldier : public GameUnitDroid {
public:
    explicit GameUnitDroidSoldier(GameObjectInit init) : GameUnitDroid(std::move(init)) {}

    const ResourceType* unitType() const override { return ResourceTypes::type("units", "soldiers"); }
    std::string name() const override { return idText("soldier", "_name"); }
    std::string fullName() const override { return idText("soldier", "_name_full"); }
    std::string description() const override { return idText("soldier", "_dscrp"); }
    std::string descriptionShop() const override { return idText("buy_soldier_id", "_dscrp"); }
    std::vector<const ResourceType*> shopUnitInfoOptions() const override
    {
        // Life is not in this list, although the pandalorecs' list has it.
        return BaseObject::features({"armor", "damage", "accuracy", "response"});
    }
    Record spineData() const override
    {
        // Art ids 4, 26 and 27 pass the rule, while 5 and 25 do not.
        return spineDataWithRule({[](double art) { return art == 4 || art >= 26; }, false, true});
    }
    ConverterViewParams converterViewParams() override
    {
        return avatarConverterLook("GameResources/interface/shop/shop-machinery-soldier-" + id() + "@2x.png",
                                   {142.857, 171.429}, {100, 120}, {0, 0});
    }
};
