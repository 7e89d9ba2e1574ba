/*
 * Checks how the planet layout generator spreads quests, battles and walls over a grid of 15
 * cells. The tests seed the global random generator, build a spec of counts and compare the
 * resulting entries by position, kind and tile. Content goes onto ten shuffled positions first and
 * then onto fixed ones, and the tutorial and video modes of a home planet add cells of their own.
 * The last test builds live planets and checks that a saved layout survives a reload.
 */
#include "SpaceBodyFixture.hpp"

#include <engine/log.hpp>

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace spacefixture;
using Layout = std::vector<BaseSpaceBodyPlanet::LayoutEntry>;

// Names an entry by the first of the three data keys it holds, in the order quest, battle, wall.
// An entry with none of them counts as grass, whatever its tile is.
std::string kindOf(const BaseSpaceBodyPlanet::LayoutEntry& entry)
{
    for (const char* key : {"questData", "battleData", "wallsData"}) {
        if (entry.params.contains(key)) {
            return key;
        }
    }
    return "grass";
}

// The set drops duplicates, so a layout of 15 entries whose set equals kGrid uses each position
// exactly once.
std::set<std::string> positionsOf(const Layout& layout)
{
    std::set<std::string> positions;
    for (const auto& entry : layout) {
        positions.insert(engine::getString(entry.params, "position"));
    }
    return positions;
}

// Builds the "cells" record of a catalogue planet. Battles get the texts "b1", "b2" and so on, so
// that tests can tell them apart. With home set, the record also holds the tutorial and video
// battles, whose texts name their mode.
Record spec(int quests, int battles, int walls, bool home = false, int total = 9)
{
    Record cells = Record{{"quests", {{"count", quests}, {"total", total}, {"qtype", "2"}}},
                          {"walls", {{"count", walls}}},
                          {"battles", Record::array()}};
    for (int i = 1; i <= battles; ++i) {
        cells["battles"].push_back(Record{{"text", "b" + std::to_string(i)}});
    }
    if (home) {
        cells["homeplanet"] = true;
        cells["tutorialbattle"] = Record{{"text", "tutorial"}};
        cells["videobattle"] = Record{{"text", "video"}};
    }
    return cells;
}

// The quest id the layout draws first under a seed: nine shuffle draws, then random(1, total).
int64_t firstQuestIdFor(uint64_t seed, int64_t total)
{
    engine::seedRandom(seed);
    // Shuffling ten positions draws once for each i from 10 down to 2. The draws must be spent
    // here with the same bounds and order as in the layout generator, or the quest id would come
    // from another point of the random sequence. The generator is left advanced, so callers seed
    // again before they build the layout.
    for (int64_t i = 10; i >= 2; --i) {
        engine::random(1, i);
    }
    return engine::random(1, total);
}

const std::set<std::string> kGrid = {"1,1", "2,1", "3,1", "4,1", "5,1", "1,2", "2,2", "3,2",
                                     "4,2", "5,2", "1,3", "2,3", "3,3", "4,3", "5,3"};

TEST(PlanetLayout, ContentTakesShuffledPositionsThenTheFixedOnesAndTheMiddleStaysGrass)
{
    engine::seedRandom(11);
    const Layout layout = BaseSpaceBodyPlanet::generateLayout(spec(3, 2, 4), {});
    ASSERT_EQ(layout.size(), 15u);
    // Three quests, two battles and four walls fill the first nine entries in that order; the
    // other six have no content.
    const std::vector<std::string> kinds = {"questData", "questData", "questData", "battleData", "battleData",
                                            "wallsData", "wallsData", "wallsData", "wallsData"};
    for (size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(kindOf(layout[i]), i < kinds.size() ? kinds[i] : "grass") << "cell " << i + 1;
        // On this planet a cell without content has the plain "grass" tile and a content cell has
        // some other tile.
        EXPECT_EQ(layout[i].tile == "grass", i >= kinds.size()) << "cell " << i + 1;
    }
    EXPECT_EQ(positionsOf(layout), kGrid);
    // The last five positions are not shuffled: entries 11 to 15 hold them in this order.
    const std::vector<std::string> tail = {"4,3", "2,1", "4,1", "2,3", "3,2"};
    for (size_t i = 0; i < tail.size(); ++i) {
        EXPECT_EQ(engine::getString(layout[10 + i].params, "position"), tail[i]);
    }
    EXPECT_EQ(engine::getString(layout[3].params["battleData"], "text"), "b1");
    // The drawn id is copied from the layout itself, so this checks that the quest record holds
    // the id and the type and no other key.
    EXPECT_EQ(layout[0].params["questData"],
              (Record{{"questId", layout[0].params["questData"]["questId"]}, {"qType", "2"}}));
}

TEST(PlanetLayout, QuestIdsWrapAfterTheBooksTotal)
{
    uint64_t seed = 1;
    // Looks for a seed whose first quest id is 4, so that three quests from a book of 5 must pass
    // its end: 4, 5, then 1.
    while (firstQuestIdFor(seed, 5) != 4) {
        ++seed;
    }
    engine::seedRandom(seed);
    const Layout layout = BaseSpaceBodyPlanet::generateLayout(spec(3, 0, 0, false, 5), {});
    EXPECT_EQ(layout[0].params["questData"]["questId"], "4");
    EXPECT_EQ(layout[1].params["questData"]["questId"], "5");
    EXPECT_EQ(layout[2].params["questData"]["questId"], "1");
}

TEST(PlanetLayout, TutorialAndVideoLayoutsOfTheHomePlanet)
{
    for (const bool video : {false, true}) {
        SCOPED_TRACE(video ? "video" : "tutorial");
        uint64_t seed = 3;
        const int64_t first = firstQuestIdFor(seed, 9);
        // Seeding again with the same value makes the generator repeat the draws just spent, so
        // first is also the id it will use.
        engine::seedRandom(seed);
        const Layout layout = BaseSpaceBodyPlanet::generateLayout(spec(4, 1, 6, true), {true, !video, video});
        // Indexes 12 to 14 hold the mode's own cells on fixed positions: a battle, a quest and a
        // wall of 5000 armour.
        EXPECT_EQ(layout[12].params,
                  (Record{{"position", "4,3"}, {"battleData", {{"text", video ? "video" : "tutorial"}}}}));
        EXPECT_EQ(layout[13].params["position"], "2,1");
        // The tutorial's quest takes the first drawn id, while the video's quest has the fixed id
        // 6.
        EXPECT_EQ(layout[13].params["questData"]["questId"], video ? "6" : engine::numberToText(first));
        EXPECT_EQ(layout[14].params,
                  (Record{{"position", "4,1"}, {"wallsData", {{"armor", 5000}, {"maxarmor", 5000}}}}));
        // One quest and two walls fewer: 3 quests, the battle and 4 walls on the shuffled positions.
        const std::vector<std::string> kinds = {"questData", "questData", "questData", "battleData",
                                                "wallsData", "wallsData", "wallsData", "wallsData"};
        for (size_t i = 0; i < 12; ++i) {
            EXPECT_EQ(kindOf(layout[i]), i < kinds.size() ? kinds[i] : "grass") << "cell " << i + 1;
        }
        // The shuffled quests go on from the id after first and wrap at the book's 9: a first of 4
        // gives 5, and a first of 9 gives 1.
        EXPECT_EQ(layout[0].params["questData"]["questId"], engine::numberToText(first % 9 + 1));
        EXPECT_EQ(layout[10].params["position"], "2,3");
        EXPECT_EQ(layout[11].params["position"], "3,2");
        EXPECT_EQ(positionsOf(layout), kGrid);
    }
}

TEST(PlanetLayout, TilesLakeAndWallArmourOverManyLayouts)
{
    bool otherPlanetDrewHole = false;
    std::set<std::string> lakePositions;
    // Odd seeds build the tutorial layout, even ones use neither mode. In the tutorial layout 8
    // content cells come first and 5 fixed entries last, so the lake can only be on cell 9 or 10,
    // whose positions come from the shuffle.
    for (uint64_t seed = 1; seed <= 150; ++seed) {
        engine::seedRandom(seed);
        // the first game's layout with the tutorial's cells, then a later game's
        const Layout home = BaseSpaceBodyPlanet::generateLayout(spec(4, 1, 6, true), {true, seed % 2 == 1, false});
        std::vector<const BaseSpaceBodyPlanet::LayoutEntry*> lakes;
        for (const auto& entry : home) {
            if (entry.tile == "hole_0") {
                lakes.push_back(&entry);
            }
            if (entry.params.contains("wallsData")) {
                const int64_t armor = engine::getInt(entry.params["wallsData"], "armor");
                EXPECT_GE(armor, 3000);
                EXPECT_LE(armor, 5000);
                // Armour comes in steps of 100 between 3000 and 5000, and a new wall starts at its
                // maximum.
                EXPECT_EQ(armor % 100, 0);
                EXPECT_EQ(entry.params["wallsData"]["maxarmor"], armor);
            }
        }
        // Only the lake is "hole_0" at home, on a cell of its own: no content, not the house's or the landing cell.
        ASSERT_EQ(lakes.size(), 1u) << seed;
        const std::string at = engine::getString(lakes.front()->params, "position");
        EXPECT_EQ(kindOf(*lakes.front()), "grass") << seed << " at " << at;
        EXPECT_NE(at, "2,3") << seed;
        EXPECT_NE(at, "3,2") << seed;
        EXPECT_EQ(positionsOf(home), kGrid);
        lakePositions.insert(at);
        // Continues from the random state the home layout left, so one seed settles both. On this
        // planet "hole_0" may turn up as an ordinary tile.
        const Layout other = BaseSpaceBodyPlanet::generateLayout(spec(4, 1, 6), {});
        for (const auto& entry : other) {
            otherPlanetDrewHole = otherPlanetDrewHole || entry.tile == "hole_0";
        }
    }
    EXPECT_TRUE(otherPlanetDrewHole);
    EXPECT_GE(lakePositions.size(), 3u) << "the lake moves from game to game";
}

TEST(PlanetLayout, AHomePlanetFilledToTheHouseAndTheLandingHasNoLake)
{
    // The capture must exist before the layout is built, or the line counted at the end would be
    // missed.
    engine::LogCapture log;
    engine::seedRandom(8);
    // 13 content cells take every position but "2,3" and "3,2"
    const Layout layout = BaseSpaceBodyPlanet::generateLayout(spec(4, 3, 6, true), {true, false, false});
    for (const auto& entry : layout) {
        EXPECT_NE(entry.tile, "hole_0") << engine::getString(entry.params, "position");
    }
    EXPECT_EQ(layout[13].params, (Record{{"position", "2,3"}}));
    EXPECT_EQ(layout[14].params, (Record{{"position", "3,2"}}));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(PlanetLayout, ContentBeyondTheGridIsLeftOutWithOneLine)
{
    engine::LogCapture log;
    engine::seedRandom(5);
    // Ten quests and six walls make 16 pieces for 15 cells, and "3,2" has to stay grass, so 14 are
    // placed and two left out. Both share a single log line.
    const Layout layout = BaseSpaceBodyPlanet::generateLayout(spec(10, 0, 6), {});
    int content = 0;
    for (const auto& entry : layout) {
        content += kindOf(entry) != "grass";
    }
    EXPECT_EQ(content, 14);
    EXPECT_EQ(layout[14].params, (Record{{"position", "3,2"}}));
    EXPECT_EQ(positionsOf(layout), kGrid);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(PlanetLayout, LiveCellsCopyTheLayoutOnceAndASavedPlanetKeepsItsOwn)
{
    Record entry = Record{{"viewParams", {{"position", {10, 20, 80}}, {"view", {"7", "8"}}}},
                          {"holes", {{"1", Record::object()}}},
                          {"cells", spec(2, 2, 1)}};
    engine::seedRandom(21);
    auto first = planet(entry);
    Record saved = first->dataForSave()["params"];
    ASSERT_EQ(saved["capacity"]["cells"].size(), 15u);
    // The planet scene changes a wall; the data then edits battle "b2" and drops "b1".
    int wall = 0;
    int battle2 = 0;
    // Cell numbers start at 1, while the saved "cells" array starts at 0, hence the n - 1 further
    // down.
    for (int n = 1; n <= 15; ++n) {
        const Record& params = cell(*first, n).customParams();
        if (params.contains("wallsData")) {
            wall = n;
        }
        if (params.contains("battleData") && params["battleData"]["text"] == "b2") {
            battle2 = n;
        }
    }
    ASSERT_GT(wall, 0);
    ASSERT_GT(battle2, 0);
    saved["capacity"]["cells"][wall - 1]["params"]["customParams"]["wallsData"]["armor"] = 120;
    // "b2" moves from index 1 to index 0 and gains a key, so the planet has to find it by its
    // text, not by its place in the list.
    entry["cells"]["battles"] = Record::array({Record{{"text", "b2"}, {"enemies", {{"gray", Record::array()}}}}});

    // Drawing the cells again under another seed would most likely give another layout, so equal
    // cells show that they came from the save.
    engine::seedRandom(99);
    auto again = planet(entry, saved);
    for (int n = 1; n <= 15; ++n) {
        const Record expected = saved["capacity"]["cells"][n - 1]["params"]["customParams"];
        if (n == battle2) {
            // A battle still in the catalogue takes its new data from there. The cell of the
            // dropped "b1" goes through the other branch and must keep its saved record.
            EXPECT_EQ(cell(*again, n).customParams()["battleData"], entry["cells"]["battles"][0]);
        } else {
            EXPECT_EQ(cell(*again, n).customParams(), expected) << "cell " << n;
        }
    }
    EXPECT_EQ(cell(*again, wall).customParams()["wallsData"]["armor"], 120);
    EXPECT_EQ(again->customParams()["_view"], first->customParams()["_view"]);
    EXPECT_EQ(again->customParams()["_pName"], first->customParams()["_pName"]);
}

} // namespace
