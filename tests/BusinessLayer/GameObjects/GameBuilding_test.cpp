/*
 * Checks single buildings made from catalogue ids: starting production values, next-level prices,
 * kinds and art paths, weapons, animations, and which records can be built. The save tests share
 * one path: build, change, take dataForSave(), release the object and rebuild it from the record,
 * so whatever survives comes from the record or the catalogue. The last two tests call
 * gameBuildings() directly with a list of records and a class name.
 */
#include "BusinessLayer/GameObjects/BuildingFixture.hpp"
#include "BusinessLayer/GameObjects/GameBuildingKseno.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;
using fixture::feature;

class GameBuildingTest : public buildingfixture::BuildingTest {};

TEST_F(GameBuildingTest, NewProducerStartsEmptyWithAFullStoreAndKeepsItsValuesThroughASave)
{
    auto farm = building("farm_1");
    ASSERT_TRUE(farm);
    EXPECT_EQ(farm->currentGeneratedValue(), 0);
    EXPECT_EQ(farm->currentStoreValue(), 5);
    EXPECT_EQ(farm->maxGenerateCapacity(), (GenerateCapacity{"food", 10, 4}));
    EXPECT_EQ(farm->generation(), 1);

    farm->customParams()["planetId"] = "2";
    farm->customParams()["position"] = "4,1";
    // Both setters store their number in customParams, which is why the values turn up beside
    // planetId and position in the record below.
    farm->setCurrentGeneratedValue(3);
    farm->setCurrentStoreValue(2);
    const Record saved = farm->dataForSave();
    EXPECT_EQ(saved["class"], "human");
    EXPECT_EQ(saved["id"], "farm_1");
    EXPECT_FALSE(saved.contains("typeId"));
    EXPECT_EQ(saved["params"]["customParams"],
              (Record{{"planetId", "2"}, {"position", "4,1"}, {"currentGeneratedValue", 3}, {"currentStoreValue", 2}}));
    EXPECT_EQ(saved["params"]["installedDetails"], Record::array());

    // The id is copied because the farm is released before the reload; the new object must take
    // the same uniqId from the record alone.
    const std::string uniqId = farm->uniqId();
    farm.reset();
    auto again = reloadedBuilding(saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->uniqId(), uniqId);
    EXPECT_EQ(again->currentGeneratedValue(), 3);
    EXPECT_EQ(again->currentStoreValue(), 2);
    EXPECT_EQ(engine::getString(again->customParams(), "position"), "4,1");
    EXPECT_EQ(engine::getString(again->customParams(), "planetId"), "2");
}

TEST_F(GameBuildingTest, ARecordWithoutItsGeneratedValueStartsAgainAndTheStoreNeverGoesNegative)
{
    // The saved store of 1 does not count on its own: without currentGeneratedValue beside it both
    // numbers start again, 0 generated and the catalogue's 5 in the store.
    auto farm = building("farm_1", Record{{"customParams", {{"planetId", "2"}, {"currentStoreValue", 1}}}});
    ASSERT_TRUE(farm);
    EXPECT_EQ(farm->currentGeneratedValue(), 0);
    EXPECT_EQ(farm->currentStoreValue(), 5);
    // A negative store is cut to zero rather than refused, so -7 does not leave the former 5
    // standing.
    farm->setCurrentStoreValue(-7);
    EXPECT_EQ(farm->currentStoreValue(), 0);
    // A building that makes nothing has no production values at all.
    auto citadel = building("citadel_1");
    ASSERT_TRUE(citadel);
    // Callers must test this result before using it. The key check below shows that customParams
    // gets no production entry either.
    EXPECT_FALSE(citadel->maxGenerateCapacity());
    EXPECT_FALSE(citadel->customParams().contains("currentGeneratedValue"));
    EXPECT_EQ(engine::getInt(*citadel->defaultFeatures(), "maxarmy"), 5);
    EXPECT_EQ(building("house_1")->defaultFeatures(), nullptr);
}

TEST_F(GameBuildingTest, NextLevelAndItsSignedPrice)
{
    auto farm = building("farm_1");
    ASSERT_TRUE(farm);
    EXPECT_EQ(farm->nextLevel(), "farm_2");
    // Prices are keyed by resource name and signed: a cost of 100 metals and 40 energy comes as
    // -100 and -40.
    const auto price = farm->nextLevelPrice();
    ASSERT_EQ(price.size(), 2u);
    EXPECT_EQ(price.at("metals")._resourceType, feature("metals"));
    EXPECT_EQ(engine::asNumber(price.at("metals").getValue()), -100);
    EXPECT_EQ(engine::asNumber(price.at("energy").getValue()), -40);
    EXPECT_FALSE(building("farm_3")->nextLevel());
}

TEST_F(GameBuildingTest, KindsNamesAvatarsAndSkeletonFollowTheViewFile)
{
    struct Case {
        const char* id;
        std::optional<std::string> kind;
    };
    // farm_2 and house_3 answer with their family, without the level, while odd_1 belongs to no
    // kind and gives an empty optional, not an empty text.
    for (const Case& c : {Case{"citadel_1", "citadel"}, Case{"farm_2", "farm"}, Case{"house_3", "house"},
                          Case{"pvo_1", "pvo"}, Case{"odd_1", std::nullopt}}) {
        auto built = building(c.id);
        ASSERT_TRUE(built) << c.id;
        EXPECT_EQ(built->buildingType(), c.kind) << c.id;
    }
    // Every level of a kind shares its texts.
    for (const char* id : {"farm_1", "farm_3"}) {
        auto farm = building(id);
        // The text key follows the view file, not the id, so farm_3 asks for b_human_farm_1 as
        // well. The option set to true switches to the b_f_ key, and the description appends _d.
        EXPECT_EQ(farm->name(), LOC("b_human_farm_1")) << id;
        EXPECT_EQ(farm->name(BuildingNameOptions{true}), LOC("b_f_human_farm_1")) << id;
        EXPECT_EQ(farm->description(), LOC("b_human_farm_1_d")) << id;
        EXPECT_EQ(farm->avatarPath(), "GameResources/buildings/human/farm_1/avatar.png");
        EXPECT_EQ(farm->avatarPath({true}), "GameResources/buildings/human/farm_1/avatarselected.png");
    }
    // The art of farm_2 lies in the farm_1 folder, so a path built from the id would fail here.
    const Record spine = building("farm_2")->spineData();
    EXPECT_EQ(spine["fileName"], "GameResources/buildings/human/farm_1/");
    EXPECT_EQ(spine["atlasFile"], "ani.atlas");
    EXPECT_EQ(spine["jsonFile"], "ani.json");
    EXPECT_EQ(spine["spineVersion"], "3.8");
    EXPECT_EQ(spine["file"], "farm_1");
    EXPECT_EQ(building("farm_1")->spineData()["planetOffsetY"], 12);
}

TEST_F(GameBuildingTest, WeaponsComeFromTheCatalogueAndTheStandardOnesFromTheSave)
{
    auto citadel = building("citadel_1");
    ASSERT_TRUE(citadel);
    ASSERT_EQ(citadel->countOfWeaponStandart(), 1u);
    ASSERT_EQ(citadel->countOfWeaponSpecials(), 1u);
    // Weapon numbers count from 1: with one standard gun, number 1 is that gun and number 2 gives
    // null.
    EXPECT_EQ(citadel->weaponStandart(1)->soundParams(), (Record{{"attackHit", "tower"}}));
    EXPECT_EQ(citadel->weaponStandart(2), nullptr);
    // Damage is improved on the gun, armour on the building.
    EXPECT_EQ(citadel->selfUpdateObjectForType(feature("damage")), citadel->weaponStandart(1));
    EXPECT_EQ(citadel->selfUpdateObjectForType(feature("armor")), citadel.get());

    // The upgrade is finished before saving, and the gun's id and raw state are copied out before
    // the citadel is released, because the reloaded gun must match both.
    citadel->weaponStandart(1)->finishUpdateForOptionType(feature("damage"));
    citadel->installedDetails()->push_back(Record{{"id", "1"}, {"typeId", "1"}});
    const Record saved = citadel->dataForSave();
    EXPECT_EQ(saved["params"]["weaponsStandart"].size(), 1u);
    // Special weapons stay out of the record, so the one counted after the reload was made again
    // from the catalogue.
    EXPECT_FALSE(saved["params"].contains("weaponsSpecial"));
    const std::string gunId = citadel->weaponStandart(1)->uniqId();
    const Record gunDamage = shipfixture::raw(citadel->weaponStandart(1));
    citadel.reset();

    auto again = reloadedBuilding(saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->weaponStandart(1)->uniqId(), gunId);
    EXPECT_EQ(shipfixture::raw(again->weaponStandart(1)), gunDamage);
    EXPECT_EQ(again->countOfWeaponSpecials(), 1u);
    EXPECT_EQ(*again->installedDetails(), Record::array({Record{{"id", "1"}, {"typeId", "1"}}}));
}

TEST_F(GameBuildingTest, AttackAnimationsAndTheAnimationRule)
{
    auto citadel = building("citadel_1");
    auto farm = building("farm_1");
    // Without a number the first attack is used. A number the building has no animation for falls
    // back to attack1, as the farm does for 2.
    EXPECT_EQ(citadel->attackAnimationType().name, "attack1");
    EXPECT_EQ(citadel->attackAnimationType(1).name, "attack1");
    EXPECT_EQ(citadel->attackAnimationType(2).name, "salvo");
    EXPECT_EQ(farm->attackAnimationType(2).name, "attack1");
    EXPECT_EQ(farm->spineSlotFirePointNames(), Record::array({"firepoint"}));
    EXPECT_EQ(GameBuilding::spineAnimationTypes().at("defense").name, "defence");

    shipfixture::FakeSkeleton skeleton({"idle", "attack1"});
    EXPECT_DOUBLE_EQ(GameUnit::playAnimation(skeleton, {"attack1", std::nullopt}, false), 1.5 / 0.8 * 1000);
    EXPECT_EQ(skeleton.played.name, "attack1");
    // A missing animation falls back to idle, looping, at a pace from 0.2 up to 0.9.
    EXPECT_EQ(GameUnit::playAnimation(skeleton, {"death", std::nullopt}, false), 0);
    EXPECT_EQ(skeleton.played.name, "idle");
    EXPECT_TRUE(skeleton.played.loop);
    EXPECT_GE(skeleton.timeScale, 0.2);
    EXPECT_LT(skeleton.timeScale, 0.9);
}

TEST_F(GameBuildingTest, AlienBuildingsUseTheirFamilyNameForTextsAndArt)
{
    // Class kseno selects another C++ type, which the cast confirms. That type has no unit type,
    // so neither its kind nor the class in its save can be read from unitType().
    auto built = objects().gameBuildings(GameUnitsParams{Record::array({Record{{"id", "kseno_1"}}}), "kseno"});
    ASSERT_EQ(built.size(), 1u);
    auto alien = std::dynamic_pointer_cast<GameBuildingKseno>(built.front());
    ASSERT_TRUE(alien);
    EXPECT_EQ(alien->unitType(), nullptr);
    EXPECT_EQ(alien->buildingType(), "kseno");
    EXPECT_EQ(alien->name(), LOC("b_kseno_kseno_1"));
    EXPECT_EQ(alien->avatarPath(), "GameResources/buildings/kseno/kseno_1/avatar.png");
    EXPECT_EQ(alien->dataForSave()["class"], "kseno");
}

TEST_F(GameBuildingTest, RecordsOfMissingCatalogueIdsAreSkipped)
{
    engine::LogCapture log;
    // Five records give two buildings: an id without an entry, a number in place of a text id and
    // an unknown class each cost only their own record, and the rest keep their order.
    const Record records = Record::array({Record{{"id", "farm_9"}}, Record{{"id", "farm_1"}}, Record{{"id", 7}},
                                          Record{{"id", "farm_2"}, {"class", "castle"}}, Record{{"id", "farm_2"}}});
    auto built = objects().gameBuildings(GameUnitsParams{records, "human"});
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0]->id(), "farm_1");
    EXPECT_EQ(built[1]->id(), "farm_2");
}

} // namespace
