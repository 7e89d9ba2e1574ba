/*
 * Adds houses to a started ship's building module and checks the units that then appear in its
 * stock. The first house yields three crew members directly, while a house added later yields one
 * embryo. Both kinds of unit carry the personal values of the house's generation, with one of them
 * raised by a bonus that varies, so the checks compare against the permitted amounts. Saving and
 * reloading the ship must keep that bonus. The catalogues have to be written before the ship
 * starts and builds units from them.
 */
#include "BusinessLayer/GameObjects/BuildingFixture.hpp"
#include "BusinessLayer/GameObjects/GameUnitEmbrion.hpp"
#include "BusinessLayer/GameObjects/GameUnitSpacesuit.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Record;
using fixture::feature;

// Entry 1 is present but must not join the first crew, which is 3, 5 and 14. The personal values
// differ from the embryo ones on purpose: member 3 has life 60 here, yet the test expects 300 plus
// a possible bonus.
const Record kCrew = Record::parse(R"({"objects": {
    "1": {"features": {"armor": 30, "life": 50, "response": 5, "accuracy": 70, "intellect": 10}},
    "3": {"features": {"armor": 40, "life": 60, "response": 6, "accuracy": 72, "intellect": 12}},
    "5": {"features": {"armor": 50, "life": 70, "response": 7, "accuracy": 74, "intellect": 14}},
    "14": {"features": {"armor": 60, "life": 80, "response": 8, "accuracy": 76, "intellect": 16}}}})");

// The personal values of the embryos of generations 1 and 3 (the fixture's houses).
const Record kEmbryos = Record::parse(R"({"objects": {
    "1": {"features": {"life": 100, "response": 100, "accuracy": 100, "intellect": 100}},
    "3": {"features": {"life": 300, "response": 300, "accuracy": 300, "intellect": 300}}}})");

const char* const kPersonal[] = {"life", "response", "accuracy", "intellect"};
// Rows run parallel to kPersonal, so the order of both tables must match. Life, for example, may
// rise by 10 or 20, and response by 5 or 10.
const double kBonuses[][2] = {{10, 20}, {5, 10}, {10, 20}, {5, 10}};

class HousesTest : public buildingfixture::BuildingTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the lines below use the resource directory and the
        // ship it prepares.
        BuildingTest::SetUp();
        res_.write("initData/Units/Spacesuits_v4.json", kCrew);
        res_.write("initData/Units/Embrions.json", kEmbryos);
        ship = startShip();
        ASSERT_TRUE(ship);
        objects().ship = ship;
        stock = ship->stock();
        module = ship->buildings();
        // A fatal failure here keeps the test body from running, so the tests use both pointers
        // without checking them again.
        ASSERT_TRUE(stock && module);
    }
    // How each personal value stands above `base`: exactly one raised by a table amount, the rest unchanged.
    static void expectOneBonus(GameObject& unit, double base, const std::string& who)
    {
        // With base 300, the values 300, 305, 300, 300 count as one raise and pass. Two raised
        // values, none, or a raise by an unlisted amount fail.
        int raised = 0;
        for (size_t i = 0; i < 4; ++i) {
            const double value = engine::asNumber(unit.getCurrentObjectForOption(feature(kPersonal[i]))->getValue());
            if (value == base) {
                continue;
            }
            ++raised;
            EXPECT_TRUE(value == base + kBonuses[i][0] || value == base + kBonuses[i][1]) << who << " " << kPersonal[i];
        }
        EXPECT_EQ(raised, 1) << who;
    }

    std::shared_ptr<GameShip> ship;
    // Plain pointers obtained from the ship; the shared pointer above keeps the ship alive while
    // they are used.
    GameModuleStock* stock = nullptr;
    GameModuleBuildings* module = nullptr;
};

TEST_F(HousesTest, TheFirstHouseBringsThreeCrewMembersAndNoEmbryo)
{
    // Starting at 28 makes the numbering wrap within one crew: the names come out as e29, e30 and
    // then e1.
    module->customParams()["embriNameIndex"] = 28;
    GameObjectPtr house = module->generateFirstBuildings({"2"});
    ASSERT_TRUE(house);
    const ObjectList& crew = *stock->listNamed("spacesuits");
    ASSERT_EQ(crew.size(), 3u);
    EXPECT_TRUE(stock->listNamed("embrions")->empty());
    const char* const ids[] = {"3", "5", "14"};
    const char* const names[] = {"e29", "e30", "e1"};
    for (size_t i = 0; i < 3; ++i) {
        auto member = std::dynamic_pointer_cast<GameUnitSpacesuit>(crew[i]);
        ASSERT_TRUE(member);
        EXPECT_EQ(member->id(), ids[i]);
        EXPECT_EQ(member->customParams()["name"], names[i]);
        EXPECT_EQ(member->customParams()["planetId"], "2");
        EXPECT_EQ(member->customParams()["houseUniqId"], house->uniqId());
        // The values of the house's generation-3 embryo, one of them raised.
        expectOneBonus(*member, 300, ids[i]);
        // The birth record keeps the values without the bonus, so it stays at 300 even for the
        // value that was raised.
        EXPECT_EQ(member->customParams()["bornParams"],
                  (Record{{"life", 300}, {"response", 300}, {"accuracy", 300}, {"intellect", 300}}));
    }

    // After a save and a load the bonus is still part of the maximum.
    auto again = reloaded(ship->saveData());
    ASSERT_TRUE(again);
    const ObjectList& back = *again->stock()->listNamed("spacesuits");
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        expectOneBonus(*back[i], 300, ids[i]);
        for (const char* name : kPersonal) {
            // The old current value is compared with the new maximum. If life was raised to 320
            // before saving, the reloaded maximum must be 320 too, not 300.
            EXPECT_EQ(back[i]->getMaxObjectForOption(feature(name))->getValue(),
                      crew[i]->getCurrentObjectForOption(feature(name))->getValue())
                << ids[i] << " " << name;
        }
    }
}

TEST_F(HousesTest, EveryHouseAddedBreedsOneEmbryoOfItsGeneration)
{
    module->customParams()["embriNameIndex"] = 4;
    auto house = building("house_1");
    ASSERT_TRUE(house);
    house->customParams()["planetId"] = "2";
    // Adding a house this way takes the breeding path, which leaves an embryo in the stock instead
    // of finished crew.
    module->addObjectForOption(house, human());
    ASSERT_EQ(stock->listNamed("embrions")->size(), 1u);
    auto embryo = std::dynamic_pointer_cast<GameUnitEmbrion>(stock->listNamed("embrions")->front());
    ASSERT_TRUE(embryo);
    EXPECT_EQ(embryo->id(), "1");
    EXPECT_EQ(embryo->customParams()["name"], "e5");
    EXPECT_EQ(embryo->customParams()["planetId"], "2");
    EXPECT_EQ(embryo->customParams()["houseUniqId"], house->uniqId());
    expectOneBonus(*embryo, 100, "embryo");

    // The next level of the house keeps its unique id and breeds one embryo of its own generation.
    auto next = building("house_3");
    // The id has to be copied before the house is added, since the new embryo records it as its
    // houseUniqId.
    next->baseObject().setUniqId(house->uniqId());
    next->customParams()["planetId"] = "2";
    module->addObjectForOption(next, human());
    ASSERT_EQ(stock->listNamed("embrions")->size(), 2u);
    EXPECT_EQ(stock->listNamed("embrions")->at(1)->id(), "3");
    EXPECT_EQ(stock->listNamed("embrions")->at(1)->customParams()["houseUniqId"], house->uniqId());

    // A reload keeps the raised current value.
    const double life = engine::asNumber(embryo->getCurrentObjectForOption(feature("life"))->getValue());
    auto again = reloaded(ship->saveData());
    ASSERT_TRUE(again);
    GameObjectPtr back = again->stock()->listNamed("embrions")->front();
    EXPECT_EQ(engine::asNumber(back->getCurrentObjectForOption(feature("life"))->getValue()), life);
    expectOneBonus(*back, 100, "reloaded embryo");

    // An air-defence building changes nothing in the stock.
    auto pvo = building("pvo_1");
    module->addObjectForOption(pvo, human());
    EXPECT_EQ(stock->listNamed("embrions")->size(), 2u);
    EXPECT_TRUE(stock->listNamed("spacesuits")->empty());
}

} // namespace
