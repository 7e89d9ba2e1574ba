// The game killed just before each file write of a harvest, a build, an improvement, a demolition, a volley of
// rockets and a lake dive on the home planet, on the shipped data; the next start reads what the kill left. Nothing the
// player paid for is missing, nothing they received is lost, no file is torn, and a harvest is paid twice only when the
// kill fell between its two writes (the resources written, the lowered store not yet).
#include "support/KillAtWrite.hpp"
#include "support/PlanetGame.hpp"

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "Utils/FileUtils.hpp"

#include <engine/files.hpp>
#include <engine/random.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using engine::Record;

// What the next start shows, by part: the resources, the buildings, the walls of the home planet, the stock.
using Figures = std::map<std::string, std::string>;

std::string resourcesFigure()
{
    std::ostringstream out;
    for (const auto& [name, resource] : GameModel::instance().mainResources) {
        out << name << "=" << engine::asNumber(resource.getValue()) << " ";
    }
    return out.str();
}

std::string buildingsFigure()
{
    std::vector<std::string> rows;
    for (const GameObjectPtr& object : planetgame::ship()->buildings()->allBuildings()) {
        const auto* building = dynamic_cast<const GameBuilding*>(object.get());
        std::ostringstream row;
        row << engine::getString(object->customParams(), "position") << ":" << object->id() << ":" << object->uniqId();
        if (building) {
            row << ":" << building->currentStoreValue() << ":" << building->currentGeneratedValue();
        }
        rows.push_back(row.str());
    }
    std::sort(rows.begin(), rows.end());
    std::string joined;
    for (const std::string& row : rows) {
        joined += row + " ";
    }
    return joined;
}

const char* const kWall = "4,1";

// A wall saved at 0 armour is broken: the next tap on it clears the cell for free.
std::string wallsFigure()
{
    const auto cell = planetgame::cellAt(kWall);
    if (!cell) {
        return "no cell";
    }
    const Record* armor = engine::findField(engine::field(cell->customParams(), "wallsData"), "armor");
    if (!armor || engine::asNumber(*armor) <= 0) {
        return "broken";
    }
    return cell->tileType() + ":" + engine::asString(*armor);
}

std::string stockFigure()
{
    std::ostringstream out;
    GameModuleStock* stock = planetgame::ship()->stock();
    for (const char* list : {"spacesuits", "components", "trophies"}) {
        out << list << ":";
        if (const ObjectList* objects = stock->listNamed(list)) {
            for (const GameObjectPtr& object : *objects) {
                out << object->id() << "/" << object->uniqId() << ",";
            }
        }
        out << " ";
    }
    return out.str();
}

// Every save in the documents folder reads back whole.
std::vector<std::string> tornFiles()
{
    std::vector<std::string> torn;
    for (const auto& entry : fs::directory_iterator(engine::documentsDir())) {
        const std::string name = entry.path().filename().string();
        const bool clean = name == "preferences.json";
        if (!loadObject(LoadObjectParams{name, std::nullopt, clean})) {
            torn.push_back(name);
        }
    }
    return torn;
}

// One trade of the planet: the part that holds what the player receives, the part that holds what they pay and
// its file, the game it starts from and the taps that make it.
struct Trade {
    const char* name;
    const char* receives;
    const char* pays;
    const char* payFile;
    // The home planet before the trade (on top of a bare home with a free grass cell at 2,2).
    std::function<void()> game;
    // Whether the trade starts from the information panel of the building at 1,2 (opened before the kills are
    // counted: a first tap may collect what the building made).
    bool fromPanel;
    std::function<void(engine::testing::TestDriver&)> trade;
};

void tapAndSettle(engine::testing::TestDriver& driver, const std::string& name, int ms = 400)
{
    EXPECT_TRUE(driver.tap(name)) << name;
    driver.advanceMs(ms);
}

std::function<void()> buildingAtOneTwo(const char* id)
{
    return [id] { ASSERT_TRUE(planetgame::addBuilding(id, "1,2")); };
}

const std::vector<Trade>& trades()
{
    static const std::vector<Trade> all = {
        {"harvest", "resources", "buildings", "GameShips",
         [] {
             const auto farm = planetgame::addBuilding("farm_1", "1,2");
             ASSERT_TRUE(farm);
             // ten units wait for collection
             farm->setCurrentGeneratedValue(10);
         },
         false, [](engine::testing::TestDriver& driver) { tapAndSettle(driver, "unitButton_1,2", 400); }},
        {"build", "buildings", "resources", "MainResources", buildingAtOneTwo("farm_1"), false,
         [](engine::testing::TestDriver& driver) {
             tapAndSettle(driver, "cellButton_2,2");
             tapAndSettle(driver, "arrange_farm_1", 50);
             tapAndSettle(driver, "buildButton", 1200);
         }},
        {"improve", "buildings", "resources", "MainResources", buildingAtOneTwo("farm_1"), true,
         [](engine::testing::TestDriver& driver) {
             tapAndSettle(driver, "improveButton");
             tapAndSettle(driver, "improveButton", 1200);
         }},
        {"demolish", "buildings", "resources", "MainResources", buildingAtOneTwo("farm_4"), true,
         [](engine::testing::TestDriver& driver) {
             tapAndSettle(driver, "destroyButton");
             tapAndSettle(driver, "destroyButton", 1200);
         }},
        {"rockets", "walls", "resources", "MainResources",
         [] {
             planetgame::setCell(kWall, "mountain_2", Record{{"wallsData", {{"armor", 5000}, {"maxarmor", 5000}}}});
         },
         false,
         [](engine::testing::TestDriver& driver) {
             tapAndSettle(driver, std::string("cellButton_") + kWall);
             tapAndSettle(driver, "shootButton", 3000);
         }},
        {"dive", "stock", "resources", "MainResources",
         [] {
             planetgame::setCell("1,1", "hole_0");
             auto born = GameModel::instance().objects->gameUnits({Record::array({Record{{"id", "3"}}}), "spacesuits"});
             ASSERT_FALSE(born.empty());
             planetgame::ship()->stock()->listNamed("spacesuits")->push_back(born.front());
         },
         false,
         [](engine::testing::TestDriver& driver) {
             tapAndSettle(driver, "cellButton_1,1");
             for (int i = 0; i < 10; ++i) {
                 tapAndSettle(driver, "lakePlus", 50);
             }
             // a draw that drowns the diver at the deepest dive: the crew member becomes a trophy
             planetgame::seedFirstDrawAtMost(70);
             tapAndSettle(driver, "diveButton", 600);
         }},
    };
    return all;
}

class SaveKills : public ::testing::Test {
protected:
    void TearDown() override
    {
        planetgame::endGame();
        planetgame::clearDocuments();
    }

    // The saved game a trade starts from: the trade's own, a free grass cell at 2,2, enough of everything.
    void makeGame(const Trade& trade, uint64_t seed)
    {
        planetgame::endGame();
        ASSERT_TRUE(planetgame::loadBareHome(seed));
        trade.game();
        planetgame::setCell("2,2");
        for (const char* name : {"metals", "energy", "food", "science"}) {
            planetgame::setBalance(name, 900);
        }
        planetgame::setBalance("bombs", 5);
        planetgame::saveGame();
        planetgame::endGame();
        engine::seedRandom(seed);
        enterAndPrepare(trade);
        start = killtest::snapshotDocuments();
    }

    // The road to the trade, taken once: the saved game continued, the planet entered (and the building's panel
    // opened), then saved as a suspend would save it. Every kill forks from here.
    void enterAndPrepare(const Trade& trade)
    {
        ASSERT_TRUE(planetgame::continueGame());
        planetgame::showPanels();
        const std::shared_ptr<PlanetView> scene = planetgame::enterPlanet();
        ASSERT_TRUE(scene);
        driver.advanceMs(400);
        if (trade.fromPanel) {
            ASSERT_TRUE(planetgame::openInfoPanel(driver, *scene, "unitButton_1,2"));
        }
        planetgame::saveGame();
    }

    // The next start on what the disk holds, read in the child that ran the trade: its figures, one line each,
    // and the files that do not read back whole.
    static std::string readNextStart()
    {
        std::string answer;
        for (const std::string& torn : tornFiles()) {
            answer += "torn=" + torn + "\n";
        }
        planetgame::endGame();
        if (!planetgame::loadGame()) {
            return answer + "start=failed\n";
        }
        answer += "resources=" + resourcesFigure() + "\n";
        answer += "buildings=" + buildingsFigure() + "\n";
        answer += "walls=" + wallsFigure() + "\n";
        answer += "stock=" + stockFigure() + "\n";
        return answer;
    }

    static Figures figuresOf(const killtest::KillRun& run)
    {
        EXPECT_TRUE(run.ok);
        Figures figures;
        std::istringstream lines(run.read);
        std::vector<std::string> torn;
        for (std::string line; std::getline(lines, line);) {
            const size_t at = line.find('=');
            if (line.compare(0, at, "torn") == 0) {
                torn.push_back(line.substr(at + 1));
            } else {
                figures[line.substr(0, at)] = line.substr(at + 1);
            }
        }
        EXPECT_EQ(torn, std::vector<std::string>{});
        EXPECT_EQ(figures.count("start"), 0u) << "the next start fails";
        EXPECT_EQ(figures.size(), 4u) << run.read;
        return figures;
    }

    // The trade stopped at its `at`-th write (0: never) from the prepared game, and the next start after it.
    killtest::KillRun runAt(const Trade& trade, int at)
    {
        killtest::restoreDocuments(start);
        return killtest::runKilledAt(
            at, [] {}, [&] { trade.trade(driver); }, readNextStart);
    }

    // Kills the trade at each of its writes in turn and checks each next start; answers how many kills ran.
    int killAtEveryWrite(const Trade& trade)
    {
        killtest::restoreDocuments(start);
        const Figures before = figuresOf(killtest::runKilledAt(
            0, [] {}, [] {}, readNextStart));
        const killtest::KillRun whole = runAt(trade, 0);
        EXPECT_TRUE(whole.ok && !whole.killed) << trade.name;
        const Figures after = figuresOf(whole);
        const std::string& receivedBefore = before.at(trade.receives);
        const std::string& receivedAfter = after.at(trade.receives);
        const std::string& paidBefore = before.at(trade.pays);
        const std::string& paidAfter = after.at(trade.pays);
        EXPECT_NE(receivedBefore, receivedAfter) << trade.name << ": the trade gives nothing that is saved";
        EXPECT_NE(paidBefore, paidAfter) << trade.name << ": the trade costs nothing that is saved";
        EXPECT_GE(whole.writes, 2) << trade.name;

        int kills = 0;
        for (int at = 1; at <= whole.writes; ++at) {
            const killtest::KillRun run = runAt(trade, at);
            EXPECT_TRUE(run.ok && run.killed) << trade.name << " at write " << at;
            ++kills;
            const Figures seen = figuresOf(run);
            const std::string& received = seen.at(trade.receives);
            const std::string& paid = seen.at(trade.pays);
            const bool receivedNone = received == receivedBefore, receivedAll = received == receivedAfter;
            const bool paidNone = paid == paidBefore, paidAll = paid == paidAfter;
            EXPECT_TRUE(receivedNone || receivedAll)
                << trade.name << " at write " << at << " (" << run.file << "): received " << received;
            EXPECT_TRUE(paidNone || paidAll)
                << trade.name << " at write " << at << " (" << run.file << "): paid " << paid;
            EXPECT_FALSE(paidAll && receivedNone)
                << trade.name << " at write " << at << " (" << run.file << "): paid and missing";
            // Received and not paid: only a kill just before the paying file's write.
            if (receivedAll && paidNone) {
                EXPECT_EQ(run.file, trade.payFile) << trade.name << " at write " << at;
            }
            // The parts the trade does not touch stay as they were.
            for (const auto& [part, figure] : seen) {
                if (part != trade.receives && part != trade.pays) {
                    EXPECT_TRUE(figure == before.at(part) || figure == after.at(part))
                        << trade.name << " at write " << at << ": " << part << " " << figure;
                }
            }
        }
        return kills;
    }

    engine::testing::TestDriver driver;
    killtest::Snapshot start;
};

// Each trade killed at each of its writes, from one saved game after another until a hundred kills have run.
TEST_F(SaveKills, EveryTradeKilledAtEachWriteLeavesNothingPaidAndMissing)
{
    int kills = 0;
    for (uint64_t seed = 40; kills < 100; ++seed) {
        for (const Trade& trade : trades()) {
            SCOPED_TRACE(std::string(trade.name) + " from the game of seed " + std::to_string(seed));
            makeGame(trade, seed);
            kills += killAtEveryWrite(trade);
            if (HasFailure()) {
                return;
            }
        }
    }
    RecordProperty("kills", kills);
}

} // namespace
