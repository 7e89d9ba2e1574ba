// The threats to the home planet on the shipped data: the home-attack counter and the conditions of an attack,
// the attack's battle set-up drawn from its template, the squatter roll, and the badges of houses whose crew
// member lies dead.
#include "support/PlanetGame.hpp"

#include "BusinessLayer/ResourceTypes.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace {

using engine::Record;

// Runs the planet's view model without a scene. SetUp loads the shipped game, drops its buildings
// and lays out eleven cells; each test then adds the buildings and crew its case needs. makeModel
// turns that state into cells and units and hooks up recorders, so that dialogs, badges and
// redraws end up in shown, badges and redrawn. Buildings that need a tile unit must therefore
// exist before makeModel, while the stock and the battle templates may still change after it.
class PlanetThreats : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Seeded before the load, so that the draws from here on repeat from run to run.
        engine::seedRandom(11);
        planetgame::clearDocuments();
        ASSERT_TRUE(planetgame::loadGame());
        // A building left from the shipped save could meet a condition, or take a cell, that a
        // test wants to control.
        planetgame::ship()->buildings()->allBuildings().clear();
        planetgame::setCell("3,2");
        for (const char* position : {"1,1", "2,1", "4,1", "5,1", "1,2", "2,2", "4,2", "5,2", "1,3", "2,3"}) {
            planetgame::setCell(position);
        }
    }
    void TearDown() override
    {
        // The model goes first, while the game singleton and the globals it works with still
        // exist.
        model.reset();
        GameModel::resetInstance();
        resetGlobals();
        planetgame::clearDocuments();
    }
    void makeModel()
    {
        model = std::make_unique<PlanetViewModel>();
        model->gameModelShowView = [this](gameui::ShowViewParams params) { shown.push_back(std::move(params)); };
        model->setSpecialAlert = [this](PlanetTileUnit& unit, bool show, const std::string& image) {
            // A hidden alert is stored as an empty string, which is also what the map returns for
            // a unit that never got an alert; the two cases read the same.
            badges[unit.unit->uniqId()] = show ? image : "";
        };
        model->updateTileTypeInfo = [this](PlanetTileData& cell) { redrawn.push_back(positionKey(cell.position)); };
        // Cells come before units, because a unit is placed by looking up the cell at its
        // position.
        model->createTileMap();
        model->createUnitsPlayer(planetOwners::unittiles);
        model->createUnitsPlayer(planetOwners::ship);
        model->createUnitsPlayer(planetOwners::me);
    }
    static GameObjectPtr unitOf(const std::string& family, const std::string& id)
    {
        const auto built = GameModel::instance().objects->gameUnits({Record::array({Record{{"id", id}}}), family});
        // Only the first built unit counts; an unknown id or family that builds nothing gives a
        // null pointer.
        return built.empty() ? nullptr : built.front();
    }
    static void addToStock(const GameObjectPtr& unit, const char* list)
    {
        planetgame::ship()->stock()->addObjectForOption(unit, ResourceTypes::type("stock", list));
    }
    static void crew(size_t count)
    {
        // Clearing first makes count the total and not an addition: crew(4) after crew(3) leaves
        // four spacesuits, not seven, and crew(0) leaves none.
        if (ObjectList* list = planetgame::ship()->stock()->listNamed("spacesuits")) {
            list->clear();
        }
        for (size_t i = 0; i < count; ++i) {
            addToStock(unitOf("spacesuits", "1"), "spacesuits");
        }
    }
    // Stands for a system that was generated and saved earlier. The file's presence is the
    // condition, which the attack test removes and restores.
    static void enterGeneratedSystemOnce() { std::ofstream(engine::documentsDir() / "GamePlanetSystem_0") << "{}"; }
    void tick(int times)
    {
        for (int i = 0; i < times; ++i) {
            // Runs the timer's handler directly, so 300 ticks need no clock. The timer must exist,
            // which is no longer so after finishView.
            model->_attackToHomeTimer->performTime({});
        }
    }
    // A reference into the live galaxy data: assigning to an entry changes the template that the
    // next generated battle reads.
    Record& battles() { return (*GameModel::instance().objects->genGalaxy())["battles"]; }
    size_t squatterCells() const
    {
        size_t count = 0;
        for (const auto& [key, cell] : model->getTileDataArray()) {
            count += cell->getTileType() == planetTileType("nelegal") ? 1 : 0;
        }
        return count;
    }

    engine::testing::TestDriver driver;
    std::unique_ptr<PlanetViewModel> model;
    std::vector<gameui::ShowViewParams> shown;
    std::map<std::string, std::string> badges;
    std::vector<std::string> redrawn;
};

// The counter only raises _homeattack; the attack itself begins with a later call of
// isStartHomeAttack, which returns true, lowers the flag and asks for the dialog when every
// condition holds, and otherwise leaves the flag up for the next tap.
TEST_F(PlanetThreats, EveryThreeHundredTicksATapStartsTheAttackOnceEverythingHolds)
{
    makeModel();
    ASSERT_TRUE(model->_attackToHomeTimer) << "the home planet counts";
    tick(299);
    EXPECT_FALSE(model->_homeattack);
    EXPECT_FALSE(model->isStartHomeAttack()) << "tick 299: a tap acts normally";
    tick(1);
    EXPECT_TRUE(model->_homeattack);
    // The flag is a plain yes or no, so the second round of 300 adds nothing. One successful start
    // uses up both rounds, as the last call of isStartHomeAttack below confirms.
    tick(300);
    EXPECT_TRUE(model->_homeattack) << "600 ticks still leave one attack waiting";

    // each condition missing alone keeps the attack waiting
    const GameObjectPtr citadel = planetgame::addBuilding("citadel_1", "1,1");
    crew(1);
    enterGeneratedSystemOnce();
    struct Missing {
        const char* what;
        std::function<void()> take, giveBack;
    };
    // Every case takes away one condition and gives it back before the next, so exactly one is
    // missing at a time. The citadel is captured by pointer, so the same building returns after
    // the list was cleared.
    const std::vector<Missing> cases{
        {"the generated system", [] { std::filesystem::remove(engine::documentsDir() / "GamePlanetSystem_0"); },
         [] { enterGeneratedSystemOnce(); }},
        {"a spacesuit", [] { crew(0); }, [] { crew(1); }},
        {"a citadel", [] { planetgame::ship()->buildings()->allBuildings().clear(); },
         [citadel] { planetgame::ship()->buildings()->allBuildings().push_back(citadel); }},
    };
    for (const Missing& c : cases) {
        c.take();
        EXPECT_FALSE(model->isStartHomeAttack()) << c.what;
        // A refused start must have no side effects: the flag stays up and no dialog is asked for.
        EXPECT_TRUE(model->_homeattack) << c.what;
        EXPECT_TRUE(shown.empty()) << c.what;
        c.giveBack();
    }
    ASSERT_TRUE(model->isStartHomeAttack());
    EXPECT_FALSE(model->_homeattack);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].view, "GameViews.DialogView");
    EXPECT_TRUE(shown[0].isModal.value_or(false));
    ASSERT_TRUE(model->homeAttackEvent);
    const Record& data = model->homeAttackEvent->data();
    EXPECT_EQ(engine::getString(data, "t"), "dialog");
    EXPECT_EQ(engine::getString(data, "conversationId"), "21_gen");
    EXPECT_EQ(engine::getId(data, "dialogId"), "1");
    const std::string enemy = engine::getString(data, "enemy");
    // The enemy may be any of the three, so the test checks that the avatar matches the one
    // chosen. The names follow no single pattern: gray becomes gray1, but anubis stays anubis.
    const std::map<std::string, std::string> avatars{
        {"gray", "gray1"}, {"soldiers", "soldiers1"}, {"anubis", "anubis"}};
    ASSERT_TRUE(avatars.count(enemy)) << enemy;
    EXPECT_EQ(engine::getString(engine::getRecord(data, "customQestions"), "genPlanetEnemyAvatar"), avatars.at(enemy));
    EXPECT_FALSE(model->isStartHomeAttack()) << "the tap after acts normally again";

    model->finishView();
    EXPECT_FALSE(model->_attackToHomeTimer) << "the scene's end stops the counter";
}

// The citadel's level selects the template: citadel_2 leads to homeattack_2. The set-up starts
// with the enemies the template already places, then adds the attackers of the requested kind on
// positions still free.
TEST_F(PlanetThreats, TheAttackersTakeFreePositionsOfTheTemplateForTheCitadelsGeneration)
{
    makeModel();
    planetgame::addBuilding("citadel_2", "1,1");
    const Record setUp = model->generateBattleAttackToHomeEvent("gray");
    EXPECT_TRUE(engine::getBool(setUp, "homeattack"));
    EXPECT_EQ(engine::getString(setUp, "map"), "7") << "the seed of homeattack_2";
    const Record kinds = engine::getRecord(battles()["homeattack_2"], "defaultRandEnemiesToRandPositions");
    // The outer key is the kind asked for, the inner one the list in which its attackers are
    // placed. The sizes agree only while all of them find a free position.
    const size_t expected = engine::getArray(engine::getRecord(kinds, "gray"), "gray").size();
    EXPECT_EQ(engine::getArray(engine::getRecord(setUp, "enemies"), "gray").size(), expected);

    // a seed holding "5,3" and twenty attackers of one class
    Record crowd = Record::array();
    // More attackers than room: the seed holds one position and fourteen are left, so six of the
    // twenty are dropped.
    for (int i = 0; i < 20; ++i) {
        crowd.push_back(Record{{"id", "1"}, {"drawAsEnemy", true}});
    }
    battles()["homeattack_2"] = Record{
        {"start",
         Record{{"enemies",
                 Record{{"gray", Record::array({Record{{"id", "2"}, {"params", Record{{"position", "5,3"}}}}})}}}}},
        {"defaultRandEnemiesToRandPositions", Record{{"gray", Record{{"gray", crowd}}}}}};
    std::vector<std::set<std::string>> draws;
    // Drawing twice shows that the first draw did not write into the template; otherwise the
    // second would start with more than the seed's one enemy.
    for (int draw = 0; draw < 2; ++draw) {
        const Record crowded = model->generateBattleAttackToHomeEvent("gray");
        const Record list = engine::getArray(engine::getRecord(crowded, "enemies"), "gray");
        ASSERT_EQ(list.size(), 15u) << "the seed's one and fourteen more";
        // A set swallows repeats, so it reaches the list's size only if every entry has a position
        // of its own.
        std::set<std::string> positions;
        for (const Record& entry : list) {
            positions.insert(engine::getString(engine::getRecord(entry, "params"), "position"));
        }
        EXPECT_EQ(positions.size(), 15u) << "no position twice, none at the seed's 5,3 again";
        draws.push_back(positions);
    }
    EXPECT_EQ(
        engine::getArray(engine::getRecord(engine::getRecord(battles()["homeattack_2"], "start"), "enemies"), "gray")
            .size(),
        1u)
        << "the template stays as it was for the next draw";

    // Opened just before the call, so the line found below comes from the request for an unknown
    // kind.
    engine::LogCapture log;
    const Record none = model->generateBattleAttackToHomeEvent("nobody");
    EXPECT_EQ(engine::getArray(engine::getRecord(none, "enemies"), "gray").size(), 1u) << "only the seed";
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(),
                            [](const std::string& line) { return line.find("no attackers") != std::string::npos; }));
}

// Whether a squatter comes is a matter of chance, so each part calls the roll up to 60 times:
// enough for a possible hit to be all but certain, and for a run without one to mean that a
// condition blocks it.
TEST_F(PlanetThreats, ASquatterCellNeedsFourSpacesuitsAndComesOnlyOnce)
{
    planetgame::addBuilding("farm_1", "1,1");
    crew(3);
    makeModel();
    for (int i = 0; i < 60; ++i) {
        model->prepareNelegalsEvents();
    }
    EXPECT_EQ(squatterCells(), 0u) << "three spacesuits are not enough";

    // The crew grows after the model was made, so the roll must count the spacesuits in the stock
    // at each call.
    crew(4);
    // Stops at the first hit, so that the later loop alone tests whether a second cell can appear.
    for (int i = 0; i < 60 && squatterCells() == 0; ++i) {
        model->prepareNelegalsEvents();
    }
    ASSERT_EQ(squatterCells(), 1u);
    PlanetTileData* squat = model->findTileWithType(planetTileType("nelegal"));
    ASSERT_TRUE(squat);
    EXPECT_NE(squat->position, (GridPosition{3, 2})) << "never the ship's cell";
    EXPECT_NE(squat->position, (GridPosition{1, 1})) << "never a building's cell";
    // The battle is kept in the cell's own parameters.
    const Record battle = engine::getRecord(squat->cellParams(), "battleData");
    const std::set<std::string> texts{"battle.nelegal_zavr", "battle.nelegal_beast", "battle.nelegal_divers"};
    EXPECT_TRUE(texts.count(engine::getString(battle, "text"))) << battle.dump();
    EXPECT_FALSE(engine::getRecord(battle, "enemies").empty());
    EXPECT_TRUE(std::filesystem::exists(engine::documentsDir() / "GamePlanetSystem_1")) << "the system is saved";
    // The cell changes at once but its redraw is delayed; 700 ms pass the 600 ms mark. Comparing
    // the whole list also shows that no other cell was redrawn.
    driver.advanceMs(700);
    EXPECT_EQ(redrawn, std::vector<std::string>{positionKey(squat->position)}) << "redrawn after 600 ms";

    // Four spacesuits are still there, so only the squatter cell already on the map holds the roll
    // back.
    for (int i = 0; i < 60; ++i) {
        model->prepareNelegalsEvents();
    }
    EXPECT_EQ(squatterCells(), 1u) << "no second squatter cell";
}

// A dead crew member marks a house only if three things agree: the house's unique id, the current
// planet and not being drawn as an enemy.
TEST_F(PlanetThreats, OnlyTheHouseThatLostItsOwnCrewMemberShowsTheBadge)
{
    const GameObjectPtr mourning = planetgame::addBuilding("house_1", "1,1");
    const GameObjectPtr other = planetgame::addBuilding("house_1", "2,1");
    const std::string here = engine::getString(GameModel::instance().spaceLocation(), "planetId");
    struct Dead {
        std::string house, planet;
        bool enemy;
    };
    // The first entry fulfils all conditions. The other two name the second house and fail one
    // condition each, so counting either by mistake would give that house a badge.
    for (const Dead& dead : {Dead{mourning->uniqId(), here, false}, Dead{other->uniqId(), here, true},
                             Dead{other->uniqId(), "99", false}}) {
        const GameObjectPtr unit = unitOf("spacesuits", "1");
        unit->customParams()["houseUniqId"] = dead.house;
        unit->customParams()["planetId"] = dead.planet;
        if (dead.enemy) {
            unit->customParams()["drawAsEnemy"] = true;
        }
        addToStock(unit, "trophies");
    }
    // Made after both houses exist, since the badge hook is called with a tile unit and those are
    // created here.
    makeModel();
    model->doAlertHouseWithDead();
    EXPECT_EQ(badges[mourning->uniqId()], "bubble_dead_house");
    EXPECT_EQ(badges[other->uniqId()], "") << "an enemy's or another planet's dead show nothing";
}

} // namespace
