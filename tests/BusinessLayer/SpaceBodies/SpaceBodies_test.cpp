/*
 * Checks live galaxies, planets, cells, holes and pumps built from small catalogue records, with a
 * saved record laid over them where a test needs one. The usual path is to wrap a catalogue object
 * in a live one, change it or its save, and read the result back. The catalogue decides which
 * systems and ores exist, while the save supplies their changing values. The last tests look up
 * planet art, which also depends on whether a cursor over the galaxy stands in a generated system.
 */
#include "BusinessLayer/BaseObjects/BaseGalaxy.hpp"
#include "BusinessLayer/GameObjects/GalaxyObjects.hpp"
#include "BusinessLayer/GameObjects/GameGalaxy.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetHole.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetPomp.hpp"
#include "SpaceBodyFixture.hpp"

#include <gtest/gtest.h>

namespace {

using namespace spacefixture;

const ResourceType* feature(const char* name)
{
    return ResourceTypes::type("features", name);
}

// Returns -1 when the object has no resource for the option, which tells a missing counter from
// one that stands at 0.
double valueOf(GameObject& object, const char* option)
{
    Resource* resource = object.getCurrentObjectForOption(feature(option));
    return resource ? engine::asNumber(resource->getValue()) : -1;
}

// The contents must not be null and must hold the keyed map, as std::get throws for another
// alternative. The reference points into the owner's contents, so the owner has to outlive its
// use.
const std::map<std::string, GameObjectPtr>& keyed(const CapacityContents* contents)
{
    return std::get<std::map<std::string, GameObjectPtr>>(*contents);
}

TEST(SpaceBodies, HolesOrPumpsAndWhatAPlanetWithoutThemGives)
{
    // With both keys in the record the pumps win, and holes() stays null.
    auto both = planet(
        Record{{"holes", {{"1", Record::object()}}}, {"pomps", {{"1", Record::object()}, {"2", Record::object()}}}});
    EXPECT_EQ(both->holes(), nullptr);
    ASSERT_NE(both->pomps(), nullptr);
    EXPECT_EQ(keyed(both->pomps()).size(), 2u);
    auto& pump = *keyed(both->pomps()).at("2");
    EXPECT_EQ(valueOf(pump, "researched"), 0);
    // Counters are saved even at 0. The pump's key in the record, "2", serves as its holeId.
    EXPECT_EQ(pump.dataForSave()["params"]["features"], (Record{{"researched", 0}, {"visits", 0}}));
    EXPECT_EQ(dynamic_cast<GameSpaceBody&>(pump).idData(), (Record{{"holeId", "2"}}));

    // A planet with nothing but a view still answers: the absent parts are null and the hole ids
    // read "-1". The list of one view reads as its single item, and the planet id "3" is the
    // fixture's default.
    auto bare = planet(Record{{"viewParams", {{"view", {"4"}}}}});
    EXPECT_EQ(bare->holes(), nullptr);
    EXPECT_EQ(bare->pomps(), nullptr);
    EXPECT_EQ(bare->cells(), nullptr);
    EXPECT_EQ(bare->viewParams()["view"], "4");
    EXPECT_EQ(bare->idData(), (Record{{"planetId", "3"}, {"holeIds", "-1"}, {"holeId", "-1"}}));
    EXPECT_EQ(bare->getCurrentListForOption(ResourceTypes::type("planet", "cells")), nullptr);
}

TEST(SpaceBodies, HoleOreLeftComesFromTheSaveEvenWhenZero)
{
    // Each ore number is a percentage of maxCapacity: 50 of 300 gives 150, 25 gives 75 and 10
    // gives 30.
    const Record entry =
        Record{{"holes", {{"1", Record::object()}}},
               {"holeResourcesParams",
                {{"maxCapacity", 300}, {"oreData", {{"stones", {{"1", 50}, {"2", 25}}}, {"flora", {{"1", 10}}}}}}}};
    auto fresh = planet(entry);
    auto& hole = dynamic_cast<GameSpaceBodyPlanetHole&>(*keyed(fresh->holes()).at("1"));
    ASSERT_TRUE(hole._currentResourceOptions);
    EXPECT_EQ(engine::asNumber(hole._currentResourceOptions->at("stones").at("1").getValue()), 150);
    EXPECT_EQ(engine::asNumber(hole._currentResourceOptions->at("stones").at("2").getValue()), 75);
    EXPECT_EQ(engine::asNumber(hole._currentResourceOptions->at("flora").at("1").getValue()), 30);

    Record saved = fresh->dataForSave()["params"];
    // This has to be a reference, so that the edits below land in saved before it is handed to the
    // new planet.
    Record& holeRecord = saved["capacity"]["holes"]["1"]["params"];
    // The save names a single ore, at 0. That 0 must win over the computed 150, or a used-up ore
    // would fill again on loading. Ores missing from the save get their computed amounts.
    holeRecord["currentResourceOptions"] = Record{{"stones", {{"1", 0}}}};
    holeRecord["features"]["hasBolide"] = 1;
    auto restored = planet(entry, saved);
    auto& again = dynamic_cast<GameSpaceBodyPlanetHole&>(*keyed(restored->holes()).at("1"));
    EXPECT_EQ(engine::asNumber(again._currentResourceOptions->at("stones").at("1").getValue()), 0);
    EXPECT_EQ(engine::asNumber(again._currentResourceOptions->at("stones").at("2").getValue()), 75);
    EXPECT_EQ(engine::asNumber(again._currentResourceOptions->at("flora").at("1").getValue()), 30);
    EXPECT_EQ(valueOf(again, "hasBolide"), 1);
    // Saving writes the complete table, including the ores that the loaded record had left out.
    EXPECT_EQ(again.dataForSave()["params"]["currentResourceOptions"],
              (Record{{"flora", {{"1", 30}}}, {"stones", {{"1", 0}, {"2", 75}}}}));
}

TEST(SpaceBodies, ClearingACellKeepsOnlyTheHomeLake)
{
    for (const bool home : {true, false}) {
        SCOPED_TRACE(home ? "home" : "other");
        // Content fills the first cells, so the one wall is on cell 1 and cell 2 has no content.
        Record cells = Record{{"walls", {{"count", 1}}}};
        if (home) {
            cells["homeplanet"] = true;
        }
        auto body = planet(Record{{"cells", cells}});
        auto& wall = cell(*body, 1);
        ASSERT_EQ(contentOf(wall), "wall");
        // The wall also gets the lake's tile and a quest, so clearCell has two kinds of content to
        // remove. On the home planet the "hole_0" tile must outlive the clearing, as it marks the
        // lake; elsewhere it turns to grass.
        wall.customParams()["_tileId"] = "hole_0";
        wall.customParams()["questData"] = Record{{"questId", "1"}};
        wall.clearCell();
        EXPECT_EQ(contentOf(wall), "grass");
        EXPECT_EQ(wall.tileType(), home ? "hole_0" : "grass");
        auto& rock = cell(*body, 2);
        // A tile other than the lake's goes back to grass on both planets.
        rock.customParams()["_tileId"] = "mountain_1";
        rock.clearCell();
        EXPECT_EQ(rock.tileType(), "grass");
        EXPECT_EQ(rock.idData(), (Record{{"cellId", "2"}}));
    }
}

TEST(SpaceBodies, PlanetNames)
{
    struct Case {
        const char* view;
        bool home;
        const char* seed;
        const char* name;
    };
    // The home planet's name comes from its view and not from the saved seed: "28" gives "p0" and
    // "7" gives "p0_0". Elsewhere the saved "_pName" is the name.
    for (const Case& c :
         {Case{"28", true, "p3-10", "p0"}, Case{"7", true, "p3-10", "p0_0"}, Case{"7", false, "p57-312", "p57-312"}}) {
        Record entry = Record{{"viewParams", {{"view", {c.view}}}}};
        if (c.home) {
            entry["cells"] = Record{{"homeplanet", true}};
        }
        auto body = planet(entry, Record{{"customParams", {{"_pName", c.seed}}}});
        EXPECT_EQ(body->name(), c.name) << c.view;
    }
    // A new planet draws its seed once and keeps it.
    engine::seedRandom(4);
    auto fresh = planet(Record::object());
    const std::string seed = fresh->customParams()["_pName"];
    // With position 0, rfind can match only at the start, so this asks whether the seed begins
    // with "p".
    EXPECT_EQ(seed.rfind("p", 0), 0u);
    EXPECT_NE(seed.find('-'), std::string::npos);
}

// The entries are uneven on purpose of coverage: system "2" has no text and no view, and type "7"
// alone has clouds and a file name of its own.
Record galaxyEntry()
{
    return Record::parse(R"({"capacity": {
        "planetSystems": {
            "1": {"title": {"name": "ps1_name", "text": "ps1_text"},
                  "viewParams": {"position": [100, 200], "colors": [{"main": [255, 200, 0], "secondary": [255, 90, 0]}]}},
            "2": {"title": {"name": "ps2_name"}}},
        "planetTypes": {
            "14": {},
            "7": {"files": {"battle-bg": "terra"}, "cloudColor": [1, 1, 1], "cloudParams": {"cloudsAlpha": 0.3}},
            "18": {}}}})");
}

// Parses the catalogue afresh for each galaxy, so a reloaded one differs from the first only by
// its save.
std::shared_ptr<GameGalaxy> galaxy(const std::optional<Record>& saved = {})
{
    BaseData data;
    data.id = "1";
    data.params = std::make_shared<Record>(galaxyEntry());
    return std::make_shared<GameGalaxy>(GameObjectInit{saved, std::make_unique<BaseGalaxy>(data), nullptr});
}

TEST(SpaceBodies, GalaxySystemsVisitsAndSaveRecord)
{
    auto live = galaxy();
    ASSERT_EQ(live->planetSystems().size(), 2u);
    auto& home = *live->planetSystems().at("1");
    EXPECT_EQ(home.name(), "ps1_name");
    EXPECT_EQ(home.description(), "ps1_text");
    EXPECT_EQ(home.colors().size(), 1u);
    EXPECT_EQ(home.coordinates()->x(), 100);
    EXPECT_EQ(home.coordinates()->d(), 100);
    EXPECT_EQ(home.idData(),
              (Record{{"planetSystemId", "1"}, {"planetId", "-1"}, {"holeIds", "-1"}, {"holeId", "-1"}}));
    EXPECT_EQ(home.toBlackHoleId(), "0");
    EXPECT_EQ(home.toBlackholeTitle(), "ship.toBlachole");
    EXPECT_EQ(live->planetSystems().at("2")->name(), "ps2_name");

    // Visits grow without a limit, also below zero.
    home.incCurrentValueForOption(1e6, feature("visits"));
    // The count goes from 1000000 to -1000000, and adding 1000003 later leaves the 3 that the save
    // must hold.
    home.incCurrentValueForOption(-2e6, feature("visits"));
    EXPECT_EQ(valueOf(home, "visits"), -1e6);
    home.incCurrentValueForOption(1e6 + 3, feature("visits"));
    home.customParams()["seen"] = true;

    const Record record = live->saveData();
    EXPECT_FALSE(record.contains("class"));
    EXPECT_EQ(record["params"]["capacity"]["planetSystems"]["1"]["params"]["features"]["visits"], 3);

    // A save without an entry for system "2" still gives that system, with no visits.
    Record saved = record["params"];
    saved["capacity"]["planetSystems"].erase("2");
    auto restored = galaxy(saved);
    EXPECT_EQ(valueOf(*restored->planetSystems().at("1"), "visits"), 3);
    EXPECT_EQ(restored->planetSystems().at("1")->customParams()["seen"], true);
    EXPECT_EQ(valueOf(*restored->planetSystems().at("2"), "visits"), 0);
}

TEST(SpaceBodies, PlanetTypesArtAndShaderNumbers)
{
    auto live = galaxy();
    const PlanetType gas = *live->planetTypeForId("14");
    // Art is named by the type's id unless "files" gives another name for that piece. Type "7"
    // renames just its battle background, so its texture still carries the 7.
    EXPECT_EQ(gas.textureBg(), "GameResources/planets/14_texture@2x.jpg");
    EXPECT_EQ(gas.battleTileBg("mountain_0"), "GameResources/planets/14_battle-mountain_0@2x.png");
    EXPECT_EQ(gas.runnerSkyBg(), "GameResources/planets/14_runner-sky@2x.jpg");
    const PlanetType terra = *live->planetTypeForId("7");
    EXPECT_EQ(terra.battleBg(), "GameResources/planets/terra_battle-bg@2x.jpg");
    EXPECT_EQ(terra.textureBg_mini(), "GameResources/planets/7_texture_mini@2x.jpg");
    EXPECT_FALSE(live->planetTypeForId("99"));

    // Some of these numbers are drawn anew at each call, so twenty calls probe the ranges: from
    // 0.42 to below 0.48 for "14", and from 0.52 to below 0.57 for the cloudy "7". Index 6 carries
    // the record's cloudsAlpha.
    for (int i = 0; i < 20; ++i) {
        const auto even = gas.visualParams();
        EXPECT_EQ(even[0], 0);
        EXPECT_EQ(even[5], 0);
        EXPECT_EQ(even[6], 0);
        EXPECT_GE(even[3], 0.42);
        EXPECT_LT(even[3], 0.48);
        EXPECT_EQ(even[3], even[4]);
        const auto clouds = terra.visualParams();
        EXPECT_EQ(clouds[0], 0.6);
        EXPECT_EQ(clouds[5], 0.5);
        EXPECT_EQ(clouds[6], 0.3);
        EXPECT_GE(clouds[3], 0.52);
        EXPECT_LT(clouds[3], 0.57);
    }
    // Types "12" and "24" are expected at exactly 0.5 where the types above draw, and for "24" a
    // cloud colour does not change that.
    EXPECT_EQ(PlanetType("12", Record::object()).visualParams()[3], 0.5);
    EXPECT_EQ(PlanetType("24", Record{{"cloudColor", {1, 2, 3}}}).visualParams()[4], 0.5);
    const auto ocean = live->planetTypeForId("18")->visualParams();
    EXPECT_EQ(ocean[0], 1);
    EXPECT_EQ(ocean[1], 1);
    EXPECT_EQ(ocean[2], 0.65);
    EXPECT_EQ(ocean[6], 0.8);

    // An id without a title answers "?" instead of failing. Having visual numbers does not imply a
    // title, as "12" and "24" show.
    for (const char* unknown : {"9", "12", "24", "28"}) {
        EXPECT_EQ(live->planetLocTitles(unknown).t, "?");
        EXPECT_EQ(live->planetLocTitles(unknown).st, "?");
    }
    EXPECT_EQ(live->planetLocTitles("11").st, "p_terrapuzir");
}

// A body standing for a generated planet: its view record is in its custom params.
class GeneratedLike : public GameSpaceBody {
public:
    // Starts from an empty init, without a catalogue object, and writes the view straight into the
    // custom params.
    explicit GeneratedLike(Record view) : GameSpaceBody(GameObjectInit{})
    {
        _customParams["planetView"] = std::move(view);
    }
    bool isGenerated() const override { return true; }
};

TEST(SpaceBodies, PlanetTypesInTheGeneratedSystemComeFromItsPlanets)
{
    auto live = galaxy();
    // While this cursor lives, type lookups on the same galaxy go by its system and planets.
    // Resetting it at the end brings the catalogue's answers back.
    auto cursor = GalaxyObjects::newWithGalaxy(live);
    cursor->planetSystem = std::make_shared<GeneratedLike>(Record::object());
    // The planet answers for id "7" through its defaultFile. Its record then stands in for the
    // whole catalogue type, which is why the result has no clouds although the catalogue's "7" has
    // them.
    cursor->planets = SpaceBodyMap{
        {"1", std::make_shared<GeneratedLike>(Record{{"defaultFile", "7"}, {"files", {{"texture", "gen"}}}})}};
    const PlanetType generated = *live->planetTypeForId("7");
    EXPECT_EQ(generated.textureBg(), "GameResources/planets/gen_texture@2x.jpg");
    EXPECT_FALSE(generated.hasClouds());
    // The catalogue has neither "hangar" nor "99". In a generated system such an id still gives a
    // type, with the id as its file name, whereas without the cursor "99" gives none.
    const PlanetType hangar = *live->planetTypeForId("hangar");
    EXPECT_EQ(hangar.battleBg(), "GameResources/planets/hangar_battle-bg@2x.jpg");
    // A battle map that no planet of the system shows keeps the catalogue type's art.
    cursor->planets = SpaceBodyMap{{"1", std::make_shared<GeneratedLike>(Record{{"defaultFile", "14"}})}};
    EXPECT_EQ(live->planetTypeForId("7")->battleBg(), "GameResources/planets/terra_battle-bg@2x.jpg");
    EXPECT_EQ(live->planetTypeForId("99")->battleBg(), "GameResources/planets/99_battle-bg@2x.jpg");
    cursor.reset();
    EXPECT_TRUE(live->planetTypeForId("7")->hasClouds());
}

} // namespace
