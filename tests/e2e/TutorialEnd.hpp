#pragma once
// The first game's tutorial on the home planet after the house, by the player's taps: the battle the house leads
// to, played through its own steps, the free factory on the cell the battle cleared, its dismantling, and the last
// steps that end the tutorial and show the side panel.

#include "ShownBattle.hpp"
#include "support/HouseTutorial.hpp"
#include "support/PlanetGame.hpp"

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/FactoryView.hpp"
#include "GameViews/PlanetView.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/gameui/ManualScreen.hpp"
#include "Utils/gameui/Panels.hpp"

#include <engine/registry.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tutorialend {

using engine::Record;

// The holes of the house's cell and of the tutorial battle's cell on the home planet.
inline constexpr float kCellHoleY = 375 + 85;
inline constexpr float kHouseHoleX = 667 - 236, kBattleHoleX = 667 + 236;

inline ManagerTutorial& tutorial()
{
    return *GameModel::instance().tutorial;
}

inline ObjectList& stockList(const std::string& name)
{
    return *dynamic_cast<GameShip&>(*GameModel::instance().getShip()).stock()->listNamed(name);
}

inline void tapAt(engine::testing::TestDriver& driver, float x, float y)
{
    driver.tapAt(x, y);
    driver.advanceMs(400);
}

// A tap at the centre of what a step asks for, as the player aims at it: the mask above takes it.
inline void tapThrough(engine::testing::TestDriver& driver, const std::string& name)
{
    engine::DisplayObject* target = driver.find(name);
    ASSERT_TRUE(target) << name;
    const engine::Bounds box = target->contentBounds();
    tapAt(driver, (box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2);
}

// From the planet's battle step "c_11", the planet on show, to the tutorial's end. `scene` is let go while the
// battle is shown and holds the planet again afterwards.
inline void playBattleFactoryAndLastSteps(engine::testing::TestDriver& driver, std::shared_ptr<PlanetView>& scene)
{
    ASSERT_TRUE(scene && scene->tutorialMask) << "the planet shows the battle's step";
    ASSERT_EQ(tutorial().currentId, "c_11");
    const Record tutorialBattle = engine::field(planetgame::cellAt("4,3")->customParams(), "battleData");
    ASSERT_TRUE(tutorialBattle.is_object()) << "the tutorial's battle waits at 4,3";

    // the battle: the tutorial places the first unit, the rest are dragged, the ship's gun fires at the enemy,
    // the ship's step is handed to the player, and the won battle leaves the factory's step
    ManagerEvents& events = *GameModel::instance().events;
    const size_t before = events.events().size();
    EXPECT_TRUE(housetutorial::handOnHole(driver, "circle_11"));
    EXPECT_TRUE(housetutorial::holeInside(driver, "circle_11", driver.find("cellButton_4,3")));
    tapAt(driver, kHouseHoleX, kCellHoleY);
    EXPECT_EQ(events.events().size(), before) << "only the battle's hole starts it";
    tapAt(driver, kBattleHoleX, kCellHoleY);
    EXPECT_EQ(tutorial().currentId, "c_12");
    ASSERT_EQ(events.events().size(), before + 1);
    const Record& battle = events.events().back()->data();
    EXPECT_EQ(engine::getString(battle, "t"), "battle");
    EXPECT_EQ(engine::field(battle, "params"), tutorialBattle);
    EXPECT_EQ(engine::getString(engine::field(battle, "initParams"), "cellPosition"), "4,3");
    scene.reset();
    ASSERT_TRUE(shownbattle::await(driver));
    ASSERT_TRUE(shownbattle::placing());
    std::optional<engine::Bounds> placingHole = housetutorial::holeBox(driver, "rect_12");
    for (int waited = 0; waited < 1600; waited += 100) {
        placingHole = placingHole ? placingHole : housetutorial::holeBox(driver, "rect_12");
        driver.advanceMs(100);
    }
    EXPECT_EQ(shownbattle::firstRowPosition(), (std::pair{2, 3})) << "the tutorial places the first unit";
    ASSERT_TRUE(placingHole) << "the placement's step shows";
    EXPECT_TRUE(housetutorial::centreInside(shownbattle::unitViewAt(2, 3), *placingHole)) << "the placement's hole";
    ASSERT_TRUE(shownbattle::dragSquad(driver));
    const std::optional<double> untouched = shownbattle::poolsAt(5, 2);
    ASSERT_TRUE(untouched) << "the tutorial's enemy stands on 5,2";
    // the ship's gun is picked, then fired at the enemy: each step's hole and resting hand on what it acts on
    engine::DisplayObject* enemy = shownbattle::unitViewAt(5, 2);
    engine::DisplayObject* gun = driver.find("battle.gun");
    std::map<std::string, std::pair<engine::Bounds, engine::Point>> shown;
    for (int i = 0; i < 80 && tutorial().currentId != "c_15"; ++i) {
        for (const auto& [key, target] : {std::pair{"rect_13", gun}, std::pair{"rect_14", enemy}}) {
            engine::DisplayObject* hole = driver.find(std::string("manual.") + key);
            auto* mask = hole ? dynamic_cast<gameui::ManualScreen*>(hole->parent()) : nullptr;
            if (mask && mask->hand) {
                if (!shown.contains(key)) {
                    EXPECT_TRUE(housetutorial::titlesClearOf(driver, key, target));
                }
                shown[key] = {hole->contentBounds(), mask->hand->group()->localToContent(0, 0)};
            }
        }
        driver.advanceMs(125);
    }
    ASSERT_EQ(shown.size(), 2u) << "both of the gun's steps show";
    for (const auto& [key, target] : {std::pair{"rect_13", gun}, std::pair{"rect_14", enemy}}) {
        const auto& [hole, hand] = shown[key];
        EXPECT_TRUE(housetutorial::centreInside(target, hole)) << key;
        EXPECT_TRUE(hand.x >= hole.xMin && hand.x <= hole.xMax && hand.y >= hole.yMin && hand.y <= hole.yMax)
            << "the hand of " << key << " rests at (" << hand.x << ", " << hand.y << ")";
    }
    EXPECT_LT(shownbattle::poolsAt(5, 2).value_or(0), *untouched) << "the ship's gun hit the enemy";
    ASSERT_EQ(tutorial().currentId, "c_15") << "the ship's step is handed over";
    ASSERT_TRUE(driver.find("battleTutorialMask"));
    EXPECT_TRUE(housetutorial::handOnHole(driver, "rect_15"));
    EXPECT_TRUE(housetutorial::holeOver(driver, "rect_15", driver.find("battle.wait"))) << "the turn's end";
    const int waited = shownbattle::waitedUnits();
    ASSERT_TRUE(driver.tap("manual.rect_15"));
    driver.advanceMs(400);
    EXPECT_FALSE(driver.find("battleTutorialMask"));
    EXPECT_EQ(shownbattle::waitedUnits(), waited + 1) << "the step's tap ends the unit's turn";
    shownbattle::weaken(false);
    ASSERT_TRUE(shownbattle::playToTheEnd(driver));
    driver.advanceMs(1000);
    EXPECT_EQ(tutorial().currentId, "c_16");
    ASSERT_TRUE(shownbattle::closeResult(driver));
    for (int i = 0; i < 20 && engine::scenes::currentSceneName() != PlanetView::kPath; ++i) {
        driver.advanceMs(250);
    }
    EXPECT_FALSE(engine::hasField(planetgame::cellAt("4,3")->customParams(), "battleData")) << "the cell is won";

    // the free factory on the won cell
    const double metals = planetgame::balance("metals");
    scene = std::dynamic_pointer_cast<PlanetView>(engine::scenes::getScene(PlanetView::kPath));
    ASSERT_TRUE(scene);
    driver.advanceMs(800);
    EXPECT_TRUE(housetutorial::handOnHole(driver, "circle_16"));
    EXPECT_TRUE(housetutorial::holeInside(driver, "circle_16", driver.find("cellButton_4,3")));
    tapAt(driver, kBattleHoleX, kCellHoleY);
    EXPECT_EQ(tutorial().currentId, "c_17");
    EXPECT_TRUE(housetutorial::handOnHole(driver, "rect_17"));
    tapThrough(driver, "buildButton");
    EXPECT_EQ(tutorial().currentId, "c_18");
    driver.advanceMs(1000);
    EXPECT_TRUE(housetutorial::handOnHole(driver, "rect_18"));
    EXPECT_EQ(planetgame::balance("metals"), metals) << "the tutorial's factory is free";
    ASSERT_EQ(stockList("trophies").size(), 2u) << "the battle left two gray trophies";
    tapThrough(driver, "onenterbutton");
    ASSERT_TRUE(engine::modules::isLoaded(FactoryView::kPath)) << "the factory window opens";
    const auto factory = engine::modules::load<FactoryView>(FactoryView::kPath);
    EXPECT_EQ(tutorial().currentId, "c_19");
    ASSERT_TRUE(factory->tutorialMask) << "the factory's step shows";
    EXPECT_EQ(factory->model()->_category, "demount");
    ASSERT_TRUE(factory->model()->_unitdemount) << "the gray group is selected";
    EXPECT_EQ(factory->model()->_unitdemount->id(), "1");
    const double energy = planetgame::balance("energy");
    EXPECT_TRUE(housetutorial::handOnHole(driver, "rect_19"));
    tapThrough(driver, "factoryAction");
    EXPECT_EQ(tutorial().currentId, "c_20");
    EXPECT_EQ(planetgame::balance("energy"), energy) << "the tutorial's dismantling is free";
    ASSERT_TRUE(driver.find("factoryLootTitle")) << "the loot panel shows";
    const size_t components = stockList("components").size();
    EXPECT_TRUE(housetutorial::handOnHole(driver, "rect_20"));
    tapAt(driver, 100, 700);
    EXPECT_EQ(stockList("trophies").size(), 1u) << "one gray trophy is left";
    EXPECT_GT(stockList("components").size(), components) << "the loot is in the stock";
    EXPECT_FALSE(factory->tutorialMask);
    ASSERT_TRUE(driver.tap("factoryClose"));
    driver.advanceMs(400);
    EXPECT_FALSE(engine::modules::isLoaded(FactoryView::kPath));
    EXPECT_EQ(tutorial().currentId, "c_21");
    EXPECT_FALSE(loadObject(LoadObjectParams("GameShips"))) << "nothing saved during the tutorial";

    // the last steps: any tap moves on
    std::vector<engine::Point> sideHoles;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(scene->tutorialMask) << i;
        EXPECT_TRUE(housetutorial::handOnHole(driver, std::array{"circle_21", "circle_22", "circle_23", "rect_24"}[i]));
        if (i == 0) {
            auto* panel = dynamic_cast<gameui::ResourcePanelView*>(GLOBALS.panel.get());
            ASSERT_TRUE(panel && panel->element("energy"));
            engine::DisplayObject* counter = panel->element("energy")->group.get();
            EXPECT_TRUE(housetutorial::holeOver(driver, "circle_21", counter)) << "the resources' step";
            // the step lies over the panel, so its hand shows and a tap on the counter reaches the step
            const engine::Bounds box = counter->contentBounds();
            const engine::DisplayObject* hit =
                engine::hitTest(engine::displayRoot(), (box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2);
            while (hit && hit->name != "manualScreen") {
                hit = hit->parent();
            }
            EXPECT_TRUE(hit) << "the resource panel lies over the step";
        }
        if (i == 1) {
            // the side menu is hidden until the tutorial ends: its holes are kept to be checked against it then
            for (size_t c = 0; c < scene->tutorialMask->numChildren(); ++c) {
                const engine::DisplayObject& hole = *scene->tutorialMask->child(c);
                if (hole.name == "manual.circle_22") {
                    const engine::Bounds box = hole.contentBounds();
                    sideHoles.push_back({(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2});
                }
            }
        }
        if (i == 2) {
            EXPECT_TRUE(housetutorial::holeOver(driver, "circle_23", driver.find("ship"))) << "the ship's step";
            EXPECT_TRUE(housetutorial::titlesClearOf(driver, "circle_23", driver.find("ship")));
        }
        if (i == 3) {
            // the last step's hole shows the ship's panel whole: its title and its buttons are not cut by the dark
            const std::optional<engine::Bounds> hole = housetutorial::holeBox(driver, "rect_24");
            ASSERT_TRUE(hole);
            for (const char* name : {"infoTitle", "flyAwayButton"}) {
                engine::DisplayObject* part = driver.find(name);
                ASSERT_TRUE(part) << name;
                const engine::Bounds box = part->contentBounds();
                EXPECT_TRUE(box.xMin >= hole->xMin && box.xMax <= hole->xMax && box.yMin >= hole->yMin &&
                            box.yMax <= hole->yMax)
                    << name << " [" << box.xMin << ", " << box.xMax << "] lies out of the hole [" << hole->xMin << ", "
                    << hole->xMax << "]";
            }
        }
        tapAt(driver, 60.f + 300.f * static_cast<float>(i), 700);
    }
    EXPECT_FALSE(tutorial().isActive());
    driver.advanceMs(600);
    auto* side = dynamic_cast<gameui::SidePanelView*>(GLOBALS.sidemenu.get());
    ASSERT_TRUE(side);
    EXPECT_TRUE(side->isShowed);
    EXPECT_TRUE(driver.find("menu") || !side->buttons.empty());
    // the side menu's step circled the menu and the shop where they now stand
    ASSERT_EQ(sideHoles.size(), 2u);
    for (const char* name : {"sidemenu.menu", "sidemenu.shop"}) {
        engine::DisplayObject* button = driver.find(name);
        ASSERT_TRUE(button) << name;
        const engine::Bounds box = button->contentBounds();
        EXPECT_EQ(std::count_if(sideHoles.begin(), sideHoles.end(),
                                [&](const engine::Point& at) {
                                    return at.x >= box.xMin && at.x <= box.xMax && at.y >= box.yMin && at.y <= box.yMax;
                                }),
                  1)
            << name;
    }
}

} // namespace tutorialend
