// The crew on the shipped data: the first house's crew, a birth from an embryo with an implant, and the crew through
// a save and a reload of the ship.
#include "BusinessLayer/GameObjects/GameModuleBuildings.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameUnitEmbrion.hpp"
#include "BusinessLayer/GameObjects/GameUnitSpacesuit.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Globals.hpp"

#include <engine/files.hpp>
#include <engine/random.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using engine::Record;

const ResourceType* feature(const char* name)
{
    return ResourceTypes::type("features", name);
}

// A unit without the named feature gives -1, so a feature lost in a reload differs from any stored
// value that is zero or above.
double value(GameObject& unit, const char* name)
{
    const Resource* current = unit.getCurrentObjectForOption(feature(name));
    return current ? engine::asNumber(current->getValue()) : -1;
}

// Each test gets a new GameModel, an emptied documents folder and the ship with id "1". The same
// ship object is put into the model's objects, so a call that works through the model, such as the
// converter event, changes the ship the test looks at.
class CrewOnShippedData : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameModel::resetInstance();
        resetGlobals();
        std::error_code ignored;
        // A saved GameShips file left here would be picked up by loadShip. The error_code
        // overloads do not throw, so a folder that does not exist yet just gives a loop with no
        // turns.
        for (const auto& entry : std::filesystem::directory_iterator(engine::documentsDir(), ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
        engine::seedRandom(19);
        GameModel& model = GameModel::instance();
        // The manager has to be in place before loadShip, which reaches the ships through the
        // model's objects.
        model.objects = std::make_shared<ManagerObjects>(model.objectPorts());
        ship = loadShip();
        // A fatal failure in SetUp keeps the test body from running, so the tests use the ship
        // without a null check.
        ASSERT_TRUE(ship);
        model.objects->ship = ship;
    }
    void TearDown() override { GameModel::resetInstance(); }

    std::shared_ptr<GameShip> loadShip()
    {
        GameShipsData data = GameModel::instance().objects->gameShips();
        // Null covers both cases: no entry under "1", and an entry that is not a GameShip.
        return data.ships.count("1") ? std::dynamic_pointer_cast<GameShip>(data.ships.at("1")) : nullptr;
    }
    GameObjectPtr build(const std::string& family, const std::string& id, const std::string& typeId = {})
    {
        Record record{{"id", id}};
        if (!typeId.empty()) {
            record["typeId"] = typeId;
        }
        auto built = GameModel::instance().objects->gameUnits(GameUnitsParams{Record::array({record}), family});
        return built.empty() ? nullptr : built.front();
    }

    // The ship written to the documents folder and read back as a new game model would.
    std::shared_ptr<GameShip> savedAndReloaded()
    {
        // The record goes under "ships" with the key "1", which is the key loadShip looks up. A
        // failed write returns null, and the callers assert on it. The fixture's own ship is not
        // replaced, so both can be compared.
        const Record saved = ship->dataForSave();
        if (!writeObjectFile(engine::documentsDir() / "GameShips",
                             Record{{"currentId", "1"}, {"ships", {{"1", saved}}}})
                 .ok) {
            return nullptr;
        }
        return loadShip();
    }

    std::shared_ptr<GameShip> ship;
};

TEST_F(CrewOnShippedData, TheFirstHouseOfANewGameBringsItsCrewWhoSurviveAReload)
{
    GameModuleBuildings* buildings = ship->buildings();
    ASSERT_TRUE(buildings);
    GameObjectPtr house = buildings->generateFirstBuildings({"1"});
    ASSERT_TRUE(house);
    const ObjectList& crew = *ship->stock()->listNamed("spacesuits");
    // The size must be asserted before the loop: ids has three entries and is indexed by the
    // crew's position, so the order of the crew is checked too.
    ASSERT_EQ(crew.size(), 3u);
    EXPECT_TRUE(ship->stock()->listNamed("embrions")->empty());
    const char* const ids[] = {"3", "5", "14"};
    for (size_t i = 0; i < crew.size(); ++i) {
        EXPECT_EQ(crew[i]->id(), ids[i]);
        EXPECT_EQ(crew[i]->customParams()["houseUniqId"], house->uniqId());
        EXPECT_EQ(crew[i]->customParams()["planetId"], "1");
        EXPECT_FALSE(crew[i]->name().empty());
    }

    auto again = savedAndReloaded();
    ASSERT_TRUE(again);
    const ObjectList& back = *again->stock()->listNamed("spacesuits");
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i]->uniqId(), crew[i]->uniqId());
        EXPECT_EQ(back[i]->name(), crew[i]->name());
        for (const char* name : {"life", "response", "accuracy", "intellect"}) {
            EXPECT_EQ(value(*back[i], name), value(*crew[i], name)) << ids[i] << " " << name;
        }
    }
    ASSERT_EQ(again->buildings()->allBuildings().size(), 1u);
    // The house keeps its uniqId, which is what the crew's houseUniqId refers to.
    EXPECT_EQ(again->buildings()->allBuildings().front()->uniqId(), house->uniqId());
}

TEST_F(CrewOnShippedData, AnEmbryoBornWithAnImplantJoinsItsHouseAndSurvivesAReload)
{
    GameModuleStock* stock = ship->stock();
    ASSERT_TRUE(stock);
    // An embryo of a generation-2 house, bred with the reflex chip among its implant classes.
    auto embryo = std::dynamic_pointer_cast<GameUnitEmbrion>(build("embrions", "2"));
    ASSERT_TRUE(embryo);
    const Record classes = embryo->baseObject().convertationData->updateComponents;
    // Class "5" must be among the embryo's implant classes, as the results below install component
    // "5".
    ASSERT_NE(std::find(classes.begin(), classes.end(), Record("5")), classes.end());
    // This replaces the whole record. House "777" is never built here; the id only has to be
    // carried over to the newborn.
    embryo->customParams() = {{"planetId", "1"}, {"name", "e12"}, {"houseUniqId", "777"}};
    ASSERT_TRUE(stock->addObjectForOption(embryo, embryo->unitType()));
    const double response = value(*embryo, "response");

    // This is the record of a finished conversion: it names the embryo by uniqId, lists the
    // implants to install and says which unit is born.
    Record data{{"uniqId", embryo->uniqId()},
                {"unitType", "embrions"},
                {"results",
                 {{"components", Record::array({{{"id", "5"}, {"typeId", "2"}}})},
                  {"born", {{"id", "1"}, {"unitType", "spacesuits"}}}}}};
    GameModel::instance().doEndUpgradeConverterEventData(data);

    ASSERT_TRUE(stock->listNamed("embrions")->empty());
    ASSERT_EQ(stock->listNamed("spacesuits")->size(), 1u);
    auto crew = std::dynamic_pointer_cast<GameUnitSpacesuit>(stock->listNamed("spacesuits")->front());
    ASSERT_TRUE(crew);
    EXPECT_EQ(crew->customParams()["houseUniqId"], "777");
    EXPECT_EQ(crew->customParams()["planetId"], "1");
    // The born parameters keep the embryo's own figure, without the implant. With a response of
    // 30, bornParams holds 30 while the current value is 40.
    EXPECT_EQ(crew->customParams()["bornParams"]["response"], response);
    // The reflex chip of type 2 adds 10 response.
    EXPECT_EQ(value(*crew, "response"), response + 10);
    EXPECT_NE(crew->name(), "e12");

    // The ship saved and read back holds the same crew member.
    auto again = savedAndReloaded();
    ASSERT_TRUE(again);
    ASSERT_EQ(again->stock()->listNamed("spacesuits")->size(), 1u);
    auto back = std::dynamic_pointer_cast<GameUnitSpacesuit>(again->stock()->listNamed("spacesuits")->front());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->uniqId(), crew->uniqId());
    EXPECT_EQ(back->customParams()["houseUniqId"], "777");
    // Still plus 10 and not plus 20: loading must not add the implant's bonus a second time.
    EXPECT_EQ(value(*back, "response"), response + 10);
    EXPECT_EQ(back->customParams()["bornParams"], crew->customParams()["bornParams"]);
    EXPECT_EQ(*back->installedDetails(), *crew->installedDetails());
    EXPECT_EQ(back->name(), crew->name());
}

} // namespace
