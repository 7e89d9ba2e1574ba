// The galaxy's road on the shipped data: the start ship and galaxy from the factories, the home system, a trip
// through the black hole into the generated system and back, the saves, and a second run that rebuilds it all.

#include "BusinessLayer/GameObjects/GameGalaxy.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanet.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetCell.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameModel/ManagerVideo.hpp"
#include "GenGalaxy/GeneratedPlanet.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Globals.hpp"

#include <engine/files.hpp>
#include <engine/random.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using engine::Record;

const ResourceType* visits()
{
    return ResourceTypes::type("features", "visits");
}

// Returns -1 when the body holds no such resource, so a missing counter can't be mistaken for zero
// visits and fails the comparisons with 1 and 2 below.
double visitsOf(GameObject& body)
{
    Resource* value = body.getCurrentObjectForOption(visits());
    return value ? engine::asNumber(value->getValue()) : -1;
}

// The planets of the cursor as their save records, without the uniqIds every load draws anew.
Record planetRecords(const GalaxyObjects& cursor)
{
    // Starts as an empty object and is keyed by planet id, so two calls compare planet by planet.
    Record records = Record::object();
    for (const auto& [id, planet] : *cursor.planets) {
        Record record = planet->dataForSave();
        record.erase("uniqId");
        // The ids have to go at each level they are stored: the planet itself, the children of
        // holes and pomps, which are keyed, and the cells, which are a plain list. One left in
        // place would make the comparison after a reload fail.
        for (const char* list : {"holes", "pomps"}) {
            for (auto& [key, child] : record["params"]["capacity"][list].items()) {
                child.erase("uniqId");
            }
        }
        for (Record& cell : record["params"]["capacity"]["cells"]) {
            cell.erase("uniqId");
        }
        records[id] = std::move(record);
    }
    return records;
}

class GalaxyRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The singleton and the globals are dropped before the documents are emptied, so the test
        // begins with no state in memory and no saves on disk. The seed comes last and fixes the
        // draws that follow.
        GameModel::resetInstance();
        resetGlobals();
        clearDocuments();
        engine::seedRandom(2026);
    }
    void TearDown() override
    {
        GameModel::resetInstance();
        clearDocuments();
    }
    static void clearDocuments()
    {
        // The error_code overloads keep a missing or unreadable folder from throwing here: the
        // iterator then starts at its end and the loop does nothing. remove_all also takes
        // subfolders with their contents.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(engine::documentsDir(), ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }

    // What the start of a game does for the ship and the galaxy, through the factories.
    static std::shared_ptr<GalaxyObjects> loadGame()
    {
        // The order matters: the ship and the galaxy are both built by model.objects, so that
        // manager is set first. at() throws when the current id isn't among the loaded objects,
        // which ends the test at once. The model and the caller share the returned cursor, so
        // later moves made through the model are visible in it.
        GameModel& model = GameModel::instance();
        model.objects = std::make_shared<ManagerObjects>(model.objectPorts());
        model.tutorial = std::make_shared<ManagerTutorial>();
        model.video = std::make_shared<ManagerVideo>();
        model.events = std::make_shared<ManagerEvents>();
        GameShipsData ships = model.objects->gameShips();
        model.objects->ship = ships.ships.at(ships.currentId);
        GameGalaxyData galaxy = model.objects->gameGalaxy();
        model.objects->galaxyObjects =
            GalaxyObjects::newWithGalaxy(std::dynamic_pointer_cast<GameGalaxy>(galaxy.galaxy.at(galaxy.currentId)));
        return model.objects->galaxyObjects;
    }
    // Setting the location only names the target; updateGalaxy() then brings the cursor to it.
    // Read the cursor's system, planet, hole and locales after both calls.
    static void moveTo(const Record& location)
    {
        GameModel::instance().setSpaceLocation(location);
        GameModel::instance().updateGalaxy();
    }
};

TEST_F(GalaxyRoad, HomeThroughTheBlackHoleAndBackThenEverythingFromTheSaves)
{
    GameModel& model = GameModel::instance();
    auto cursor = loadGame();
    ASSERT_TRUE(cursor->galaxy);
    ASSERT_TRUE(model.getShip());
    EXPECT_GE(cursor->galaxy->planetSystems().size(), 3u);

    moveTo(Record{{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}});
    ASSERT_TRUE(cursor->planetSystem);
    EXPECT_EQ(cursor->planetSystem->toBlackHoleId(), "0");
    ASSERT_TRUE(cursor->planet);
    auto home = std::dynamic_pointer_cast<GameSpaceBodyPlanet>(cursor->planet);
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->homeplanet());
    EXPECT_EQ(home->name(), "Home");
    ASSERT_TRUE(cursor->hole);
    ASSERT_TRUE(cursor->planetType);
    EXPECT_TRUE(std::filesystem::exists(engine::resourceDir() / cursor->planetType->textureBg()));
    EXPECT_FALSE(cursor->locales["planetSystem"].empty());
    // The black hole of the home system.
    bool blackHole = false;
    for (const auto& [id, planet] : *cursor->planets) {
        blackHole = blackHole || engine::getString(planet->viewParams(), "view") == "28";
    }
    EXPECT_TRUE(blackHole);

    // The player lands, clears a cell and the space map counts the visits.
    home->incCurrentValueForOption(1, visits());
    // The planet and the hole get 1 and the system gets 2, so a reload that swapped the system's
    // counter with either of the others would show in the checks below.
    cursor->hole->incCurrentValueForOption(1, visits());
    cursor->planetSystem->incCurrentValueForOption(2, visits());
    const auto& cells = std::get<std::map<std::string, GameObjectPtr>>(*home->cells());
    ASSERT_EQ(cells.size(), 15u);
    // A cast to a reference throws on the wrong type, so a cell of another class fails the test
    // here and not through a null pointer.
    auto& first = dynamic_cast<GameSpaceBodyPlanetCell&>(*cells.at("1"));
    first.clearCell();
    model.savePlanetSystem();
    model.saveGalaxy();
    model.saveShip();
    // Taken after the cell was cleared and the saves were written, so both later comparisons also
    // prove that the cleared cell survives. It is a separate value and doesn't follow the cursor
    // to the next system.
    const Record homePlanets = planetRecords(*cursor);

    // Through the black hole: a generated system, written without planets.
    moveTo(Record{{"planetSystemId", "0"}});
    ASSERT_TRUE(cursor->planetSystem->isGenerated());
    EXPECT_EQ(cursor->planetSystem->toBlackHoleId(), "1");
    EXPECT_GE(cursor->planets->size(), 5u);
    // Nothing but the move itself has run since the home saves, so this file was written by
    // entering the system.
    const auto saved0 = loadObject(LoadObjectParams("GamePlanetSystem_0"));
    ASSERT_TRUE(saved0);
    EXPECT_TRUE((*saved0)["capacity"].empty());
    for (const auto& [id, body] : *cursor->planets) {
        auto planet = std::dynamic_pointer_cast<GeneratedPlanet>(body);
        ASSERT_TRUE(planet);
        // Each move stays in system "0", the one whose planets map the loop is walking; only the
        // planet changes.
        moveTo(Record{{"planetSystemId", "0"}, {"planetId", id}});
        ASSERT_TRUE(cursor->planetType) << id;
        EXPECT_TRUE(std::filesystem::exists(engine::resourceDir() / cursor->planetType->textureBg())) << id;
        // Black holes and planets that aren't hostile skip the army checks; their type and
        // background picture were already checked above.
        if (planet->enemy() && engine::getString(planet->customParams(), "planetType") != "blackhole") {
            const Record setUp = planet->generateArmyParams();
            EXPECT_TRUE(setUp["enemies"].is_object()) << id;
            EXPECT_FALSE(planet->toOrbitEventData().empty()) << id;
            // The second call passes a different parameter and still has to give the first call's
            // result, so the order of the two calls is part of the check.
            const Record boarding = planet->generateArmyParams(Record{{"abordaz", true}});
            EXPECT_EQ(boarding, setUp) << "the set-up is built once";
        }
    }

    // Home again, to the home planet's first hole, as the battle screen sends the player.
    moveTo(Record{{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}});
    EXPECT_FALSE(cursor->planetSystem->isGenerated());
    EXPECT_EQ(planetRecords(*cursor), homePlanets);
    EXPECT_EQ(visitsOf(*cursor->planet), 1);
    EXPECT_EQ(visitsOf(*cursor->hole), 1);
    EXPECT_EQ(visitsOf(*cursor->planetSystem), 2);
    model.savePlanetSystem();
    model.saveGalaxy();

    // A second run in the same documents folder.
    GameModel::resetInstance();
    // The seed differs from the 2026 of SetUp, so equal planets must come from the saves and can't
    // be the same random draws repeated. After the reset the test asks for GameModel::instance()
    // again, because the reference model was taken from the earlier instance.
    engine::seedRandom(7);
    auto again = loadGame();
    moveTo(Record{{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}});
    ASSERT_TRUE(again->planet);
    EXPECT_EQ(planetRecords(*again), homePlanets);
    EXPECT_EQ(visitsOf(*again->planet), 1);
    EXPECT_EQ(visitsOf(*again->hole), 1);
    EXPECT_EQ(visitsOf(*again->planetSystem), 2);
    EXPECT_EQ(again->planet->name(), "Home");
    EXPECT_EQ(GameModel::instance().getShip()->id(), "1");

    // The other catalogue systems have their planets too.
    for (const char* system : {"2", "3"}) {
        moveTo(Record{{"planetSystemId", system}});
        ASSERT_TRUE(again->planetSystem) << system;
        EXPECT_GE(again->planets->size(), 3u) << system;
        EXPECT_FALSE(again->locales["planetSystem"].empty()) << system;
    }
}

} // namespace
