// The shop's model on the shipped data and on shop files of our own: the categories column in its fixed order,
// the gift-code entry dropped on iOS, the presents detached from their pages, the random component of a present,
// and the shop file missing, damaged or short of a category's list.
#include "support/ShopGame.hpp"

#include "GameModel/ManagerMails.hpp"
#include "Utils/Constants.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

// Every test here loads a bare home first and builds its model after that, so the platform flag
// and the shop file have to be set before the constructor runs. The flag, the running game and the
// loaded documents are global, which is why they are put back after each test.
class ShopModelTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The first test ends its loop with the flag still true, and a failed ASSERT leaves a test
        // midway. Resetting it here covers both, since gtest runs TearDown either way.
        platform_iOS = false;
        planetgame::endGame();
        planetgame::clearDocuments();
    }
    // Reads the first row without checking that there is one, so callers assert the row count
    // first.
    static std::vector<std::string> surprisesIds(const ShopDetailViewModel& model)
    {
        std::vector<std::string> ids;
        for (const Record& entry : engine::getArray(model.itemsView_1().front().item, "objects")) {
            ids.push_back(engine::getString(entry, "id"));
        }
        return ids;
    }
};

TEST_F(ShopModelTest, TheCategoriesComeInTheirOwnOrderAndIosLosesTheGiftCode)
{
    ASSERT_TRUE(planetgame::loadBareHome(1));
    struct Case {
        bool iOS;
        std::vector<std::string> surprises;
    };
    // The two lists differ by promocode alone; the other ids must keep their relative order.
    const Case cases[] = {
        {false, {"presents", "sciencebox", "promocode", "registration"}},
        {true, {"presents", "sciencebox", "registration"}},
    };
    for (const Case& c : cases) {
        platform_iOS = c.iOS;
        const ShopDetailViewModel model;
        const auto rows = model.itemsView_1();
        ASSERT_EQ(rows.size(), 3u);
        // The file's keys come sorted (levels first); the column keeps its own order.
        EXPECT_EQ(rows[0].category, "surprises");
        EXPECT_EQ(rows[1].category, "levels");
        EXPECT_EQ(rows[2].category, "robots");
        EXPECT_EQ(rows[1].item, model._data["levels"]);
        EXPECT_EQ(surprisesIds(model), c.surprises) << "iOS " << c.iOS;
    }
    // The removal touched this copy alone: the mail manager still reads all four entries.
    EXPECT_EQ(engine::getArray(engine::getRecord(*GameModel::instance().objects->getShopData(), "surprises"), "objects")
                  .size(),
              4u);
}

TEST_F(ShopModelTest, FinishViewDetachesEveryPresentAndDoesNothingWithoutOne)
{
    ASSERT_TRUE(planetgame::loadBareHome(2));
    const ShopDetailViewModel model;
    // at() throws on an unknown key, so the list has to be present, though empty, before any mail
    // manager has started.
    EXPECT_EQ(model.mailEvents().at("mailPresent").size(), 0u);
    model.finishView();

    // The manager starts after the model was built, and the same model must then list four events:
    // mailEvents reads the current state, not a copy from construction.
    GameModel::instance().mails = std::make_shared<ManagerMails>();
    GameModel::instance().mails->startGame();
    const EventList events = model.mailEvents().at("mailPresent");
    ASSERT_EQ(events.size(), 4u) << "three presents and the science box";
    int calls = 0;
    for (const auto& event : events) {
        event->_timerCallBack = [&calls](const EventProgressMessage&) { ++calls; };
    }
    model.finishView();
    for (const auto& event : events) {
        EXPECT_FALSE(event->_timerCallBack);
    }
    // Finishing is what would call the callback, so a count of 0 shows that the detaching really
    // holds.
    events.front()->finish();
    EXPECT_EQ(calls, 0) << "a finished present calls no page";
}

TEST_F(ShopModelTest, AComponentIsDrawnFromTheCatalogueOrNotAtAll)
{
    // A catalogue without component 4 of type 2: that draw builds nothing.
    const std::string file = "initData/Resources/Components_v4.json";
    // Taken before the mirror is set up, so the catalogue below is read from the shipped folder.
    const std::filesystem::path shipped = engine::resourceDir();
    shopgame::MirroredResources res({file});
    Record catalogue = loadObject(LoadObjectParams(file, shipped)).value_or(Record::object());
    // A failed load falls back to an empty record and stops here, before entry 4 is edited.
    ASSERT_TRUE(engine::findField(engine::field(catalogue, "objects"), "4"));
    catalogue["objects"]["4"]["types"].erase("2");
    // Written before the home is loaded, so the game works with the shortened catalogue.
    res.write(file, catalogue);
    ASSERT_TRUE(planetgame::loadBareHome(3));
    const ShopDetailViewModel model;

    size_t built = 0, missed = 0;
    // Each seed is used twice. The test first draws the id and then the type itself, then seeds
    // again so that generateComponent repeats the same two draws. The order matters: a seed giving
    // 4 and then 2 must yield nothing, while 2 and then 4 would not even fit the ranges.
    for (uint64_t seed = 1; seed <= 120; ++seed) {
        engine::seedRandom(seed);
        const int64_t id = engine::random(1, 6);
        const int64_t typeId = engine::random(1, 3);
        engine::seedRandom(seed);
        engine::LogCapture log;
        const GameObjectPtr component = model.generateComponent();
        if (id == 4 && typeId == 2) {
            EXPECT_FALSE(component) << "seed " << seed;
            ++missed;
            continue;
        }
        ASSERT_TRUE(component) << "seed " << seed;
        EXPECT_EQ(component->id(), std::to_string(id));
        EXPECT_EQ(component->typeId(), std::optional<std::string>(std::to_string(typeId)));
        EXPECT_TRUE(log.lines().empty());
        ++built;
    }
    // Without this check the loop could pass while no seed ever reached the erased pair. One pair
    // of eighteen is about 7 draws in 120, which leaves the bound of 90 below well clear.
    EXPECT_GT(missed, 0u) << "some seed drew the missing type";
    EXPECT_GT(built, 90u);
}

TEST_F(ShopModelTest, AnUnusableShopFileIsNamedOnceAndLeavesTheShopEmpty)
{
    const std::string file = ShopDetailViewModel::kShopFile;
    struct Case {
        const char* what;
        std::function<void(const shopgame::MirroredResources&)> write;
        bool hasData;
    };
    // The first case writes nothing, which is what makes the file missing. The third is readable
    // but has a list at the top. In the last one only levels lacks its objects, so the data still
    // counts as present.
    const Case cases[] = {
        {"missing", [](const shopgame::MirroredResources&) {}, false},
        {"damaged", [&](const shopgame::MirroredResources& res) { res.writeText(file, "U2FsdGVkX1+broken\n"); }, false},
        {"a list",
         [&](const shopgame::MirroredResources& res) {
             res.write(file, Record::array({1, 2}));
         },
         false},
        {"a category without objects",
         [&](const shopgame::MirroredResources& res) {
             res.write(file, Record{{"surprises", {{"objects", Record::array()}}},
                                    {"levels", {{"viewParams", Record::object()}}},
                                    {"robots", {{"objects", Record::array()}}}});
         },
         true},
    };
    for (const Case& c : cases) {
        shopgame::MirroredResources res({file});
        c.write(res);
        ASSERT_TRUE(planetgame::loadBareHome(4));
        // Capturing starts after the home is loaded, so the single line counted below comes from
        // the model.
        engine::LogCapture log;
        const ShopDetailViewModel model;
        EXPECT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_EQ(model.hasData(), c.hasData) << c.what;
        // The three rows must stand even when nothing could be read.
        EXPECT_EQ(model.itemsView_1().size(), 3u) << c.what;
        // Each round loads a new home, so the old game ends before the next mirror is made.
        planetgame::endGame();
    }
}

} // namespace
