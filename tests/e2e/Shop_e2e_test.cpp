// The shop the way a player reaches it, on the shipped data: a new game from the main menu refuses the shop while
// its tutorial runs; once the tutorial is over the side button opens it over the space map and over the planet,
// every tile opens its page or the empty frame, the hard switch doubles an enemy's armour in a battle cell's
// preview, and closing brings the opener's panels and badge back; the main menu opens it for a dialogue's shop
// answers, also with no game loaded.
#include "support/PlanetGame.hpp"
#include "support/ShopRoad.hpp"

#include "BusinessLayer/Resource.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/PlanetView.hpp"
#include "GameViews/Shop/ShopDetailView.hpp"
#include "GameViews/SpaceScene.hpp"
#include "GameViews/menu.hpp"
#include "Utils/gameui/Panels.hpp"

#include <engine/prefs.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;

class ShopRoad : public shoproad::ShopRoadTest {
protected:
    // Every category, then every entry of it: each shows its page or the empty frame, and nothing is logged.
    void tapEveryTile(ShopDetailView& open)
    {
        log.emplace();
        for (size_t category = 0; category < open.view_1->tiles.size(); ++category) {
            open.view_1->tiles[category]->button->manuallyPress();
            driver.frames(1);
            ASSERT_FALSE(open.view_2->tiles.empty()) << category;
            for (size_t entry = 0; entry < open.view_2->tiles.size(); ++entry) {
                const ShopTilePtr tile = open.view_2->tiles[entry];
                tile->button->manuallyPress();
                driver.frames(1);
                EXPECT_TRUE(tile->selected());
                EXPECT_TRUE(open.page()->frame) << tile->category;
                const ShopPageRow* row = shopPageRowFor(tile->category, tile->item);
                if (row && row->make && row->make({100, 160, {}})) {
                    EXPECT_FALSE(open.page()->panels.empty()) << tile->category;
                }
            }
        }
        EXPECT_TRUE(log->lines().empty()) << log->lines().front();
    }
    // Badges the shop button with the first waiting present, as the events manager does when one finishes.
    static void notifyPresent()
    {
        const EventList presents = GameModel::instance().events->dataForView("Mails").lists["mailPresent"];
        ASSERT_FALSE(presents.empty());
        side().notifyButtonWithEvent({"shop"}, presents.front());
    }
    // The armour an enemy shows in the preview of the battle cell.
    std::string previewArmour()
    {
        EXPECT_TRUE(driver.tap("cellButton_5,3"));
        driver.advanceMs(500);
        auto* badge = dynamic_cast<engine::Group*>(driver.find("badge_armor"));
        std::string shown;
        for (size_t i = 0; badge && i < badge->numChildren(); ++i) {
            if (auto* text = dynamic_cast<ui::TextObject*>(badge->child(i).get())) {
                shown = text->getText();
            }
        }
        EXPECT_TRUE(driver.tap("confirmationClose"));
        driver.advanceMs(600);
        return shown;
    }
};

TEST_F(ShopRoad, FromTheSpaceMapAndThePlanetOnceTheTutorialIsOver)
{
    newGame();
    // During the tutorial a shop request is refused and the map keeps its panels.
    {
        engine::LogCapture refused;
        screen()->gameModelShowView(gameui::showViewParamsOf(PanelsConfig::defaults().sidePanelButtons.at("shop")));
        EXPECT_FALSE(shop());
        ASSERT_EQ(refused.lines().size(), 1u);
        EXPECT_NE(refused.lines()[0].find("tutorial"), std::string::npos);
    }
    GameModel::instance().tutorial->finishTutorial();
    screen()->configurePanels();
    driver.advanceMs(3000);
    ASSERT_TRUE(driver.find("badge.shop")) << "the first present waits two seconds";

    auto open = openByButton();
    ASSERT_TRUE(open);
    EXPECT_FALSE(driver.find("badge.shop")) << "the press cleared it";
    tapEveryTile(*open);
    // A present that finishes while the shop is open badges the hidden button; the badge shows with the map's panels.
    notifyPresent();
    closeByButton();
    EXPECT_EQ(GameModel::instance().currentActiveViewData.view, "GameViews.SpaceScene.PlanetSystemView");
    EXPECT_TRUE(side().isShowed);
    EXPECT_TRUE(driver.find("badge.shop"));

    // The home planet, with a battle cell.
    GameModel::instance().setSpaceLocation(planetgame::homePlanet());
    GameModel::instance().updateGalaxy();
    planetgame::setCell(
        "5,3", "mountain_1",
        Record{{"battleData",
                Record{{"text", "ps1_p2_b1"}, {"enemies", Record{{"gray", Record::array({Record{{"id", "1"}}})}}}}}});
    ASSERT_TRUE(engine::scenes::gotoScene(PlanetView::kPath));
    driver.advanceMs(800);
    ASSERT_EQ(current(), PlanetView::kPath);
    const std::string armour = previewArmour();
    ASSERT_FALSE(armour.empty());

    open = openByButton();
    ASSERT_TRUE(open);
    ASSERT_TRUE(open->boughtShipCallBack) << "the planet hands its ship swap";
    tapEveryTile(*open);
    open->view_1->tiles[1]->button->manuallyPress();
    open->view_2->tiles[1]->button->manuallyPress();
    driver.frames(1);
    ASSERT_TRUE(driver.tap("levelSwitch_levelshard"));
    EXPECT_EQ(levelKoefficient(), 2);
    notifyPresent();
    closeByButton();
    EXPECT_EQ(GameModel::instance().currentActiveViewData.view, PlanetView::kPath);
    EXPECT_TRUE(side().isShowed);
    EXPECT_TRUE(driver.find("badge.shop"));

    const std::string doubled = previewArmour();
    const auto before = engine::textToNumber(armour);
    const auto after = engine::textToNumber(doubled);
    ASSERT_TRUE(before && after) << armour << " " << doubled;
    EXPECT_NEAR(*after, 2 * *before, 1) << "the hard switch doubles the enemy's armour";
}

TEST_F(ShopRoad, TheMenuOpensTheShopForADialoguesShopAnswersWithAndWithoutAGame)
{
    const auto shopAnswer = [](const Record& link) {
        gameui::ViewResult result;
        result.fromView = "GameViews.DialogView";
        result.transitionData =
            Resource::newWithData(ResourceTypes::type("transitions", "shop"), Record{{"selectedShopDetail", link}});
        return result;
    };
    struct Case {
        Record link;
        size_t category, entry;
    };
    const std::vector<Case> cases = {
        {Record{{"key", "mail"}, {"objects", "registration"}}, 1, 4},
        // the trader's answer in the first dialogue
        {Record{{"key", "resources"}}, 3, 14},
    };
    for (bool game : {false, true}) {
        launch();
        ASSERT_EQ(current(), MenuScene::kPath);
        if (game) {
            GameModel::instance().startGame({true});
            GameModel::instance().tutorial->finishTutorial();
        }
        const auto ship = GameModel::instance().getShip();
        ASSERT_EQ(static_cast<bool>(ship), game);
        const Record resources = [] {
            Record out = Record::object();
            for (const auto& [name, value] : GameModel::instance().mainResources) {
                out[name] = value.getValue();
            }
            return out;
        }();
        auto menu = std::dynamic_pointer_cast<MenuScene>(engine::scenes::currentScene());
        ASSERT_TRUE(menu);
        for (const Case& c : cases) {
            log.emplace();
            menu->onViewResult(shopAnswer(c.link));
            driver.advanceMs(400);
            auto open = shop();
            ASSERT_TRUE(open) << c.link;
            size_t category = 0, entry = 0;
            for (const auto& tile : open->view_1->tiles) {
                category = tile->selected() ? tile->row + 1 : category;
            }
            for (const auto& tile : open->view_2->tiles) {
                entry = tile->selected() ? tile->row + 1 : entry;
            }
            EXPECT_EQ(category, c.category) << c.link;
            EXPECT_EQ(entry, c.entry) << c.link;
            EXPECT_TRUE(log->lines().empty()) << log->lines().front();
            closeByButton();
            EXPECT_EQ(current(), MenuScene::kPath);
            EXPECT_EQ(GameModel::instance().currentActiveViewData.view, MenuScene::kPath);
        }
        EXPECT_EQ(GameModel::instance().getShip(), ship) << "nothing changes";
        Record after = Record::object();
        for (const auto& [name, value] : GameModel::instance().mainResources) {
            after[name] = value.getValue();
        }
        EXPECT_EQ(after, resources);
        engine::runtime::dispatchSystemEvent("applicationExit");
        GameModel::resetInstance();
        engine::runtime::resetEngine();
        engine::modules::unregisterAll();
        clearDocuments();
    }
}

TEST_F(ShopRoad, NoTutorialStepPointsIntoTheShop)
{
    // The tutorial runs with the side menu hidden, so its only road into the shop is closed; no step may show
    // a hole or a hand over the spot of the side menu's shop button either.
    const std::optional<Record> script =
        loadObject(LoadObjectParams(ManagerTutorial::kScriptFile, engine::resourceDir()));
    ASSERT_TRUE(script);
    newGame();
    GameModel::instance().tutorial->finishTutorial();
    screen()->configurePanels();
    driver.advanceMs(600);
    const engine::DisplayObject* button = driver.find("sidemenu.shop");
    ASSERT_TRUE(button);
    const engine::Bounds shopButton = button->contentBounds();
    for (const auto& [id, step] : script->items()) {
        const std::string text = step.dump();
        EXPECT_EQ(text.find("Shop"), std::string::npos) << id;
        EXPECT_EQ(text.find("shop"), std::string::npos) << id;
        // the house's last step points at its window's close cross, which stands where the (hidden) side menu's
        // shop button would; the side menu's step shows where the menu and the shop appear once the tutorial is
        // over, and any tap on it only moves on
        if (id == "c_10" || id == "c_22") {
            continue;
        }
        for (const char* holes : {"circles", "rects"}) {
            for (const Record& hole : engine::getArray(step, holes)) {
                const Record coord = engine::getRecord(hole, "coord");
                // Hole centres are given from the screen's centre, shifted by multiples of the origin.
                const double x =
                    centerX + engine::getNumber(coord, "x") + engine::getNumber(coord, "originX") * originX;
                const double y =
                    centerY + engine::getNumber(coord, "y") + engine::getNumber(coord, "originY") * originY;
                const bool inside =
                    x >= shopButton.xMin && x <= shopButton.xMax && y >= shopButton.yMin && y <= shopButton.yMax;
                EXPECT_FALSE(inside) << id << " " << hole;
            }
        }
    }
}

} // namespace
