/*
 * Checks the random making of a planet system and of the planets in it against a small set of rule
 * tables. generated() seeds the engine's random numbers and runs a whole generation, so a seed
 * always stands for the same system; other tests call generatePlanet() with a hand-written record
 * to get one particular planet. A planet answers an arrival with event data and builds its battle
 * set-up from a template chosen by enemy and army level, both of which reach it through a shared
 * context. Where the outcome is random, the tests check what must hold for every draw, such as
 * counts, ranges and distinct positions.
 */
#include "GenGalaxy/GenGalaxy.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <gtest/gtest.h>

#include <set>

namespace {

using engine::Record;

// One star and one structure leave those two draws a single outcome, so the tests can compare
// colours and positions exactly. Battle "g1" uses every kind of random section at once, while "g2"
// and "g3" have an empty start and nothing else. Tests that need other rules change a copy, never
// this table.
const Record kTables = Record::parse(R"({
    "randomTestParams": {
        "stars": ["yellow"],
        "structuries": ["five"],
        "planetTypes": [
            {"type": "terraPlanets", "randIs": 99, "randEnemy": 0, "planets": ["terragrib", "terrapuzir"], "enemies": ["gray"]},
            {"type": "gasGigant", "randIs": 60, "randEnemy": 99, "planets": ["upiter"], "enemies": ["zavr"]},
            {"type": "kamenKarlik", "randIs": 60, "randEnemy": 50, "planets": ["mars"], "enemies": ["gray", "bears"]}],
        "enemyTypes": {"gray": ["g1", "g2", "g3"], "zavr": ["z1"], "bears": ["full"], "hodun": ["z1"]}},
    "stars": {"yellow": {"main": [255, 220, 90], "secondary": [255, 120, 0]}},
    "structuries": {"five": {"planets": [[100, 100, 80], [200, 150, 90], [300, 120, 70], [400, 200, 120], [500, 90, 60]],
                             "jump": [600, 300, 100]}},
    "planets": {"terragrib": {"defaultFile": "7"}, "terrapuzir": {"defaultFile": "11"}, "upiter": {"defaultFile": "14"},
                "mars": {"defaultFile": "2"}, "blackhole": {"defaultFile": "28"}},
    "battles": {
        "g1": {"start": {"map": "7", "tiles": [{"id": "1", "params": {"position": "5,5"}}]},
               "defaultEnemiesToRandPositions": {"gray": [{"id": "1", "drawAsEnemy": true}, {"id": "2", "drawAsEnemy": true}]},
               "randEnemiesToRandPositions": [{"key": "gray", "counts": [1, 2], "units": [{"id": "1", "drawAsEnemy": true}]}],
               "randEnemiesToAvaliablePositions": [{"avaliablePositions": ["6,5", "5,5"],
                                                    "units": [{"key": "slug", "count": 2, "units": [{"id": "2"}]}]}],
               "randTilesToRandPositions": [{"count": 3, "units": [{"id": "1"}]}],
               "randUnitTilesToRandPositions": [{"count": 2, "units": [{"id": "2"}]}, {"count": 9, "units": [{"id": "1"}]}]},
        "g2": {"start": {}}, "g3": {"start": {}},
        "z1": {"start": {"map": "14"}, "randEnemiesToRandPositions": [{"key": "zavr", "count": 4, "units": [{"id": "1"}]}]},
        "full": {"start": {"enemies": {"bears": []}},
                 "randEnemiesToRandPositions": [{"key": "bears", "count": 15, "units": [{"id": "1"}]}],
                 "randTilesToRandPositions": [{"count": 2, "units": [{"id": "2"}]}]},
        "hangar_3": {"start": {"map": "hangar", "tiles": [{"id": "2", "params": {"position": "4,1"}}]}}}})");

// The generator gets its own copy of the tables and of the level, so neither has to outlive this
// call. Seeding comes right before the generation, which makes the result independent of the tests
// that ran earlier.
std::unique_ptr<GenGalaxy> generated(uint64_t seed, const Record& tables = kTables, std::string level = "3")
{
    engine::seedRandom(seed);
    auto generator = GenGalaxy::newWithData(std::make_shared<const Record>(tables), [level] { return level; });
    generator->generate();
    return generator;
}

std::string kindOf(GeneratedPlanet& planet)
{
    return planet.customParams()["planetType"];
}

// Every position of a set-up's tiles, gray enemies and unit tiles (the slugs keep their own positions).
std::vector<std::string> positionsOf(const Record& setUp)
{
    std::vector<std::string> positions;
    auto scan = [&](const Record& list) {
        for (const Record& entry : list) {
            positions.push_back(entry["params"]["position"]);
        }
    };
    scan(setUp["tiles"]);
    scan(setUp["enemies"]["gray"]);
    // Unit tiles are stored by group, here "tiles", so every group is scanned and not one fixed
    // key.
    for (const auto& [group, list] : setUp["unittiles"].items()) {
        scan(list);
    }
    return positions;
}

TEST(GenGalaxy, FiveSlotsGiveSixPlanetsAndNeverAThirdTerraPlanet)
{
    // Many seeds, because a single system may miss a case, for instance the planet with view "11"
    // below.
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        auto generator = generated(seed);
        // Five slots of the structure plus the black hole at its "jump" position.
        ASSERT_EQ(generator->planets.size(), 6u) << seed;
        EXPECT_EQ(generator->planetSystem->id(), "0");
        EXPECT_EQ(generator->planetSystem->colors()[0]["main"], (Record{255, 220, 90}));
        EXPECT_EQ(generator->planetSystem->toBlackHoleId(), "1");
        EXPECT_TRUE(generator->planetSystem->isGenerated());
        int terra = 0;
        for (int slot = 1; slot <= 5; ++slot) {
            GeneratedPlanet& planet = *generator->planets.at(std::to_string(slot));
            EXPECT_EQ(planet.id(), std::to_string(slot));
            // Planet ids count from 1 and the table from 0: planet "1" stands at the first entry,
            // [100, 100, 80].
            EXPECT_EQ(planet.viewParams()["position"], kTables["structuries"]["five"]["planets"][slot - 1]);
            terra += kindOf(planet) == "terraPlanets";
            // View "11" belongs to "terrapuzir". Its rule lists only "gray" as enemy, so "hodun"
            // shows that this planet does not take its enemy from that list.
            if (planet.viewParams()["view"] == "11") {
                EXPECT_EQ(planet.enemy(), "hodun");
                EXPECT_EQ(planet.toOrbitEventData(), (Record{{"confirmationView", "generateBattleText"}}));
            }
            // std::get<0> throws if the variant holds its other alternative, so the index is
            // checked first. A planet with an enemy has one hole, a planet without has none.
            EXPECT_EQ(planet.holes()->index(), 0u);
            EXPECT_EQ(std::get<0>(*planet.holes()).size(), planet.enemy() ? 1u : 0u);
        }
        EXPECT_LE(terra, 2);
        // The black hole takes the id after the last placed planet and its coordinates from
        // "jump", so x is 600.
        GeneratedPlanet& hole = *generator->planets.at("6");
        EXPECT_EQ(kindOf(hole), "blackhole");
        EXPECT_EQ(hole.viewParams()["view"], "28");
        EXPECT_EQ(hole.coordinates()->x(), 600);
        EXPECT_EQ(hole.name(), "p0_ps0");
        EXPECT_TRUE(hole.dataForSave().is_null());
    }
}

TEST(GenGalaxy, ASecondTerraPlanetNeedsARollOfAtMostFifty)
{
    Record tables = kTables;
    // Only terra planets can be placed: after two the passes would never end, so the layout has two slots.
    tables["randomTestParams"]["planetTypes"] = Record::array({kTables["randomTestParams"]["planetTypes"][0]});
    tables["structuries"]["five"]["planets"] = Record::array({{1, 1, 1}, {2, 2, 2}});
    int secondRolls = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        // generated() sets the same seed again further down, so the draws replayed here do not use
        // up any of the generator's.
        engine::seedRandom(seed);
        // Replay the draws of the first terra planet (roll, view, enemy roll), then count the rolls until one
        // is at most 50.
        engine::random(1, 99);
        // The range is 1 to 2 because the terra rule offers two planets.
        engine::random(1, 2);
        engine::random(1, 99);
        int rolls = 1;
        while (engine::random(1, 99) > 50) {
            ++rolls;
        }
        secondRolls += rolls;
        auto generator = generated(seed, tables);
        EXPECT_EQ(generator->planets.size(), 3u);
    }
    // Each of the 40 seeds counts at least one roll, which alone gives 40. A larger sum means that
    // at least one seed rolled above 50 before a roll was low enough.
    EXPECT_GT(secondRolls, 40);
}

TEST(GenGalaxy, ArrivalsAtEnemyGasGiantAndEmptyPlanets)
{
    // An empty context will do: neither making these planets nor arriving at them needs the tables
    // or the army level.
    GenGalaxy generator(std::make_shared<GenGalaxyContext>());
    auto gas = generator.generatePlanet(Record{{"planetType", "gasGigant"}, {"enemy", "zavr"}, {"_id", "1"}});
    // Asked twice, because the answer must not change with the number of visits; the check below
    // shows that no visits are counted here.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(gas->toOrbitEventData(), (Record{{"dialogId", "1"}, {"conversationId", "17"}}));
    }
    EXPECT_FALSE(gas->customParams().contains("planetVisits"));

    auto gray = generator.generatePlanet(Record{{"planetType", "kamenKarlik"}, {"enemy", "gray"}, {"_id", "2"}});
    EXPECT_EQ(
        gray->toOrbitEventData(),
        (Record{{"dialogId", "1"},
                {"conversationId", "10_gen"},
                {"customQestions", {{"genPlanetEnemyAvatar", "gray1"}, {"genPlanetEnemyTitle_10_1", "10_gray"}}}}));
    // The counter starts at 0 on the first arrival and goes up with each later one, so the second
    // arrival below leaves it at 1.
    EXPECT_EQ(gray->customParams()["planetVisits"], 0);
    gray->customParams()["gotMoney"] = true;
    EXPECT_EQ(gray->toOrbitEventData()["conversationId"], "13");
    EXPECT_EQ(gray->customParams()["planetVisits"], 1);
    // The battle beats the enemy.
    gray->customParams().erase("enemy");
    // Sets by hand the state after a won battle. Notice 0 is kept for planets that had an enemy;
    // those that never had one get a notice from 1 to 4.
    gray->customParams()["enemyWas"] = true;
    EXPECT_EQ(gray->toOrbitEventData(), (Record{{"alertEmptyEnemy", "alertEmptyEnemy_0"}}));

    auto empty = generator.generatePlanet(Record{{"planetType", "kamenKarlik"}, {"_id", "3"}});
    const Record first = empty->toOrbitEventData();
    const std::set<std::string> notices = {"alertEmptyEnemy_1", "alertEmptyEnemy_2", "alertEmptyEnemy_3",
                                           "alertEmptyEnemy_4"};
    EXPECT_TRUE(notices.count(first["alertEmptyEnemy"]));
    // The notice is drawn on the first arrival and then kept. Drawing again each time would hardly
    // give the same one six times in a row.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(empty->toOrbitEventData(), first);
    }
    EXPECT_TRUE(std::get<0>(*empty->holes()).empty());
    EXPECT_EQ(empty->pomps(), nullptr);
    EXPECT_TRUE(std::get<0>(*empty->cells()).empty());
}

TEST(GenGalaxy, SetUpsAreBuiltOnceAndShareNothing)
{
    auto context = std::make_shared<GenGalaxyContext>();
    context->tables = std::make_shared<const Record>(kTables);
    // The level picks from the enemy's list of battles counting from 1: "1" gives "g1" and "3"
    // gives "g3".
    context->armyLevel = [] { return "1"; };
    GenGalaxy generator(context);
    auto first = generator.generatePlanet(Record{{"enemy", "gray"}, {"_id", "1"}});
    auto second = generator.generatePlanet(Record{{"enemy", "gray"}, {"_id", "2"}});
    // At army level 1 the gray take the first of their battles.
    const Record a = first->generateArmyParams();
    const Record b = second->generateArmyParams();
    EXPECT_EQ(a["map"], "7");
    for (const Record* setUp : {&a, &b}) {
        const std::vector<std::string> positions = positionsOf(*setUp);
        // A set drops duplicates, so equal sizes mean that no two entries share a position. The
        // start tile at "5,5" is among them, so the random parts have to avoid it.
        EXPECT_EQ(std::set<std::string>(positions.begin(), positions.end()).size(), positions.size());
        // Units with their own positions stand there even where a tile of the start lies.
        ASSERT_EQ((*setUp)["enemies"]["slug"].size(), 2u);
        // Two slugs for two listed positions: both are taken, once each, though "5,5" already
        // holds a tile.
        std::set<std::string> own;
        for (const Record& slug : (*setUp)["enemies"]["slug"]) {
            own.insert(std::string(slug["params"]["position"]));
        }
        EXPECT_EQ(own, (std::set<std::string>{"6,5", "5,5"}));
        // One tile of the start and three random ones.
        EXPECT_EQ((*setUp)["tiles"].size(), 4u);
        // Two is the count of the first row; the nine of the second row are not added.
        EXPECT_EQ((*setUp)["unittiles"]["tiles"].size(), 2u);
        const size_t grays = (*setUp)["enemies"]["gray"].size();
        // Two default enemies plus one or two random ones, as "counts" allows.
        EXPECT_GE(grays, 3u);
        EXPECT_LE(grays, 4u);
        EXPECT_EQ((*setUp)["enemies"]["gray"][0]["params"]["drawAsEnemy"], true);
    }
    // Both set-ups grew to four tiles, yet the template still has its one, so the start was copied
    // before it was filled.
    EXPECT_EQ(kTables["battles"]["g1"]["start"]["tiles"].size(), 1u);
    // A second call returns the same set-up, also when it asks for boarding.
    EXPECT_EQ(first->generateArmyParams(Record{{"abordaz", true}}), a);
}

TEST(GenGalaxy, BoardingTakesTheHangarOfTheArmyLevel)
{
    auto context = std::make_shared<GenGalaxyContext>();
    context->tables = std::make_shared<const Record>(kTables);
    context->armyLevel = [] { return "3"; };
    GenGalaxy generator(context);
    // At level 3 the gray fight "g3" (an empty start); the random parts still come from that template.
    auto planet = generator.generatePlanet(Record{{"enemy", "gray"}, {"_id", "1"}});
    const Record setUp = planet->generateArmyParams(Record{{"abordaz", true}});
    EXPECT_EQ(setUp["map"], "hangar");
    EXPECT_EQ(setUp["tiles"], kTables["battles"]["hangar_3"]["start"]["tiles"]);
    // "g3" has no random sections, so nothing is added to the hangar: no enemies, and only its own
    // tile.
    EXPECT_TRUE(setUp["enemies"].empty());
}

TEST(GenGalaxy, AFullEnemySideSendsRandomTilesToThePlayersSide)
{
    auto context = std::make_shared<GenGalaxyContext>();
    context->tables = std::make_shared<const Record>(kTables);
    GenGalaxy generator(context);
    auto planet = generator.generatePlanet(Record{{"enemy", "bears"}, {"_id", "1"}});
    const Record setUp = planet->generateArmyParams();
    // The fifteen bears take up the whole enemy side, which leaves the two random tiles no place
    // there.
    EXPECT_EQ(setUp["enemies"]["bears"].size(), 15u);
    ASSERT_EQ(setUp["tiles"].size(), 2u);
    for (const Record& tile : setUp["tiles"]) {
        // A position is text such as "4,1", so its first character is the first number; up to 3 it
        // lies on the players' side.
        EXPECT_LE(std::string(tile["params"]["position"]).front(), '3');
    }
}

TEST(GenGalaxy, RulesThatCannotFillTheLayoutStopAfterBoundedPasses)
{
    Record tables = kTables;
    for (Record& rule : tables["randomTestParams"]["planetTypes"]) {
        // Rolls run from 1 to 99 and must not exceed this value, so with 0 no planet type can ever
        // be placed.
        rule["randIs"] = 0;
    }
    engine::LogCapture log;
    auto generator = generated(3, tables);
    // The generator gives up on the slots with one log line but still adds the black hole. With no
    // planet before it, the hole gets id "1" instead of "6".
    ASSERT_EQ(generator->planets.size(), 1u);
    EXPECT_EQ(generator->planets.at("1")->viewParams()["view"], "28");
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace
