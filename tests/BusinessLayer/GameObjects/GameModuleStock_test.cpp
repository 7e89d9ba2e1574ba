/*
 * Checks the ship's stock module: its set of lists, what it accepts, how an option or a list is
 * looked up by resource type, and what returns from a save. Objects go in through
 * addObjectForOption(), and the tests read the same live lists that the module fills.
 */
#include "BusinessLayer/GameObjects/ShipFixture.hpp"

#include <engine/log.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;
using fixture::feature;

class GameModuleStockTest : public shipfixture::ShipTest {
protected:
    // The ship is started at the first call, so ship_ is null until then, and a test that uses
    // ship_ directly must call stock() before it. The reference is valid as long as ship_ holds
    // the ship.
    GameModuleStock& stock()
    {
        if (!ship_) {
            ship_ = startShip();
        }
        return *ship_->stock();
    }
    std::shared_ptr<GameShip> ship_;
};

const ResourceType* stockType(const char* name)
{
    return ResourceTypes::type("stock", name);
}

TEST_F(GameModuleStockTest, ANewStockHasTheSevenEmptyListsAndSavesThem)
{
    std::vector<std::string> names;
    for (const auto& [name, contents] : *stock()._capacity) {
        names.push_back(name);
        // std::get throws if an entry holds the map form of contents instead of a list, so this
        // also checks the kind of each entry.
        EXPECT_TRUE(std::get<ObjectList>(contents).empty()) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"components", "containers", "embrions", "partners", "reagents",
                                               "spacesuits", "trophies"}));
    const Record saved = stock().dataForSave()["params"]["capacity"];
    EXPECT_EQ(saved.size(), 7u);
    for (const auto& [name, list] : saved.items()) {
        EXPECT_EQ(list, Record::array()) << name;
    }
    EXPECT_EQ(stock().unitType()->name, "stock");
}

TEST_F(GameModuleStockTest, EmptyContainersAreRefused)
{
    auto full = build("containers", "1", "1");
    auto empty = build("containers", "1", "2");
    ASSERT_TRUE(full && empty);
    // A refused object is reported by false and leaves the list untouched, so callers must look at
    // the result before they let go of the object.
    EXPECT_FALSE(stock().addObjectForOption(empty, stockType("containers")));
    ObjectList& containers = *stock().getCurrentListForOption(stockType("containers"));
    EXPECT_TRUE(containers.empty());
    EXPECT_TRUE(stock().addObjectForOption(full, stockType("containers")));
    EXPECT_EQ(containers, ObjectList{full});
}

TEST_F(GameModuleStockTest, OptionsAndListsAreLookedUpByType)
{
    // Single values and lists have separate lookups: energy has a value of 500 but no list. A null
    // type or one the stock lacks gives null from either.
    EXPECT_EQ(stock().getCurrentObjectForOption(feature("energy"))->getValue(), 500);
    EXPECT_EQ(stock().getCurrentListForOption(feature("energy")), nullptr);
    // The live list itself, so a later add shows in it.
    ObjectList* crew = stock().getCurrentListForOption(stockType("spacesuits"));
    ASSERT_TRUE(crew);
    stock().addObjectForOption(build("spacesuits", "1"), stockType("spacesuits"));
    EXPECT_EQ(crew->size(), 1u);
    EXPECT_EQ(stock().getCurrentObjectForOption(nullptr), nullptr);
    EXPECT_EQ(stock().getCurrentListForOption(nullptr), nullptr);
    EXPECT_EQ(stock().getCurrentObjectForOption(feature("science")), nullptr);
    EXPECT_EQ(stock().getCurrentListForOption(ResourceTypes::type("units", "workers")), nullptr);
}

TEST_F(GameModuleStockTest, SavedListsComeBackWithoutObjectsWhoseEntryIsGone)
{
    stock().addObjectForOption(build("soldiers", "1"), ResourceTypes::type("units", "soldiers"));
    stock().addObjectForOption(build("spacesuits", "1"), stockType("spacesuits"));
    stock().addObjectForOption(build("spacesuits", "1"), stockType("spacesuits"));
    Record saved = ship_->saveData();
    Record& crew = saved["params"]["capacity"]["modules"]["stock"]["params"]["capacity"]["spacesuits"];
    // A copy, taken before the first entry gets an id without a catalogue entry. Only that one is
    // dropped on loading, and the survivor is recognised by its uniqId.
    const Record kept = crew[1];
    crew[0]["id"] = "404";
    engine::LogCapture quiet;
    auto again = reloaded(saved);
    ASSERT_TRUE(again);
    GameModuleStock& loaded = *again->stock();
    ObjectList* robots = loaded.getCurrentListForOption(ResourceTypes::type("units", "soldiers"));
    ASSERT_TRUE(robots);
    EXPECT_EQ(robots->size(), 1u);
    ObjectList& members = *loaded.getCurrentListForOption(stockType("spacesuits"));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members.front()->uniqId(), kept["uniqId"]);
}

} // namespace
