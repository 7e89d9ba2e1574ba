/*
 * Builds units of sixteen families from one shared catalogue and compares what their classes make
 * of it: texts, skeleton data, shop lists and converter looks. UnitRacesTest writes the same
 * entries to the path of every family, and unit() then builds a family and id from them. Since the
 * input is equal, a difference between two families comes from their classes and not from the
 * data. Most tests are tables of cases, so a new race needs a row in kRaceFiles before it can
 * appear in them.
 */
#include "BusinessLayer/GameObjects/GameUnitAnubis.hpp"
#include "BusinessLayer/GameObjects/GameUnitBears.hpp"
#include "BusinessLayer/GameObjects/GameUnitBeast.hpp"
#include "BusinessLayer/GameObjects/GameUnitDroidSoldier.hpp"
#include "BusinessLayer/GameObjects/GameUnitDroidWorker.hpp"
#include "BusinessLayer/GameObjects/GameUnitEmbrion.hpp"
#include "BusinessLayer/GameObjects/GameUnitFlora.hpp"
#include "BusinessLayer/GameObjects/GameUnitGray.hpp"
#include "BusinessLayer/GameObjects/GameUnitHodun.hpp"
#include "BusinessLayer/GameObjects/GameUnitIglun.hpp"
#include "BusinessLayer/GameObjects/GameUnitPandalorec.hpp"
#include "BusinessLayer/GameObjects/GameUnitPolzun.hpp"
#include "BusinessLayer/GameObjects/GameUnitSlug.hpp"
#include "BusinessLayer/GameObjects/GameUnitSpacesuit.hpp"
#include "BusinessLayer/GameObjects/GameUnitTiles.hpp"
#include "BusinessLayer/GameObjects/GameUnitZavr.hpp"
#include "BusinessLayer/GameObjects/ShipFixture.hpp"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using engine::Record;
using fixture::feature;

// Every race's catalogue holds the same entries: art ids that the version rules tell apart, one with an art
// folder of its own, one without armor and one with armor 0.
const Record kRaceEntries = Record::parse(R"({"objects": {
    "1": {"features": {"armor": 5, "life": 10}, "viewParams": {"spineInfoViewScale": 2, "pngfile": "1p"}},
    "4": {"features": {"armor": 5}}, "5": {"features": {"armor": 5}}, "8": {"features": {"armor": 5}},
    "9": {"features": {"armor": 5}}, "10": {"features": {"armor": 5}}, "11": {"features": {"armor": 5}},
    "25": {"features": {"armor": 5}}, "26": {"features": {"armor": 5}}, "27": {"features": {"armor": 5}},
    "28": {"features": {"armor": 5}},
    "7": {"features": {"armor": 5}, "viewParams": {"file": "3", "spineConfVScale": 0.5}},
    "40": {"features": {"life": 5}}, "41": {"features": {"armor": 0, "life": 5}}}})");

// The first column is the family name that unit() takes, the second the catalogue's path below
// initData without its ending. The version suffixes belong to the path: with another name the
// entries would land in a different file from the one ShipTest filled.
const char* const kRaceFiles[][2] = {
    {"anubis", "Units/Anubis"},
    {"bears", "Units/Bears"},
    {"beast", "Units/Beast_v3"},
    {"flora", "Units/Flora_v3"},
    {"gray", "Units/Gray_v3"},
    {"hodun", "Units/Hodun"},
    {"iglun", "Units/Iglun"},
    {"pandalorec", "Units/Pandalorec"},
    {"polzun", "Units/Polzun"},
    {"slug", "Units/Slug"},
    {"tiles", "Units/Tiles"},
    {"zavr", "Units/Zavr"},
    {"soldiers", "Units/Soldiers_v3"},
    {"workers", "Units/Workers_v3"},
    {"spacesuits", "Units/Spacesuits_v4"},
    {"embrions", "Units/Embrions"},
};

class UnitRacesTest : public shipfixture::ShipTest {
protected:
    // ShipTest has to run first, because it writes five of these paths too and the later write
    // must win. Soldier 1 therefore has armor 5 and no weapons here, not the armor 50 and the
    // weapon lists of kSoldiers.
    void SetUp() override
    {
        ShipTest::SetUp();
        for (const auto& [family, path] : kRaceFiles) {
            res_.write(std::string("initData/") + path + ".json", kRaceEntries);
        }
    }
    // The default id 1 is the entry with a view scale of 2 and the page folder "1p"; several
    // expected values below rest on these two.
    std::shared_ptr<GameUnit> unit(const std::string& family, const std::string& id = "1")
    {
        return buildAs<GameUnit>(family, id);
    }
};

// Writes each type as group and name, such as "features.armor", so that a failed comparison prints
// readable words instead of addresses.
std::vector<std::string> names(const std::vector<const ResourceType*>& types)
{
    std::vector<std::string> out;
    for (const ResourceType* type : types) {
        // A null entry becomes "?" and fails the comparison without crashing the test.
        out.push_back(type ? type->parentType + "." + type->name : "?");
    }
    return out;
}

TEST_F(UnitRacesTest, EveryFamilyBuildsItsOwnClassWithItsTypeAndTexts)
{
    struct Case {
        const char* family;
        // Held by reference because a type_info cannot be copied; typeid results live until the
        // program ends.
        const std::type_info& type;
        const char* kind;
        const char* name;
        const char* fullName;
        const char* description;
        const char* shop;
        // One flag stands for two expectations: no update button and no custom description
        // parameters. A family that has just one of them does not fit this table.
        bool reducedInfo;
    };
    // The texts are missing in the fixture, so each shows its key.
    const Case cases[] = {
        {"anubis", typeid(GameUnitAnubis), "units.anubis", "anubis_1_name", "anubis_1_name", "", "", true},
        {"bears", typeid(GameUnitBears), "units.bears", "bears_1_name", "bears_1_name", "bears_1_dscrp", "", false},
        {"beast", typeid(GameUnitBeast), "units.beast", "beast_1_name", "beast_1_name", "", "", true},
        {"flora", typeid(GameUnitFlora), "units.flora", "flora_1_name", "flora_1_name", "", "", true},
        {"gray", typeid(GameUnitGray), "units.gray", "gray_1_name", "gray_1_name", "gray_1_dscrp", "", false},
        {"hodun", typeid(GameUnitHodun), "units.hodun", "hodun_1_name", "hodun_1_name", "", "", true},
        {"iglun", typeid(GameUnitIglun), "units.iglun", "iglun_1_name", "iglun_1_name", "", "", true},
        {"pandalorec", typeid(GameUnitPandalorec), "units.pandalorec", "pandalorec_1_name", "pandalorec_1_name_full",
         "", "buy_pandalorec_id_1_dscrp", true},
        {"polzun", typeid(GameUnitPolzun), "units.polzun", "polzun_1_name", "polzun_1_name", "", "", true},
        {"slug", typeid(GameUnitSlug), "units.slug", "slug_1_name", "slug_1_name", "", "", true},
        // Tiles units are named with the beasts' key.
        {"tiles", typeid(GameUnitTiles), "units.tiles", "beast_1_name", "beast_1_name", "", "", true},
        {"zavr", typeid(GameUnitZavr), "units.zavr", "zavr_1_name", "zavr_1_name", "", "", true},
        {"soldiers", typeid(GameUnitDroidSoldier), "units.soldiers", "soldier_1_name", "soldier_1_name_full",
         "soldier_1_dscrp", "buy_soldier_id_1_dscrp", false},
        {"workers", typeid(GameUnitDroidWorker), "units.workers", "worker_1_name", "worker_1_name", "worker_1_dscrp",
         "", false},
        {"spacesuits", typeid(GameUnitSpacesuit), "stock.spacesuits", "", "", "spacesuite_1_dscrp", "", false},
        {"embrions", typeid(GameUnitEmbrion), "stock.embrions", "embrion", "embrion", "spacesuite_1_dscrp", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        auto built = unit(c.family);
        // A failed ASSERT leaves the whole test, so the families after this one are not checked in
        // that run.
        ASSERT_TRUE(built);
        // Compares the exact class of the object behind the pointer; a class derived from the
        // expected one would fail, which a dynamic cast would let through.
        EXPECT_EQ(typeid(*built), c.type);
        ASSERT_TRUE(built->unitType());
        EXPECT_EQ(built->unitType()->key(), c.kind);
        EXPECT_EQ(built->name(), c.name);
        // Only pandalorecs and soldiers have a separate full name; for the rest the long form must
        // equal the short one.
        EXPECT_EQ(built->name(true), c.fullName);
        EXPECT_EQ(built->description(), c.description);
        EXPECT_EQ(built->descriptionShop(), c.shop);
        // The std::string is needed, since comparing two char pointers would compare addresses and
        // not letters.
        EXPECT_EQ(built->hasSpineObject(), std::string(c.family) != "embrions");
        // The class is the save record's, so a saved unit comes back as the same race.
        EXPECT_EQ(built->dataForSave()["class"], built->unitType()->name);
        const InfoViewParams info = built->infoViewParams();
        EXPECT_EQ(info.showUpdateButton, !c.reducedInfo);
        EXPECT_EQ(info.customDescriptionViewParams.empty(), c.reducedInfo);
        ASSERT_TRUE(info.descriptionView);
        // The entry's info-view scale is 2, yet 0.3 is expected for every family: this scale is
        // not multiplied, unlike the converter's scale in ConverterLooks.
        EXPECT_EQ(info.descriptionView->spineScale, 0.3);
    }
}

// The lists are compared as vectors, so the order of the options counts as well as their choice.
// Pandalorecs show life after armor, soldiers leave it out.
TEST_F(UnitRacesTest, ShopListsOfPartners)
{
    EXPECT_EQ(names(unit("pandalorec")->shopUnitInfoOptions()),
              (std::vector<std::string>{"features.armor", "features.life", "features.damage", "features.accuracy",
                                        "features.response"}));
    EXPECT_EQ(
        names(unit("soldiers")->shopUnitInfoOptions()),
        (std::vector<std::string>{"features.armor", "features.damage", "features.accuracy", "features.response"}));
    // The others take the catalogue's list.
    EXPECT_EQ(names(unit("spacesuits")->shopUnitInfoOptions()),
              names(unit("spacesuits")->baseObject().shopUnitInfoOptions()));
}

// The same ids mean different things to different families: 5 gives version 3.8 for spacesuits but
// not for soldiers. The ids are chosen on both sides of a change, such as 25 and 26 for soldiers
// or 27 and 28 for gray.
TEST_F(UnitRacesTest, SkeletonVersionByArtId)
{
    struct Case {
        const char* family;
        std::vector<std::string> threeEight;
        std::vector<std::string> older;
    };
    // For spacesuits 8 and 11 are in while 9 and 10 are out, so the rule cannot be reduced to
    // "from this id on".
    const Case cases[] = {
        {"gray", {"28"}, {"1", "27", "7"}},
        {"soldiers", {"4", "26", "27"}, {"5", "25", "1"}},
        {"spacesuits", {"5", "8", "11", "28"}, {"9", "10", "4"}},
        {"embrions", {"5", "8", "11"}, {"9", "10"}},
        {"anubis", {"1", "9", "7"}, {}},
        {"pandalorec", {"1", "25"}, {}},
        // The live unit's rule keeps whatever the view parameters give.
        {"beast", {}, {"1", "5", "28"}},
        {"workers", {}, {"4", "26"}},
    };
    for (const Case& c : cases) {
        for (const std::string& id : c.threeEight) {
            EXPECT_EQ(unit(c.family, id)->spineData()["spineVersion"], "3.8") << c.family << " " << id;
        }
        for (const std::string& id : c.older) {
            // The key must be absent altogether; an empty version string would fail here.
            EXPECT_FALSE(unit(c.family, id)->spineData().contains("spineVersion")) << c.family << " " << id;
        }
    }
}

TEST_F(UnitRacesTest, SkeletonFoldersTintsAndPageFolders)
{
    // The art folder follows the view parameters' file, and the view parameters are copied.
    Record look = unit("gray", "7")->spineData();
    // Entry 7 names "3" as its file, so the folder ends in 3 and not in the unit's own id.
    EXPECT_EQ(look["fileName"], "GameResources/units/gray/3/");
    EXPECT_EQ(look["jsonFile"], "ani.json");
    EXPECT_EQ(look["spineConfVScale"], 0.5);
    // Page folders: soldiers, pandalorecs and crew members; the others pass the entry unchanged.
    EXPECT_EQ(unit("soldiers")->spineData()["pngfile"], "GameResources/units/soldiers/1p/");
    EXPECT_EQ(unit("pandalorec")->spineData()["pngfile"], "GameResources/units/pandalorec/1p/");
    EXPECT_EQ(unit("spacesuits")->spineData()["pngfile"], "GameResources/units/spacesuits/1p/");
    // Beasts also get the family folder put before "1p", while gray and embryos, checked next,
    // keep the bare name from the entry.
    EXPECT_EQ(unit("beast")->spineData()["pngfile"], "GameResources/units/beast/1p/");
    EXPECT_EQ(unit("gray")->spineData()["pngfile"], "1p");
    EXPECT_EQ(unit("embrions")->spineData()["pngfile"], "1p");

    // Drawn as an enemy: the live unit's rule and the crew member tint, the other own records do not.
    for (const auto& [family, tinted] :
         {std::pair{"beast", true}, std::pair{"flora", true}, std::pair{"workers", true}, std::pair{"spacesuits", true},
          std::pair{"gray", false}, std::pair{"soldiers", false}, std::pair{"embrions", false},
          std::pair{"zavr", false}}) {
        // A new unit is built for each pair, so the enemy flag set on one cannot reach the next.
        auto enemy = unit(family);
        enemy->customParams()["drawAsEnemy"] = true;
        // Checks only that drawing parameters are present, not which tint they hold. Entry 1 has
        // none of its own, so they can only come from the enemy rule.
        EXPECT_EQ(enemy->spineData().contains("drawParams"), tinted) << family;
    }
}

// Covers the two looks of a converter entry: a scaled skeleton without an avatar, or an avatar
// picture with its sizes. Which one a droid or crew member gets depends on its armor.
TEST_F(UnitRacesTest, ConverterLooks)
{
    struct Case {
        const char* family;
        double scale;
    };
    for (const Case c : {Case{"anubis", 0.15}, Case{"hodun", 0.17}, Case{"pandalorec", 0.17}, Case{"polzun", 0.17},
                         Case{"tiles", 0.15}, Case{"gray", 0.15}}) {
        const ConverterViewParams look = unit(c.family)->converterViewParams();
        EXPECT_FALSE(look.avatarPath) << c.family;
        // Times the info-view scale of 2.
        EXPECT_DOUBLE_EQ(look.spineScale.value_or(0), c.scale * 2) << c.family;
    }
    // Droids and crew show their shop avatar while armoured (no armor option counts as armoured).
    const ConverterViewParams soldier = unit("soldiers")->converterViewParams();
    EXPECT_EQ(soldier.avatarPath, "GameResources/interface/shop/shop-machinery-soldier-1@2x.png");
    EXPECT_EQ(soldier.avatarSize, (ContentSize{142.857, 171.429}));
    // Both sizes keep the same proportions: 100 / 120 and 142.857 / 171.429 are each about 0.833.
    EXPECT_EQ(soldier.avatarConvertSize, (ContentSize{100, 120}));
    // Entry 40 has life but no armor option, which is the case that still counts as armoured.
    const ConverterViewParams crew = unit("spacesuits", "40")->converterViewParams();
    EXPECT_EQ(crew.avatarPath, "GameResources/interface/shop/shop-machinery-spacesuit-40@2x.png");
    EXPECT_EQ(crew.avatarOffset, (ContentSize{0, 20}));
    EXPECT_EQ(unit("workers")->converterViewParams().avatarPath,
              "GameResources/interface/shop/shop-machinery-worker-1@2x.png");
    for (const char* family : {"soldiers", "workers", "spacesuits"}) {
        // Entry 41 has armor 0, so the avatar gives way to the skeleton. It has no view parameters
        // either, so the scale stays at 0.15 and is not doubled.
        const ConverterViewParams dead = unit(family, "41")->converterViewParams();
        EXPECT_FALSE(dead.avatarPath) << family;
        EXPECT_EQ(dead.spineScale, 0.15) << family;
    }
    const ConverterViewParams embryo = unit("embrions")->converterViewParams();
    EXPECT_EQ(embryo.avatarPath, "GameResources/units/embrion_person@2x.png");
    EXPECT_EQ(embryo.avatarSize, (ContentSize{150, 277.5}));
    // Again in proportion: 150 / 100 and 277.5 / 185 are both 1.5.
    EXPECT_EQ(embryo.avatarConvertSize, (ContentSize{100, 185}));
}

// The answer is the playing time in milliseconds, the skeleton's 1.5 s divided by the pace. The
// function is called on the class without a unit, so the fake skeleton is all it needs.
TEST_F(UnitRacesTest, PolzunPlaysAtItsOwnPaces)
{
    shipfixture::FakeSkeleton skeleton({"idle", "walk2", "attack1"});
    const auto& types = GameUnit::spineAnimationTypes();
    // At a pace of 1.6 this is 937.5 ms; the attack below at 0.9 takes about 1666.7 ms.
    EXPECT_DOUBLE_EQ(GameUnitPolzun::playAnimation(skeleton, types.at("walk2"), true), 1.5 / 1.6 * 1000);
    EXPECT_EQ(skeleton.timeScale, 1.6);
    EXPECT_EQ(skeleton.played.name, "walk2");
    EXPECT_TRUE(skeleton.played.loop);
    EXPECT_DOUBLE_EQ(GameUnitPolzun::playAnimation(skeleton, types.at("attack1"), false), 1.5 / 0.9 * 1000);
    EXPECT_EQ(skeleton.timeScale, 0.9);
    GameUnitPolzun::playAnimation(skeleton, types.at("idle"), true);
    // Idle is checked against a range, from 0.2 up to but not including 0.9, so the test does not
    // depend on one exact pace.
    EXPECT_GE(skeleton.timeScale, 0.2);
    EXPECT_LT(skeleton.timeScale, 0.9);
    // A missing animation plays idle in a loop and answers 0; without idle nothing plays.
    EXPECT_EQ(GameUnitPolzun::playAnimation(skeleton, types.at("death"), false), 0);
    EXPECT_EQ(skeleton.played.name, "idle");
    EXPECT_TRUE(skeleton.played.loop);
    shipfixture::FakeSkeleton bare({"walk"});
    EXPECT_EQ(GameUnitPolzun::playAnimation(bare, types.at("death"), false), 0);
    // With neither the wanted animation nor idle, the tracks must not even be cleared, so whatever
    // was playing goes on.
    EXPECT_EQ(bare.clears, 0);
}

// Keeps "no generation" apart from "generation 0": the shared entries have no such key, so the
// first check expects an empty optional.
TEST_F(UnitRacesTest, GenerationStaysAbsentWhenTheEntryHasNone)
{
    EXPECT_FALSE(unit("gray")->generation());
    // Replaces the shared zavr entries, and has to come before this test builds its first zavr.
    res_.write("initData/Units/Zavr.json",
               Record::parse(R"({"objects": {"1": {"generation": 0}, "2": {"generation": 3}}})"));
    // An empty optional does not compare equal to 0, so this passes only when the zero was really
    // read from the entry.
    EXPECT_EQ(unit("zavr", "1")->generation(), 0);
    EXPECT_EQ(unit("zavr", "2")->generation(), 3);
}

} // namespace
