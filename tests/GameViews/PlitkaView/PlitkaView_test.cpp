// The tile-flip game on the headless backend with the shipped catalogue: both sets and their shuffle, the
// losses worked out from the balances, refused losses, the bombs a turn costs, the handicaps handed back, and
// closing by the cross and by the back key.
#include "support/SpaceGame.hpp"

#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "GameViews/PlitkaView.hpp"
#include "Utils/Constants.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/Panels.hpp"

#include <engine/random.hpp>
#include <engine/runtime.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using engine::Record;

// The scene that opens the game and keeps what comes back.
class Opener : public gameui::SceneScreen {
public:
    // Counts each call, so a test can tell that the opener set its panels again once the game had
    // closed over it.
    void configurePanels() override
    {
        ++panelsRestored;
        configurePanelsAs("GameViews.SpaceScene.PlanetSystemView");
    }
    void onViewResult(const gameui::ViewResult& result) override { results.push_back(result); }
    std::vector<gameui::ViewResult> results;
    int panelsRestored = 0;
};

// The cast turns the signed result of std::count_if into size_t, so it compares cleanly with
// unsigned literals such as 3u.
size_t countOf(const std::vector<PlitkaTile>& tiles, const std::function<bool(const PlitkaTile&)>& test)
{
    return static_cast<size_t>(std::count_if(tiles.begin(), tiles.end(), test));
}

// Each test gets a fresh game model, an Opener as the current scene and the listener that counts
// refused turns. Tests either build a PlitkaViewModel directly to look at a set, or call open()
// and turn() to play through the view.
class PlitkaGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(spacegame::startGame());
        // Both classes are registered by path before the first scene change, because gotoScene and
        // the later show call name their screens by path.
        engine::modules::registerModule(PlitkaView::kPath, [] { return std::make_shared<PlitkaView>(); });
        engine::modules::registerModule("Tests.Opener", [] { return std::make_shared<Opener>(); });
        gameui::installKit();
        gameui::createPanels();
        ASSERT_TRUE(engine::scenes::gotoScene("Tests.Opener"));
        driver.frames(2);
        // The current scene is read after two frames and cast to Opener. A null here means that
        // the scene change did not land, and the assertion below stops the test before opener is
        // used.
        opener = std::dynamic_pointer_cast<Opener>(engine::scenes::currentScene());
        ASSERT_TRUE(opener);
        // This event is what a turn without bombs raises, so shortOfBombs counts refused turns.
        // The lambda captures the fixture, which is why TearDown has to remove the listener.
        popups = engine::runtime::addNamedEventListener("showBattleViewResult",
                                                        [this](const engine::runtime::NamedEvent&) { ++shortOfBombs; });
    }
    void TearDown() override
    {
        engine::runtime::removeListener(popups);
        // One test switches this global on. It is set back here so that it cannot leak into the
        // next test, whatever way that one ended.
        platform_android = false;
        GameModel::resetInstance();
        resetGlobals();
    }
    // Shows the view modally over the opener, runs 30 frames and hands back the loaded view, or
    // null when it did not come up. Callers assert on the pointer before they use it.
    std::shared_ptr<PlitkaView> open(bool conversion, std::any event = {})
    {
        gameui::ShowViewParams show;
        show.view = PlitkaView::kPath;
        show.isModal = true;
        if (conversion) {
            show.data.record["convertion"] = true;
        }
        // An empty event leaves the key out altogether. The closing test relies on this when it
        // expects a result that carries no event.
        if (event.has_value()) {
            show.data.objects["gameEvent"] = event;
        }
        opener->gameModelShowView(std::move(show));
        driver.frames(30);
        return engine::modules::isLoaded(PlitkaView::kPath) ? engine::modules::load<PlitkaView>(PlitkaView::kPath)
                                                            : nullptr;
    }
    // k counts from zero while the tile names count from one, so turn(0) taps "plitka_1". The
    // result only says whether the tap landed. Whether the tile stayed face up has to be read from
    // checked() after the 20 frames.
    bool turn(size_t k)
    {
        const bool tapped = driver.tap("plitka_" + std::to_string(k + 1));
        driver.frames(20);
        return tapped;
    }
    static Record handicaps(const gameui::ViewResult& result)
    {
        return engine::getRecord(result.params, "receivedBattleData");
    }

    engine::testing::TestDriver driver;
    std::shared_ptr<Opener> opener;
    uint64_t popups = 0;
    int shortOfBombs = 0;
};

// Works on the model alone, without a view. Twenty seeds are tried because amounts, component ids
// and order are drawn at random, and one draw would say little about the limits.
TEST_F(PlitkaGame, TheConversionSetHoldsItsTableWithThreeComponents)
{
    for (int seed = 1; seed <= 20; ++seed) {
        // Seeding comes before the model is built, so a failing seed named in a message gives the
        // same set when run again.
        engine::seedRandom(seed);
        PlitkaViewModel model(gameui::SceneParams{.record = Record{{"convertion", true}}});
        const std::vector<PlitkaTile> tiles = model.conversionSet();
        ASSERT_EQ(tiles.size(), 12u);
        // Both ends are allowed. The odd pictures up to k5 are gains and the even ones losses,
        // while k7 has the single value 1. Tiles with other pictures, such as the component ones,
        // are passed over by the lookup below.
        std::map<std::string, std::pair<int64_t, int64_t>> limits = {
            {"k1", {30, 60}}, {"k2", {-80, -40}}, {"k3", {30, 60}}, {"k4", {-80, -40}},
            {"k5", {20, 40}}, {"k6", {-60, -30}}, {"k7", {1, 1}}};
        for (const PlitkaTile& tile : tiles) {
            if (const auto range = limits.find(tile.img); range != limits.end()) {
                ASSERT_TRUE(tile.feature) << tile.img;
                EXPECT_GE(tile.feature->val, range->second.first) << tile.img;
                EXPECT_LE(tile.feature->val, range->second.second) << tile.img;
                // The success mark must follow the sign of the amount: 45 is a success, -45 is
                // not.
                EXPECT_EQ(tile.success, tile.feature->val > 0) << tile.img;
            }
        }
        std::vector<std::string> implants, rare;
        for (const PlitkaTile& tile : tiles) {
            // Tiles that hold an amount rather than a component give null here and are skipped.
            auto* component = dynamic_cast<GameComponent*>(tile.component.get());
            if (!component) {
                continue;
            }
            EXPECT_EQ(component->typeId(), "1");
            (tile.img.rfind("k10-", 0) == 0 ? implants : rare).push_back(component->id());
            // The picture name ends in the component id after its first dash, so "k10-4" must
            // belong to the component with id 4. This catches a picture paired with the wrong
            // component.
            EXPECT_EQ(tile.img.substr(tile.img.find('-') + 1), component->id());
        }
        ASSERT_EQ(implants.size(), 2u) << "seed " << seed;
        ASSERT_EQ(rare.size(), 1u) << "seed " << seed;
        // Ids are strings, so they are turned into numbers for the range check: 1 to 6 for the two
        // implants, 9 to 11 for the rare one.
        for (const std::string& id : implants) {
            EXPECT_TRUE(std::stoi(id) >= 1 && std::stoi(id) <= 6) << id;
        }
        EXPECT_TRUE(std::stoi(rare[0]) >= 9 && std::stoi(rare[0]) <= 11) << rare[0];
        EXPECT_EQ(countOf(tiles, [](const PlitkaTile& t) { return t.feature && t.feature->name == "science"; }), 3u);
    }
}

TEST_F(PlitkaGame, TheBombingSetTakesItsLossesFromTheBalances)
{
    struct Case {
        double food, metals, energy;
        int64_t foodLoss, metalsLoss, energyLoss;
    };
    // The expected losses are a fifth of food and metals and three tenths of energy, with the
    // fraction dropped. Food 57 gives 11.4 and so 11, metals 99 gives 19.8 and so 19, energy 3
    // gives 0.9 and so 0.
    for (const Case& c : std::vector<Case>{{57, 100, 50, 11, 20, 15}, {0, 4, 3, 0, 0, 0}, {10, 99, 1000, 2, 19, 300}}) {
        spacegame::setResource("food", c.food);
        spacegame::setResource("metals", c.metals);
        spacegame::setResource("energy", c.energy);
        // The balances are set before the model is built, since the losses are worked out from
        // them.
        PlitkaViewModel model(gameui::SceneParams{});
        const std::vector<PlitkaTile> tiles = model.bombingSet();
        ASSERT_EQ(tiles.size(), 12u);
        // Keyed by resource name, so the comparison below also needs a tile for a loss of zero:
        // with food 0 the entry "food" must still be there with value 0.
        std::map<std::string, int64_t> losses;
        for (const PlitkaTile& tile : tiles) {
            if (tile.feature && tile.feature->name != "science") {
                losses[tile.feature->name] = tile.feature->val;
            }
        }
        EXPECT_EQ(losses, (std::map<std::string, int64_t>{
                              {"energy", -c.energyLoss}, {"food", -c.foodLoss}, {"metals", -c.metalsLoss}}))
            << "food " << c.food;
        EXPECT_EQ(countOf(tiles, [](const PlitkaTile& t) { return t.battledata == "enemy_armor_-10"; }), 3u);
        EXPECT_EQ(countOf(tiles, [](const PlitkaTile& t) { return t.battledata == "enemy_life_-10"; }), 3u);
        EXPECT_EQ(countOf(tiles, [](const PlitkaTile& t) { return t.battledata == "enemy_turrel_-1"; }), 1u);
        // Seven is the sum of the handicap tiles counted above, 3 + 3 + 1.
        EXPECT_EQ(countOf(tiles, [](const PlitkaTile& t) { return t.success; }), 7u);
    }
}

// Every tile may end anywhere, itself included: a shuffle that never leaves a tile in place, or never moves one
// to the front, draws from the wrong range.
TEST_F(PlitkaGame, TheSeededShuffleReachesEveryPlace)
{
    // Each tile is labelled with its starting index, so the label tells after a shuffle where the
    // tile came from.
    std::vector<PlitkaTile> table(12);
    for (size_t i = 0; i < table.size(); ++i) {
        table[i].t = std::to_string(i);
    }
    // Counts how often a label ended at a place. The key is the pair of label and place.
    std::map<std::pair<std::string, size_t>, int> seen;
    for (int seed = 1; seed <= 600; ++seed) {
        engine::seedRandom(seed);
        // Every seed starts from the ordered table, not from the last result, so the counts
        // measure a single shuffle.
        std::vector<PlitkaTile> tiles = table;
        shufflePlitki(tiles);
        for (size_t i = 0; i < tiles.size(); ++i) {
            ++seen[{tiles[i].t, i}];
        }
        // One seed is run twice, from the same table, to show that the order depends on nothing
        // but the seed.
        if (seed == 7) {
            engine::seedRandom(7);
            std::vector<PlitkaTile> again = table;
            shufflePlitki(again);
            for (size_t i = 0; i < tiles.size(); ++i) {
                EXPECT_EQ(again[i].t, tiles[i].t) << "the same seed, the same order";
            }
        }
    }
    // Twelve tiles at twelve places make 144 pairs, and a pair that never came up has no entry in
    // the map.
    EXPECT_EQ(seen.size(), 144u) << "every tile at every place";
    for (const auto& [place, times] : seen) {
        // An even shuffle puts a tile at a given place about 600 / 12 = 50 times. The bound of 15
        // is far enough below this to allow for chance, yet catches a place that is clearly
        // disfavoured.
        EXPECT_GT(times, 15) << "tile " << place.first << " at " << place.second;
    }
}

TEST_F(PlitkaGame, TwelveBombsTurnEveryTileAndWinTheThreeHandicaps)
{
    // The stock holds 6 bombs: six now, six after half the tiles.
    spacegame::setResource("bombs", 6);
    // Read before the view opens, to be compared once all tiles are turned and the food loss among
    // them has been taken.
    const double food = spacegame::resource("food");
    auto game = open(false, GameEvent::newWithData(Record{{"t", "dialog"}}));
    ASSERT_TRUE(game);
    EXPECT_EQ(GameModel::instance().currentActiveViewData.view, PlitkaView::kPath);
    ASSERT_EQ(game->buttons().size(), 12u);
    // Tile k in column (k-1)/3 and row (k-1) mod 3, edge to edge.
    EXPECT_FLOAT_EQ(game->buttons()[4]->x - game->buttons()[1]->x, PlitkaView::kTileSize);
    // Index 1 is tile 2 in column 0, row 1, and index 2 is tile 3 in column 0, row 2, so their y
    // differs by exactly one tile.
    EXPECT_FLOAT_EQ(game->buttons()[2]->y - game->buttons()[1]->y, PlitkaView::kTileSize);
    for (size_t k = 0; k < 12; ++k) {
        if (k == 6) {
            // Six turns have used six bombs, so each turn costs one. Without the refill the
            // seventh tile would be refused.
            EXPECT_EQ(spacegame::resource("bombs"), 0);
            spacegame::setResource("bombs", 6);
        }
        ASSERT_TRUE(turn(k)) << k;
        EXPECT_TRUE(game->buttons()[k]->checked()) << "face up " << k;
    }
    EXPECT_EQ(spacegame::resource("bombs"), 0);
    EXPECT_LT(spacegame::resource("food"), food);
    EXPECT_EQ(shortOfBombs, 0);
    // A revealed tile counts once.
    turn(0);
    // The stock is empty at this point, so a second count of the same tile would have shown up as
    // a refused turn in shortOfBombs.
    EXPECT_TRUE(game->buttons()[0]->checked());
    EXPECT_EQ(shortOfBombs, 0);

    game->infoWindow->closeBtn->manuallyPress();
    driver.frames(5);
    EXPECT_FALSE(game->isOpen());
    ASSERT_EQ(opener->results.size(), 1u);
    const gameui::ViewResult& result = opener->results[0];
    EXPECT_EQ(result.fromView, PlitkaView::kPath);
    EXPECT_TRUE(engine::getBool(result.params, "success"));
    // Three tiles carry the armor handicap and three the life one, but the record is keyed by
    // handicap, so each appears once with true.
    EXPECT_EQ(handicaps(result),
              Record({{"enemy_armor_-10", true}, {"enemy_life_-10", true}, {"enemy_turrel_-1", true}}));
    // The pointer form of any_cast gives null for an empty or differently typed value instead of
    // throwing, so the expectation fails cleanly.
    EXPECT_TRUE(std::any_cast<std::shared_ptr<GameEvent>>(&result.gameEvent)) << "the event it was opened with";
    EXPECT_GE(opener->panelsRestored, 1);
}

TEST_F(PlitkaGame, WithOneBombTheSecondTileStaysFaceDown)
{
    spacegame::setResource("bombs", 1);
    auto game = open(false);
    ASSERT_TRUE(game);
    turn(0);
    EXPECT_TRUE(game->buttons()[0]->checked());
    EXPECT_FALSE(game->description->getText().empty());
    // Kept to show that the refused turn leaves the text of the first tile in place.
    const std::string shown = game->description->getText();
    turn(1);
    EXPECT_FALSE(game->buttons()[1]->checked()) << "back to its back picture";
    EXPECT_EQ(shortOfBombs, 1);
    EXPECT_EQ(game->description->getText(), shown);
    spacegame::setResource("bombs", 1);
    turn(1);
    EXPECT_TRUE(game->buttons()[1]->checked()) << "it may be tried again";
}

TEST_F(PlitkaGame, AConversionLossLargerThanTheBalanceTakesNothingAndStillShowsRed)
{
    // 50 is less than the loss of 70 set below, so the loss cannot be paid in full.
    spacegame::setResource("energy", 50);
    auto game = open(true);
    ASSERT_TRUE(game);
    size_t loss = 0;
    // The set is shuffled, so the energy loss tile is looked up by its picture. The loop stops at
    // size() when there is none, which the assertion after it catches.
    for (; loss < game->tiles().size() && game->tiles()[loss].img != "k2"; ++loss) {
    }
    ASSERT_LT(loss, game->tiles().size());
    // The amount was drawn when the set was made; make it the one of the case.
    const_cast<PlitkaTile&>(game->tiles()[loss]).feature->val = -70;
    turn(loss);
    // A loss that is too large is dropped whole: the balance is neither cut to 0 nor taken to -20.
    EXPECT_EQ(spacegame::resource("energy"), 50);
    auto* amount = dynamic_cast<ui::TextObject*>(game->resultArea->findByName("plitkaAmount"));
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->getText(), "-70");
    // The colour table is converted channel by channel to the engine's type, so the two can be
    // compared directly.
    const engine::Color red{float(pColor.red[0]), float(pColor.red[1]), float(pColor.red[2]), float(pColor.red[3])};
    EXPECT_EQ(amount->textObject->fill.color, red);
}

TEST_F(PlitkaGame, ATurnedComponentGoesToTheStock)
{
    auto game = open(true);
    ASSERT_TRUE(game);
    const auto ship = std::dynamic_pointer_cast<GameShip>(GameModel::instance().getShip());
    ObjectList* components = ship->stock()->listNamed("components");
    ASSERT_TRUE(components);
    const size_t before = components->size();
    size_t k = 0;
    // Stops at the first tile that holds a component. Any of them will do, as the checks below
    // read the component from the same tile.
    for (; k < game->tiles().size() && !game->tiles()[k].component; ++k) {
    }
    ASSERT_LT(k, game->tiles().size());
    turn(k);
    ASSERT_EQ(components->size(), before + 1);
    // The stock must end with the very object the tile holds, not another one built from the same
    // id.
    EXPECT_EQ(components->back(), game->tiles()[k].component);
    EXPECT_EQ(game->resultArea->numChildren() >= 2, true) << "the component's picture and its text";
    // saved at once: a game stopped now keeps it
    const std::optional<Record> saved = loadObject(LoadObjectParams("GameShips"));
    ASSERT_TRUE(saved);
    // The id is searched with its quotes, so that a longer id which merely contains it does not
    // count as a match.
    EXPECT_NE(saved->dump().find("\"" + game->tiles()[k].component->uniqId() + "\""), std::string::npos);
}

TEST_F(PlitkaGame, ClosingAtOnceAndTheBackKeyHandBackTheSameRecord)
{
    // Set for both passes, so the way of closing is the only thing that differs between them.
    platform_android = true;
    for (bool backKey : {false, true}) {
        // The opener lives through both passes, so the result of the first has to go before the
        // second is counted.
        opener->results.clear();
        auto game = open(false);
        ASSERT_TRUE(game);
        if (backKey) {
            GameModel::instance().onBackKey();
        } else {
            game->infoWindow->closeBtn->manuallyPress();
        }
        driver.frames(5);
        EXPECT_FALSE(game->isOpen()) << "back key " << backKey;
        ASSERT_EQ(opener->results.size(), 1u) << "back key " << backKey;
        EXPECT_TRUE(engine::getBool(opener->results[0].params, "success"));
        // No tile was turned, so the handicaps come back as an empty object rather than a missing
        // value.
        EXPECT_EQ(handicaps(opener->results[0]), Record::object());
        EXPECT_FALSE(opener->results[0].gameEvent.has_value());
    }
}

} // namespace
