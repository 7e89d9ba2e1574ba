#pragma once
// A small buildings catalogue (a citadel with a gun, a farm with three levels, a house, an odd view file) and
// the alien family, beside the ship fixture's catalogues, for the building and production tests.

#include "BusinessLayer/GameObjects/GameBuildingHuman.hpp"
#include "BusinessLayer/GameObjects/GameModuleBuildings.hpp"
#include "BusinessLayer/GameObjects/ShipFixture.hpp"

#include <gtest/gtest.h>

namespace buildingfixture {

using engine::Record;

// The farm makes food 8 a minute with a cap of 10 and a store of 5 at level 1.
inline const Record kHuman = Record::parse(R"({"objects": {
    "citadel_1": {"generation": 1, "features": {"armor": 200, "life": 300}, "defaultFeatures": {"maxarmy": 5},
                  "weaponsStandart": [{"id": "1", "typeId": "1", "soundParams": {"attackHit": "tower"}}],
                  "weaponsSpecial": [{"id": "2", "typeId": "1"}],
                  "viewParams": {"file": "citadel_1", "spineBattleScale": 0.8,
                                 "spineSlotAttackNames": ["shot", "salvo"]}},
    "farm_1": {"generation": 1, "features": {"armor": 50},
               "defaultFeatures": {"capacity": {"food": 10}, "store": 5, "generate": {"food": 8}},
               "nextLevelData": {"nextLevel": "farm_2", "price": {"metals": -100, "energy": -40}},
               "viewParams": {"file": "farm_1", "planetOffsetY": 12}},
    "farm_2": {"generation": 2, "defaultFeatures": {"capacity": {"food": 40}, "store": 900, "generate": {"food": 24}},
               "nextLevelData": {"nextLevel": "farm_3", "price": {"metals": -200}},
               "viewParams": {"file": "farm_1"}},
    "farm_3": {"generation": 3, "defaultFeatures": {"capacity": {"food": 80}, "store": 2000, "generate": {"food": 40}},
               "viewParams": {"file": "farm_1"}},
    "house_1": {"generation": 1, "viewParams": {"file": "house_1"}},
    "house_3": {"generation": 3, "viewParams": {"file": "house_1"}},
    "pvo_1": {"generation": 1, "viewParams": {"file": "pvo_1"}},
    "odd_1": {"generation": 1, "viewParams": {"file": "tower_7"}}}})");

inline const Record kKseno = Record::parse(R"({"objects": {
    "kseno_1": {"generation": 1, "viewParams": {"file": "kseno_1"}}}})");

class BuildingTest : public shipfixture::ShipTest {
protected:
    void SetUp() override
    {
        shipfixture::ShipTest::SetUp();
        res_.write("initData/Buildings/Human.json", kHuman);
        res_.write("initData/Buildings/Kseno.json", kKseno);
    }

    std::shared_ptr<GameBuildingHuman> building(const std::string& id, const Record& params = Record())
    {
        Record record{{"id", id}};
        if (!params.is_null()) {
            record["params"] = params;
        }
        auto built = objects().gameBuildings(GameUnitsParams{Record::array({record}), "human"});
        return built.empty() ? nullptr : std::dynamic_pointer_cast<GameBuildingHuman>(built.front());
    }
    // A building rebuilt from its save record, as the buildings module reads it.
    std::shared_ptr<GameBuildingHuman> reloadedBuilding(const Record& saved)
    {
        auto built = objects().gameBuildings(GameUnitsParams{Record::array({saved}), "human"});
        return built.empty() ? nullptr : std::dynamic_pointer_cast<GameBuildingHuman>(built.front());
    }
    static const ResourceType* human() { return ResourceTypes::type("buildings", "human"); }
};

} // namespace buildingfixture
