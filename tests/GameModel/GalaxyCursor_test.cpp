/*
 * Moves a galaxy cursor from place to place over small JSON resources and checks which system,
 * planet, hole, pump and texts it points at after each move. A test builds the cursor with
 * loadGalaxy, changes the location through moveTo and reads the result from the same cursor
 * object, so each step depends on the state the earlier moves left. Saves are written through the
 * model and read back from the documents, which shows what survives a flight, a language change or
 * a damaged file. The last two tests leave the cursor aside and check how unit generations add up
 * to an army level.
 */
#include "BusinessLayer/GameObjects/GameGalaxy.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanet.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetCell.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameModel/ModelFixture.hpp"
#include "GenGalaxy/GeneratedPlanet.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

// The type ids 7, 14 and 28 are the ones the "view" entries of the system files refer to. Only
// type 7 names a texture, so the texture checks are made on planets that use it.
const Record kGalaxy = Record::parse(R"({"objects": {"1": {"capacity": {
    "planetSystems": {"1": {"title": {"name": "ps1"}}, "2": {"title": {"name": "ps2"}}},
    "planetTypes": {"7": {"files": {"texture": "terra"}}, "14": {}, "28": {}}}}}})");
// currentId has to be a key of "galaxy", because loadGalaxy looks the current galaxy up with at().
const Record kStartGalaxy = Record::parse(R"({"currentId": "1", "galaxy": {"1": {"id": "1"}}})");
// Planet 1 has pomps and no holes, planet 2 has holes and no pomps, and planet 3 has neither, so
// the same holeId can be tried against different kinds of planet. Planet 2 also carries cells of
// several kinds, to have something worth comparing after a save and a rebuild.
const Record kSystem1 = Record::parse(R"({
    "1": {"viewParams": {"position": [100, 100, 90], "view": ["14"]}, "pomps": {"1": {}, "2": {}},
          "cells": {"battles": [{"text": "pump1"}]}},
    "2": {"viewParams": {"position": [300, 200, 120], "view": ["7"]}, "holes": {"1": {}, "2": {}},
          "holeResourcesParams": {"maxCapacity": 100, "oreData": {"stones": {"1": 100}}},
          "cells": {"homeplanet": true, "quests": {"count": 2, "total": 4, "qtype": "1"}, "walls": {"count": 3},
                    "battles": [{"text": "home1"}], "tutorialbattle": {"text": "tut"}}},
    "3": {"viewParams": {"position": [500, 300, 60], "view": ["28"]}}})");
const Record kSystem2 = Record::parse(R"({"1": {"viewParams": {"view": ["7"]}}})");
// The lists of stars, structures, planet types, planets and enemies have one entry each, so a draw
// from them has one outcome. The structure has two planet places and one jump place, and the tests
// expect three bodies in the generated system.
const Record kGen = Record::parse(R"({
    "randomTestParams": {"stars": ["s"], "structuries": ["two"],
        "planetTypes": [{"type": "kamenKarlik", "randIs": 99, "randEnemy": 99, "planets": ["mars"], "enemies": ["gray"]}],
        "enemyTypes": {"gray": ["g1"]}},
    "stars": {"s": {"main": [1, 2, 3], "secondary": [4, 5, 6]}},
    "structuries": {"two": {"planets": [[1, 1, 50], [2, 2, 60]], "jump": [9, 9, 90]}},
    "planets": {"mars": {"defaultFile": "2", "files": {"texture": "genmars"}}, "blackhole": {"defaultFile": "28"}},
    "battles": {"g1": {"start": {"map": "2"}}}})");
// The texts are keyed by the name in kGalaxy: the system keeps "ps1" as its name in every
// language, and the readable title is looked up in the cursor's locales. There is no text file for
// the generated system.
const Record kTexts = Record::parse(R"({"en": {"ps1": "Home system"}, "ru": {"ps1": "Дом"}, "de": {"ps1": "Heimat"}})");

// Gives each test the resource files and the managers for tutorial and events, but no galaxy.
// Loading is left to the test, so the state before a game is loaded can be checked too.
class GalaxyCursorTest : public fixture::ModelTest {
protected:
    void SetUp() override
    {
        fixture::ModelTest::SetUp();
        res.write("initData/Galaxy/Galaxy.json", kGalaxy);
        res.write("initData/StartGalaxy.json", kStartGalaxy);
        res.write("initData/Galaxy/PlanetSystem_1.json", kSystem1);
        res.write("initData/Galaxy/PlanetSystem_2.json", kSystem2);
        res.write("GenGalaxy/gen_galaxy.json", kGen);
        res.write("initData/Locales/Galaxy/PlanetSystem_1.json", kTexts);
        model().tutorial = std::make_shared<ManagerTutorial>();
        model().events = std::make_shared<ManagerEvents>();
    }

    // What the start of a game does for the galaxy: the galaxy from the factory and a cursor holding it.
    std::shared_ptr<GalaxyObjects> loadGalaxy()
    {
        GameGalaxyData data = objects().gameGalaxy();
        // at() throws if the start data lacks the current id, and the cast gives null for an
        // object that is not a GameGalaxy.
        auto galaxy = std::dynamic_pointer_cast<GameGalaxy>(data.galaxy.at(data.currentId));
        // The cursor is stored in the objects manager and the same pointer is returned, so a test
        // sees later moves through the pointer it already holds.
        objects().galaxyObjects = GalaxyObjects::newWithGalaxy(galaxy);
        return objects().galaxyObjects;
    }
    // Sets the location, then lets the model re-point the cursor to it. The result is whatever
    // updateGalaxy returns; with no galaxy loaded that is the location itself.
    Record moveTo(const Record& location)
    {
        model().setSpaceLocation(location);
        return model().updateGalaxy();
    }
    // The planet's cell records without their uniqIds, which every load draws anew.
    static Record cellRecords(const SpaceBodyPtr& planet)
    {
        // This is a copy, so erasing the ids below leaves the planet's own cells alone.
        Record cells = planet->dataForSave()["params"]["capacity"]["cells"];
        for (Record& cell : cells) {
            cell.erase("uniqId");
        }
        return cells;
    }
    // Gives access to a cell for changing it in place; the planet keeps ownership. A planet whose
    // cells are a list, a missing number or a cell of another class throws here and fails the
    // test.
    static GameSpaceBodyPlanetCell& cell(const SpaceBodyPtr& planet, int n)
    {
        const auto& cells = std::get<std::map<std::string, GameObjectPtr>>(*planet->cells());
        return dynamic_cast<GameSpaceBodyPlanetCell&>(*cells.at(std::to_string(n)));
    }

    // GoogleTest creates a new fixture object for each test, so each test has a resource directory
    // of its own.
    fixture::ScopedResourceDir res;
};

TEST_F(GalaxyCursorTest, BeforeAGameIsLoadedNothingIsSavedAndTheLocationComesBack)
{
    const Record location = Record{{"planetSystemId", "1"}};
    EXPECT_EQ(moveTo(location), location);
    EXPECT_EQ(model().getGalaxy(), nullptr);
    model().saveGalaxy();
    model().savePlanetSystem();
    model().saveShip();
    // MainResources is in the list because saveShip writes it together with GameShips, as the
    // tutorial test shows.
    for (const char* name : {"GameGalaxy", "GamePlanetSystem_1", "GameShips", "MainResources"}) {
        EXPECT_FALSE(fixture::readSave(name)) << name;
    }
}

// An active tutorial holds back the ship and the main resources, but not the galaxy or the system.
// Once it is finished, the same call writes both files.
TEST_F(GalaxyCursorTest, SavingTheShipWaitsForTheEndOfTheTutorial)
{
    registerFixtureShips();
    loadShipWithStock(Record{{"energy", 400}});
    setMainResources(Record{{"energy", 10}});
    // A script with a single empty step is enough to make the tutorial active.
    model().tutorial->startWithScript(Record{{"c_1", Record::object()}});
    ASSERT_TRUE(model().tutorial->isActive());
    loadGalaxy();
    moveTo(Record{{"planetSystemId", "1"}});
    model().saveShip();
    model().saveGalaxy();
    model().savePlanetSystem();
    EXPECT_FALSE(fixture::readSave("GameShips"));
    EXPECT_FALSE(fixture::readSave("MainResources"));
    EXPECT_TRUE(fixture::readSave("GameGalaxy"));
    EXPECT_TRUE(fixture::readSave("GamePlanetSystem_1"));

    model().tutorial->finishTutorial();
    // Saved again by hand, since the call made during the tutorial wrote nothing.
    model().saveShip();
    const auto ships = fixture::readSave("GameShips");
    ASSERT_TRUE(ships);
    EXPECT_EQ((*ships)["currentId"], "1");
    EXPECT_EQ((*ships)["ships"]["1"]["id"], "1");
    // The file holds the 10 energy the player owns, not the 400 of the ship's stock, which is the
    // capacity.
    EXPECT_EQ(fixture::readSave("MainResources"), (Record{{"energy", 10}}));
}

// One cursor goes through a long chain of moves, and most checks compare it with pointers taken
// earlier in the chain. Moving or dropping a step changes what the later ones start from.
TEST_F(GalaxyCursorTest, TheCursorFollowsTheLocationThroughTheSystemsAndBack)
{
    auto cursor = loadGalaxy();
    moveTo(Record{{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}});
    ASSERT_TRUE(cursor->planetSystem);
    EXPECT_EQ(cursor->planetSystem->name(), "ps1");
    EXPECT_EQ(cursor->planetSystems->size(), 2u);
    // The fixture writes texts for system 1 and none for the galaxy, which reads as an empty
    // object rather than null.
    EXPECT_EQ(cursor->locales["galaxy"], Record::object());
    EXPECT_EQ(cursor->locales["planetSystem"]["ps1"], "Home system");
    ASSERT_EQ(cursor->planets->size(), 3u);
    ASSERT_TRUE(cursor->planet);
    EXPECT_EQ(cursor->planet->id(), "2");
    // Planet 2 has view 7, type 7 has the texture "terra", and the path is built around that name.
    EXPECT_EQ(cursor->planetType->textureBg(), "GameResources/planets/terra_texture@2x.jpg");
    ASSERT_TRUE(cursor->hole);
    EXPECT_EQ(cursor->hole->id(), "1");
    EXPECT_FALSE(cursor->pomp);

    // The landing places in view but no hole chosen; then a pump of the gas giant.
    moveTo(Record{{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "-1"}});
    EXPECT_TRUE(cursor->holes);
    EXPECT_FALSE(cursor->hole);
    // The holeId key serves pumps as well: on planet 1, which has pomps and no holes, id 2 fills
    // pomp and leaves holes empty.
    moveTo(Record{{"planetSystemId", "1"}, {"planetId", "1"}, {"holeIds", "yes"}, {"holeId", "2"}});
    EXPECT_FALSE(cursor->holes);
    ASSERT_TRUE(cursor->pomp);
    EXPECT_EQ(cursor->pomp->id(), "2");
    // A planet id the system lacks leaves the planet as it was.
    moveTo(Record{{"planetSystemId", "1"}, {"planetId", "9"}});
    EXPECT_EQ(cursor->planet->id(), "1");
    // The planet is kept, but the pumps in view are dropped, since this location has no holeIds.
    EXPECT_FALSE(cursor->pomps);

    // Changes not yet saved survive a re-pointing to the same system.
    SpaceBodyPtr home = cursor->planets->at("2");
    // Both changes live only in memory until savePlanetSystem below. Had the move built the
    // planets again, they would be lost.
    cell(home, 1).clearCell();
    home->incCurrentValueForOption(1, ResourceTypes::type("features", "visits"));
    moveTo(Record{{"planetSystemId", "1"}});
    EXPECT_EQ(cursor->planets->at("2"), home);
    // Leaving planetId out clears the planet, unlike an id the system lacks, which keeps the old
    // one.
    EXPECT_FALSE(cursor->planet);
    // The save has to come before the flight, because the return home further down builds the
    // planets from this file. The cells and the name are noted here for that comparison.
    model().savePlanetSystem();
    const Record cells = cellRecords(home);
    const std::string name = home->customParams()["_pName"];

    // Into the generated system: a new system, saved without planets.
    moveTo(Record{{"planetSystemId", "0"}, {"planetId", "1"}});
    ASSERT_TRUE(cursor->planetSystem->isGenerated());
    EXPECT_EQ(cursor->planets->size(), 3u);
    EXPECT_EQ(cursor->locales["planetSystem"], Record::object());
    // No save is called for here: the move itself writes the file. Its capacity is empty although
    // three planets are in memory, so the generated planets cannot be read back from it.
    EXPECT_EQ(fixture::readSave("GamePlanetSystem_0"), (Record{{"id", "0"}, {"capacity", Record::object()}}));
    ASSERT_TRUE(cursor->planet);
    EXPECT_EQ(cursor->planetType->textureBg(), "GameResources/planets/genmars_texture@2x.jpg");
    // Neither kGalaxy nor kGen describes "hangar", yet a type comes back, with its id in the file
    // name.
    EXPECT_EQ(cursor->galaxy->planetTypeForId("hangar")->battleBg(), "GameResources/planets/hangar_battle-bg@2x.jpg");
    // The generated hole sits in a list, so no hole id finds it.
    moveTo(Record{{"planetSystemId", "0"}, {"planetId", "1"}, {"holeIds", true}, {"holeId", "1"}});
    ASSERT_TRUE(cursor->holes);
    EXPECT_FALSE(cursor->hole);
    auto generated = cursor->planets->at("1");
    moveTo(Record{{"planetSystemId", "0"}});
    // A second move to system 0 must not generate again, or the planets would change around the
    // player.
    EXPECT_EQ(cursor->planets->at("1"), generated);

    // Home again (the battle sends the player to the home planet's first hole): rebuilt from the save.
    moveTo(Record{{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}});
    EXPECT_FALSE(cursor->planetSystem->isGenerated());
    ASSERT_TRUE(cursor->planet);
    // The test still holds the old generated and home planets, so a new object cannot reuse their
    // addresses and the pointer comparison is reliable.
    EXPECT_NE(cursor->planet, generated);
    EXPECT_NE(cursor->planet, home);
    EXPECT_EQ(cursor->planet->customParams()["_pName"], name);
    EXPECT_EQ(cellRecords(cursor->planet), cells);
    // The single visit added before the save came back with the file.
    EXPECT_EQ(engine::asNumber(
                  cursor->planet->getCurrentObjectForOption(ResourceTypes::type("features", "visits"))->getValue()),
              1);
    EXPECT_EQ(cursor->planetType->id(), "7");

    // The id "-1" empties everything that belongs to a system, while the galaxy, the list of
    // systems and the locales stay.
    moveTo(Record{{"planetSystemId", "-1"}});
    EXPECT_FALSE(cursor->planetSystem);
    EXPECT_FALSE(cursor->planets);
    EXPECT_FALSE(cursor->planet);
    EXPECT_FALSE(cursor->planetType);
    EXPECT_TRUE(cursor->galaxy);
    EXPECT_TRUE(cursor->planetSystems);
    EXPECT_TRUE(cursor->locales.is_object());
}

// A language change builds the systems again for their texts; the player's system and planets come through.
TEST_F(GalaxyCursorTest, ALanguageChangeRebuildsTheTextsAndKeepsTheSystemThePlayerIsIn)
{
    // Dereferences the counter directly, so it is meant for bodies that have a visits option.
    const auto visits = [](const SpaceBodyPtr& body) {
        return engine::asNumber(body->getCurrentObjectForOption(ResourceTypes::type("features", "visits"))->getValue());
    };
    auto cursor = loadGalaxy();
    model().reloadGalaxyTexts();
    EXPECT_FALSE(cursor->planetSystem) << "no location, nothing to rebuild";

    // The home system with a change on the home planet that no save holds yet.
    moveTo(Record{{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}});
    const SpaceBodyPtr home = cursor->planet;
    const std::string homeName = home->customParams()["_pName"];
    // Five visits that exist only in memory: a rebuild that read an older save would lose them.
    home->incCurrentValueForOption(5, ResourceTypes::type("features", "visits"));
    // The language is global, so it is put back right after the reload. The Russian text checked
    // below was therefore picked up during the reload, not at the lookup.
    localesLanguage = "ru";
    model().reloadGalaxyTexts();
    localesLanguage = "en";
    EXPECT_EQ(cursor->locales["planetSystem"]["ps1"], "Дом");
    EXPECT_EQ(cursor->planetSystem->id(), "1");
    ASSERT_TRUE(cursor->planet);
    EXPECT_NE(cursor->planet, home) << "built again";
    EXPECT_EQ(cursor->planet->id(), "2");
    EXPECT_EQ(cursor->planet->customParams()["_pName"], homeName);
    EXPECT_EQ(visits(cursor->planet), 5);
    ASSERT_TRUE(cursor->hole);
    EXPECT_EQ(cursor->hole->id(), "1");
    EXPECT_EQ(cursor->planetType->id(), "7");
    // Nothing in the test saves the system after the visits were added, so the reload wrote them
    // to the file before building the planets from it.
    const auto saved = fixture::readSave("GamePlanetSystem_1");
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["capacity"]["2"]["params"]["features"]["visits"], 5);

    // The generated system stays the one the player flew into, with the same planets.
    moveTo(Record{{"planetSystemId", "0"}, {"planetId", "1"}});
    const SpaceBodyPtr system = cursor->planetSystem;
    // A copy of the map, not a reference to the cursor's own. Comparing it later compares the
    // planet pointers, so a planet built again would show up as a difference.
    const SpaceBodyMap planets = *cursor->planets;
    const SpaceBodyPtr planet = cursor->planet;
    // Read before the reload, so that the comparison below would notice a rewrite with other
    // content.
    const auto systemSave = fixture::readSave("GamePlanetSystem_0");
    localesLanguage = "de";
    model().reloadGalaxyTexts();
    localesLanguage = "en";
    EXPECT_EQ(cursor->planetSystem, system);
    EXPECT_EQ(*cursor->planets, planets);
    EXPECT_EQ(cursor->planet, planet);
    EXPECT_EQ(fixture::readSave("GamePlanetSystem_0"), systemSave);
    EXPECT_EQ(cursor->locales["planetSystem"], Record::object());
    EXPECT_TRUE(cursor->planetSystems);
}

// The visits of a system are kept in the galaxy's save, not in the file of the system itself.
TEST_F(GalaxyCursorTest, GalaxyVisitsAreSavedAndRead)
{
    auto cursor = loadGalaxy();
    moveTo(Record{{"planetSystemId", "2"}});
    cursor->planetSystem->incCurrentValueForOption(2, ResourceTypes::type("features", "visits"));
    model().saveGalaxy();
    const auto saved = fixture::readSave("GameGalaxy");
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["currentId"], "1");
    EXPECT_EQ((*saved)["galaxy"]["1"]["params"]["capacity"]["planetSystems"]["2"]["params"]["features"]["visits"], 2);

    // A new objects manager forgets everything in memory, so the 2 read below can only come from
    // the file.
    model().objects = std::make_shared<ManagerObjects>();
    auto again = loadGalaxy();
    moveTo(Record{{"planetSystemId", "2"}});
    EXPECT_EQ(
        engine::asNumber(
            again->planetSystem->getCurrentObjectForOption(ResourceTypes::type("features", "visits"))->getValue()),
        2);
}

// Covers two kinds of damage: text that does not parse, and records that parse but have the wrong
// shape. Either way the start data is used and each damaged file costs one log line.
TEST_F(GalaxyCursorTest, DamagedSavesFallBackWithOneLine)
{
    struct Case {
        const char* name;
        const char* text;
    };
    for (const Case& c : {Case{"GameGalaxy", "garbage"}, Case{"GamePlanetSystem_1", "garbage"}}) {
        SCOPED_TRACE(c.name);
        // Clears what the previous round left, so that only the file named in the case is damaged.
        fixture::clearDocuments();
        // Written as raw text, because writeSave takes a Record and could not produce a broken
        // file.
        ASSERT_TRUE(engine::writeFileAtomic(engine::documentsDir() / c.name, c.text).ok);
        engine::LogCapture log;
        model().objects = std::make_shared<ManagerObjects>();
        auto cursor = loadGalaxy();
        moveTo(Record{{"planetSystemId", "1"}});
        EXPECT_EQ(cursor->planetSystems->size(), 2u);
        EXPECT_EQ(cursor->planets->size(), 3u);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    fixture::clearDocuments();
    // Both files parse, but the galaxy has no entry for its currentId and the capacity is text
    // where planets are expected. Two damaged files at once give two lines.
    fixture::writeSave("GameGalaxy", Record{{"currentId", "1"}, {"galaxy", Record::object()}});
    fixture::writeSave("GamePlanetSystem_1", Record{{"id", "1"}, {"capacity", "none"}});
    engine::LogCapture log;
    auto cursor = loadGalaxy();
    moveTo(Record{{"planetSystemId", "1"}});
    EXPECT_EQ(cursor->planetSystems->size(), 2u);
    EXPECT_EQ(cursor->planets->size(), 3u);
    EXPECT_EQ(log.lines().size(), 2u);
    // An id that is not a plain id reads as missing.
    EXPECT_FALSE(objects().planetSystemData("../1"));
    // After such an id the planets are an empty map, whereas "-1" leaves them unset.
    moveTo(Record{{"planetSystemId", "../1"}});
    EXPECT_FALSE(cursor->planetSystem);
    EXPECT_TRUE(cursor->planets->empty());
}

// The lower bounds belong to the higher level: 13.9 is still level 3 with 25 %, and 14 is level 4
// with 50 %. Up to 12 the percentage stays 0, then each step of 2 adds 25 until 18, and larger
// sums change nothing more.
TEST_F(GalaxyCursorTest, ArmyLevelTable)
{
    struct Row {
        double sum;
        const char* level;
        double percent;
    };
    for (const Row& row :
         {Row{0, "1", 0}, Row{9.5, "1", 0}, Row{10, "2", 0}, Row{12, "3", 25}, Row{13.9, "3", 25}, Row{14, "4", 50},
          Row{16, "5", 75}, Row{17.99, "5", 75}, Row{18, "6", 100}, Row{40, "6", 100}}) {
        const ArmyLevel level = GameModel::armyLevelForGenerations(row.sum);
        EXPECT_EQ(level.level, row.level) << row.sum;
        EXPECT_EQ(level.percent, row.percent) << row.sum;
    }
}

TEST_F(GalaxyCursorTest, ArmyLevelSumsTheCrewAndThePartners)
{
    res.write("initData/Units/Gray_v3.json",
              Record::parse(R"({"objects": {"1": {"generation": 4}, "2": {"generation": 5}}})"));
    registerFixtureShips();
    fixture::FixtureShip& ship = loadShipWithStock(Record::object());
    // An empty stock sums to 0, the first row of the table.
    EXPECT_EQ(model().calculateArmyLevel().level, "1");
    auto units = objects().gameUnits({Record::parse(R"([{"id": "1"}, {"id": "2"}, {"id": "2"}])"), "gray"});
    ASSERT_EQ(units.size(), 3u);
    // The units have generations 4, 5 and 5. Spacesuits give 4 + 5 and partners 5, so the sum is
    // 14: level 4 with 50 %. The trophies repeat a unit of 5 that must not count; with it the sum
    // would be 19 and the level 6.
    ship.stock()._capacity = CapacityMap{{"spacesuits", std::vector<GameObjectPtr>{units[0], units[1]}},
                                         {"partners", std::vector<GameObjectPtr>{units[2]}},
                                         {"trophies", std::vector<GameObjectPtr>{units[1]}}};
    const ArmyLevel level = model().calculateArmyLevel();
    EXPECT_EQ(level.level, "4");
    EXPECT_EQ(level.percent, 50);
}

} // namespace
