// The shop's gifts and crew the way a player meets them, on the shipped data and a new game from the main menu
// with its tutorial over: the science box and the first present ready two seconds after the start, a present whose
// wait the test ends, what a resumed game keeps of them, and a soldier bought in the shop offered in the next
// battle's placement list.
#include "support/BattlePlay.hpp"
#include "support/DisplaySearch.hpp"
#include "support/ShopRoad.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameModule.hpp"
#include "BusinessLayer/GameObjects/GameShipBase.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "Utils/gameui/Progress.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

using engine::Record;

// Plays the gifts through the shop pages: taps go to the controls, while stock, balances and
// events are read from the model to check what the taps did.
class GiftRoad : public shoproad::ShopRoadTest {
protected:
    // Hands out the live list, not a copy, so a size to compare with must be taken before the
    // purchase. It needs a game with a ship and a list name the stock knows.
    static ObjectList& stockList(const char* name)
    {
        auto* ship = dynamic_cast<GameShipBase*>(GameModel::instance().getShip().get());
        return *ship->moduleWithType(ResourceTypes::type("ship", "stock"))->listNamed(name);
    }
    static EventList presents() { return GameModel::instance().events->dataForView("Mails").lists["mailPresent"]; }
    // Matches the presentId in the event's data, not an id of the event itself. Null when no event
    // carries it, so the tests check the result before relying on it.
    static std::shared_ptr<GameEvent> eventOf(const std::string& present)
    {
        for (const auto& event : presents()) {
            if (engine::getId(event->data(), "presentId") == present) {
                return event;
            }
        }
        return nullptr;
    }
    // True while an event in the present list still has a timer callback set. The tests use it to
    // see that a page sets its hooks and lets go of them.
    static bool anyPresentHook()
    {
        for (const auto& event : presents()) {
            if (event->_timerCallBack) {
                return true;
            }
        }
        return false;
    }
    static engine::DisplayObject* child(engine::Group& group, const std::string& name)
    {
        return testsupport::childNamed(group, name);
    }
    // A real tap on the centre of a panel's object.
    bool tapIn(engine::Group& panel, const std::string& name)
    {
        // Searched inside the given panel because names repeat: each present's panel has its own
        // "presentGet", and a search of the whole screen could find the wrong one.
        engine::DisplayObject* target = child(panel, name);
        if (!target || !target->isVisible) {
            return false;
        }
        // The tap goes to a point on the screen, so an object lying over the button would take it,
        // as it would from a player's finger.
        const engine::Point centre = battlescene::centreOf(*target);
        driver.tapAt(centre.x, centre.y);
        driver.frames(1);
        return true;
    }
    bool tapEntry(const std::string& category, const std::function<bool(const Record&)>& wanted)
    {
        if (!driver.tap("shopCategory_" + category)) {
            return false;
        }
        driver.frames(1);
        // Presses the first tile whose record fits. The press goes to the button directly, so the
        // tile's place on the screen does not matter. False means the category could not be tapped
        // or nothing fitted.
        for (const ShopTilePtr& tile : shop()->view_2->tiles) {
            if (wanted(tile->item)) {
                tile->button->manuallyPress();
                driver.frames(1);
                return true;
            }
        }
        return false;
    }
    static double balance(const std::string& name)
    {
        return engine::asNumber(GameModel::instance().mainResources.at(name).getValue());
    }
};

TEST_F(GiftRoad, TheScienceBoxAndThePresentsOpenAndAResumedGameKeepsThem)
{
    newGame();
    GameModel::instance().tutorial->finishTutorial();
    screen()->configurePanels();
    // Two seconds for the box and the present to become ready, and 200 ms to spare for the badge
    // to appear.
    driver.advanceMs(2200);
    ASSERT_TRUE(driver.find("badge.shop")) << "the box and present 1 are ready 2 s after the start";

    // The shop opens on the ready science box.
    auto open = openByButton();
    ASSERT_TRUE(open);
    ASSERT_EQ(open->page()->panels.size(), 1u);
    ShopPage& box = *open->page()->panels.front();
    EXPECT_EQ(engine::getId(box.item, "id"), "sciencebox");
    const double science = balance("science");
    ASSERT_TRUE(tapIn(box, "scienceboxGet"));
    EXPECT_GT(balance("science"), science);
    EXPECT_TRUE(child(box, "giftProgress")->isVisible) << "the next wait";
    EXPECT_TRUE(anyPresentHook()) << "the box follows its new wait";

    // Present 1, ready too, opens on the presents page.
    ASSERT_TRUE(driver.tap("shopEntry_1"));
    driver.frames(1);
    // The panels follow the order of the presents: index 0 is present 1 and index 1 is present 2.
    EXPECT_EQ(open->page()->panels.size(), 3u);
    const double energy = balance("energy");
    const double food = balance("food");
    ShopPage& first = *open->page()->panels[0];
    // Held in a shared pointer so that listening() can still be asked after the page is gone.
    const SkeletonObjectPtr firstBox = first.spineObject;
    ASSERT_TRUE(firstBox && firstBox->listening());
    ASSERT_TRUE(tapIn(first, "presentGet"));
    EXPECT_GT(balance("energy"), energy);
    EXPECT_GT(balance("food"), food);
    // Gives the box time to finish opening. The flag checked next must be down before another
    // present is taken.
    driver.advanceMs(3000);
    EXPECT_FALSE(open->boxIsOpening);
    // Its next wait ended with the page still open: the button takes a tap again.
    eventOf("1")->finish();
    driver.frames(1);
    const double again = balance("energy");
    ASSERT_TRUE(tapIn(first, "presentGet"));
    EXPECT_GT(balance("energy"), again) << "the button took the tap";
    driver.advanceMs(3000);

    // Present 2, its wait ended by the test, adds its components.
    ShopPage& second = *open->page()->panels[1];
    const size_t components = stockList("components").size();
    ASSERT_TRUE(eventOf("2"));
    eventOf("2")->finish();
    driver.frames(1);
    ASSERT_TRUE(tapIn(second, "presentGet")) << "the page shows the end of the wait without a refresh";
    const size_t added = stockList("components").size() - components;
    EXPECT_GE(added, 1u);
    // Both counts are unsigned, so a list that had shrunk would give a huge difference and fail
    // here, though it would pass the lower bound.
    EXPECT_LE(added, 3u);
    driver.advanceMs(3000);
    EXPECT_TRUE(open->didBought) << "handed back on the close";

    // Leaving the page lets go of every box's frame listener and every present's hook.
    ASSERT_TRUE(driver.tap("shopCategory_levels"));
    driver.frames(1);
    EXPECT_FALSE(firstBox->listening());
    EXPECT_FALSE(anyPresentHook());
    closeByButton();
    EXPECT_FALSE(driver.find("badge.shop")) << "nothing waits to be opened";

    // A resumed game: the balances and components stay, the waits go on with their time left.
    const Record kept{{"science", balance("science")}, {"energy", balance("energy")}, {"metals", balance("metals")}};
    const size_t componentsKept = stockList("components").size();
    // Index 0 belongs to present 1 and index 1 to present 2. Both are read before the relaunch,
    // which replaces the running game.
    const double leftBefore[] = {eventOf("1")->leftSeconds(), eventOf("2")->leftSeconds()};
    relaunch(600);
    ASSERT_TRUE(driver.tap("resumeBtn"));
    driver.advanceMs(1500);
    ASSERT_TRUE(GameModel::instance().getShip());
    for (const auto& [name, value] : kept.items()) {
        EXPECT_EQ(balance(name), value.get<double>()) << name;
    }
    EXPECT_EQ(stockList("components").size(), componentsKept);
    open = openByButton();
    ASSERT_TRUE(open);
    ASSERT_EQ(open->page()->panels.size(), 3u) << "the presents, no box is ready";
    // With 3600 seconds left before the relaunch, for example, ten minutes away should leave about
    // 3000, and anything from 2985 to 3015 passes.
    for (const char* id : {"1", "2"}) {
        SCOPED_TRACE(id);
        const auto event = eventOf(id);
        ASSERT_TRUE(event);
        EXPECT_FALSE(event->finished());
        ShopPage& panel = *open->page()->panels[std::string(id) == "1" ? 0 : 1];
        auto* progress = dynamic_cast<gameui::ProgressPanel*>(child(panel, "giftProgress"));
        ASSERT_TRUE(progress && progress->isVisible);
        // The headless clock restarts with the program: ten minutes away, less the first run's seconds.
        EXPECT_NEAR(event->leftSeconds(), leftBefore[std::string(id) == "1" ? 0 : 1] - 600, 15)
            << "the time away counts";
        // The panel shows its time in pieces, joined here into one string. No frame passes before
        // the comparison, so panel and event speak of the same moment.
        std::string digits;
        for (const std::string& digit : progress->timeGroup->shownDigits()) {
            digits += digit;
        }
        EXPECT_EQ(digits, gameui::timeDigits(event->leftSeconds()));
    }
    closeByButton();
}

TEST_F(GiftRoad, ASoldierBoughtInTheShopIsOfferedInTheNextBattle)
{
    newGame();
    GameModel::instance().tutorial->finishTutorial();
    // The home planet with its shipped battle cell.
    GameModel::instance().setSpaceLocation(
        Record{{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", "-1"}, {"holeId", "-1"}});
    GameModel::instance().updateGalaxy();
    const std::string cell = battlescene::homeBattleCell().second;
    ASSERT_FALSE(cell.empty());
    ASSERT_TRUE(engine::scenes::gotoScene("GameViews.PlanetView"));
    driver.advanceMs(800);
    ASSERT_EQ(current(), "GameViews.PlanetView");

    // The shipped price of soldier 34, each balance full.
    const auto built = GameModel::instance().objects->gameUnits({Record::array({Record{{"id", "34"}}}), "soldiers"});
    ASSERT_EQ(built.size(), 1u);
    // The cast is to a reference, so an object that is not a GameUnit throws here instead of
    // giving a null to check.
    const std::map<std::string, Resource> price = dynamic_cast<GameUnit&>(*built.front()).price();
    ASSERT_FALSE(price.empty());
    Record expected = Record::object();
    for (const auto& [name, part] : price) {
        // A part of the price with no matching balance is left out, since there is nothing to fill
        // or compare.
        if (GameModel::instance().mainResources.count(name)) {
            const double full = GameModel::instance().mainResourceCapacity(ResourceTypes::type("features", name));
            GameModel::instance().mainResources.at(name).setValue(full);
            // Parts of a price carry their own sign, so the part is added: a full balance of 1000
            // with a part of -200 should end at 800.
            expected[name] = full + engine::asNumber(part.getValue());
        }
    }
    // Without this, a price that matched no balance would leave the later loop empty and the
    // payment unchecked.
    ASSERT_FALSE(expected.empty());

    auto open = openByButton();
    ASSERT_TRUE(open);
    // Class and id are both asked for, so an entry of another class with the same number is not
    // bought by mistake.
    ASSERT_TRUE(tapEntry("robots", [](const Record& entry) {
        return engine::getString(entry, "class") == "soldiers" && engine::getId(entry, "id") == "34";
    }));
    ASSERT_EQ(open->page()->panels.size(), 1u);
    ShopPage& page = *open->page()->panels.front();
    const SkeletonObjectPtr figure = page.spineObject;
    ASSERT_TRUE(figure && figure->listening());
    const size_t partners = stockList("partners").size();
    ASSERT_TRUE(tapIn(page, "shopBuy"));
    ASSERT_EQ(stockList("partners").size(), partners + 1);
    // The list has just grown by one, so its last entry is the purchase. The unique id tells this
    // soldier from any other with id 34.
    const std::string bought = stockList("partners").back()->baseObject().uniqId();
    for (const auto& [name, value] : expected.items()) {
        EXPECT_EQ(balance(name), value.get<double>()) << name;
    }
    closeByButton();
    EXPECT_FALSE(figure->listening()) << "the figure stops with its page";

    ASSERT_TRUE(driver.tap("cellButton_" + cell));
    driver.advanceMs(500);
    ASSERT_TRUE(driver.tap("toBattleButton"));
    auto battle = battlescene::awaitBattle(driver);
    ASSERT_TRUE(battle && battle->arrangeView);
    bool offered = false;
    for (const auto& row : battle->arrangeView->arrangeUnitGroups) {
        // A row may hold no unit, so each pointer is checked on the way. Once found, the answer
        // stays true for the remaining rows.
        offered = offered || (row->unit && row->unit->unit && row->unit->unit->baseObject().uniqId() == bought);
    }
    EXPECT_TRUE(offered) << "the bought soldier stands in the placement list";
    // Drops the test's own pointer before the scene is removed, so that it does not keep the
    // battle view alive past its removal.
    battle.reset();
    engine::scenes::removeScene(BattleView::kPath);
    driver.frames(2);
}

} // namespace
