#pragma once
// The first game's tutorial inside the house window, step by step by its holes: the upgrade entry, the free
// upgrade, the new embryo, the implants' pointing step, the three implants, the free birth and the close cross. Each
// hole is checked to lie over what it stands for, and each step's effect on the stock and the resources.

#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/ConverterView.hpp"
#include "GameViews/ConverterView/ConverterPanel.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/ManualScreen.hpp"
#include "Utils/ui.hpp"

#include <engine/registry.hpp>
#include <engine/runtime.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace housetutorial {

using engine::Record;

// The open house window, or nullptr.
inline std::shared_ptr<ConverterView> openHouse()
{
    return engine::modules::isLoaded(ConverterView::kPath) ? engine::modules::load<ConverterView>(ConverterView::kPath)
                                                           : nullptr;
}

inline std::string currentStep()
{
    const auto& tutorial = GameModel::instance().tutorial;
    return tutorial && tutorial->currentId ? *tutorial->currentId : std::string();
}

inline double balance(const char* name)
{
    const auto& resources = GameModel::instance().mainResources;
    const auto found = resources.find(name);
    return found == resources.end() ? 0 : engine::asNumber(found->second.getValue());
}

// The box of the shown hole of that key.
inline std::optional<engine::Bounds> holeBox(engine::testing::TestDriver& driver, const std::string& key)
{
    engine::DisplayObject* hole = driver.find("manual." + key);
    return hole ? std::optional(hole->contentBounds()) : std::nullopt;
}

// The centre of `target` lies inside `box`.
inline ::testing::AssertionResult centreInside(engine::DisplayObject* target, const engine::Bounds& box)
{
    if (!target) {
        return ::testing::AssertionFailure() << "no target";
    }
    const engine::Bounds t = target->contentBounds();
    const float x = (t.xMin + t.xMax) / 2, y = (t.yMin + t.yMax) / 2;
    if (x < box.xMin || x > box.xMax || y < box.yMin || y > box.yMax) {
        return ::testing::AssertionFailure()
               << "the target's centre (" << x << ", " << y << ") lies beside [" << box.xMin << ", " << box.xMax
               << "] x [" << box.yMin << ", " << box.yMax << "]";
    }
    return ::testing::AssertionSuccess();
}

// The centre of `target` lies inside the hole of that key.
inline ::testing::AssertionResult holeOver(engine::testing::TestDriver& driver, const std::string& key,
                                           engine::DisplayObject* target)
{
    const std::optional<engine::Bounds> hole = holeBox(driver, key);
    if (!hole) {
        return ::testing::AssertionFailure() << "no hole " << key;
    }
    return centreInside(target, *hole) << " (" << key << ")";
}

// The hole of that key lies wholly inside `target` (a hole over a planet cell circles that cell alone).
inline ::testing::AssertionResult holeInside(engine::testing::TestDriver& driver, const std::string& key,
                                             engine::DisplayObject* target)
{
    const std::optional<engine::Bounds> hole = holeBox(driver, key);
    if (!hole || !target) {
        return ::testing::AssertionFailure() << "no hole " << key << " or no target";
    }
    const engine::Bounds& h = *hole;
    const engine::Bounds t = target->contentBounds();
    if (h.xMin < t.xMin || h.xMax > t.xMax || h.yMin < t.yMin || h.yMax > t.yMax) {
        return ::testing::AssertionFailure() << key << " [" << h.xMin << ", " << h.xMax << "] x [" << h.yMin << ", "
                                             << h.yMax << "] reaches out of its target [" << t.xMin << ", " << t.xMax
                                             << "] x [" << t.yMin << ", " << t.yMax << "]";
    }
    return ::testing::AssertionSuccess();
}

// Once the hand of the shown step rests (at most 4 s), its tip lies inside the hole of that key.
inline ::testing::AssertionResult handOnHole(engine::testing::TestDriver& driver, const std::string& key)
{
    engine::DisplayObject* hole = driver.find("manual." + key);
    auto* mask = hole ? dynamic_cast<gameui::ManualScreen*>(hole->parent()) : nullptr;
    if (!mask || !mask->hand || !hole) {
        return ::testing::AssertionFailure() << "no hand or no hole " << key;
    }
    const auto tip = [&] { return mask->hand->group()->localToContent(0, 0); };
    engine::Point at = tip();
    for (int waited = 0; waited < 4000; waited += 100) {
        driver.advanceMs(100);
        const engine::Point now = tip();
        if (now.x == at.x && now.y == at.y) {
            break;
        }
        at = now;
    }
    const engine::Bounds h = hole->contentBounds();
    if (at.x < h.xMin || at.x > h.xMax || at.y < h.yMin || at.y > h.yMax) {
        return ::testing::AssertionFailure()
               << "the hand of " << key << " rests beside its hole, at (" << at.x << ", " << at.y << ") by [" << h.xMin
               << ", " << h.xMax << "] x [" << h.yMin << ", " << h.yMax << "]";
    }
    return ::testing::AssertionSuccess();
}

// No title of the step that shows the hole of that key lies over `target`.
inline ::testing::AssertionResult titlesClearOf(engine::testing::TestDriver& driver, const std::string& key,
                                                engine::DisplayObject* target)
{
    engine::DisplayObject* hole = driver.find("manual." + key);
    auto* mask = hole ? dynamic_cast<gameui::ManualScreen*>(hole->parent()) : nullptr;
    if (!mask || !target) {
        return ::testing::AssertionFailure() << "no hole " << key << " or no target";
    }
    const engine::Bounds t = target->contentBounds();
    for (size_t i = 0; i < mask->numChildren(); ++i) {
        if (auto* title = dynamic_cast<ui::TextObject*>(mask->child(i).get())) {
            const engine::Bounds b = title->contentBounds();
            if (b.xMin < t.xMax && b.xMax > t.xMin && b.yMin < t.yMax && b.yMax > t.yMin) {
                return ::testing::AssertionFailure() << "\"" << title->getText() << "\" lies over the target";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The house's own crew as the planet's first house has it.
inline std::vector<GameObjectPtr> houseCrew(const GameObjectPtr& house)
{
    std::vector<GameObjectPtr> crew;
    auto* ship = dynamic_cast<GameShip*>(GameModel::instance().getShip().get());
    for (const GameObjectPtr& unit : *ship->stock()->listNamed("spacesuits")) {
        if (engine::getString(unit->customParams(), "houseUniqId") == house->uniqId()) {
            crew.push_back(unit);
        }
    }
    return crew;
}

// From the window's first step "c_5" to the planet's "c_11"; `tap` taps a point and lets the screen settle.
inline void playHouseSteps(engine::testing::TestDriver& driver)
{
    std::vector<std::string> popups;
    const engine::ListenerId listener = engine::runtime::addEventListener(
        "showBattleResult", [&popups](const Record& info) { popups.push_back(engine::getString(info, "title")); });
    struct Unlisten {
        engine::ListenerId id;
        ~Unlisten() { engine::runtime::removeListener(id); }
    } unlisten{listener};
    auto tapHole = [&driver](const std::string& key) {
        EXPECT_TRUE(handOnHole(driver, key));
        const bool tapped = driver.tap("manual." + key);
        driver.advanceMs(500);
        return tapped;
    };

    std::shared_ptr<ConverterView> house = openHouse();
    ASSERT_TRUE(house) << "the real house window opens";
    driver.advanceMs(600);
    ASSERT_EQ(currentStep(), "c_5");
    ASSERT_TRUE(house->tutorialMask) << "the crew column's step";
    const GameObjectPtr firstHouse = house->model()->_house;
    const std::string houseId = firstHouse->uniqId();
    const double food = balance("food"), metals = balance("metals");
    auto* ship = dynamic_cast<GameShip*>(GameModel::instance().getShip().get());
    GameModuleStock& stock = *ship->stock();
    const size_t implants = stock.listNamed("components")->size();
    const size_t crewBefore = houseCrew(firstHouse).size();
    ASSERT_GE(house->crewEntries().size(), 4u);
    EXPECT_TRUE(holeOver(driver, "rect_5", house->crewEntries()[3].button.get()));

    // the fourth entry, the upgrade, and its free price button
    ASSERT_TRUE(tapHole("rect_5"));
    ASSERT_EQ(currentStep(), "c_6");
    ASSERT_TRUE(house->upgradePageShown());
    EXPECT_TRUE(holeOver(driver, "rect_6", driver.find("houseUpgradeButton")));
    ASSERT_TRUE(tapHole("rect_6"));
    ASSERT_EQ(currentStep(), "c_7");
    GameObjectPtr upgraded = house->model()->_house;
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(upgraded->id(), "house_4");
    EXPECT_EQ(upgraded->uniqId(), houseId) << "the upgraded house keeps its identity";
    EXPECT_EQ(engine::getString(upgraded->customParams(), "position"), "2,3");
    EXPECT_EQ(ship->buildings()->getBuilding("house"), upgraded);
    EXPECT_EQ(balance("metals"), metals) << "the tutorial's upgrade is free";
    EXPECT_EQ(balance("food"), food);
    ASSERT_FALSE(house->crewEntries().empty());
    const GameObjectPtr embryo = house->crewEntries()[0].item.unit;
    ASSERT_TRUE(embryo && embryo->unitType()->name == "embrions") << "the new house bred an embryo";
    EXPECT_EQ(house->crewEntries().size(), crewBefore + 1) << "the crew still listed, the upgrade no more";

    // the embryo, then the implants' step that only points
    EXPECT_TRUE(holeOver(driver, "rect_7", house->crewEntries()[0].button.get()));
    ASSERT_TRUE(tapHole("rect_7"));
    ASSERT_EQ(house->model()->_container, embryo);
    ASSERT_TRUE(house->tutorialMask);
    const std::string embryoName = engine::getString(embryo->customParams(), "name");
    ASSERT_GE(house->implantTiles().size(), 1u);
    EXPECT_TRUE(driver.find("manual.rect_8")) << "the implants' column is shown";
    driver.tap("manual.rect_8");
    driver.advanceMs(100);
    EXPECT_EQ(house->model()->filledSlots(), 0) << "the pointing step takes no tap";
    EXPECT_EQ(currentStep(), "c_8");
    for (int i = 0; i < 40 && house->tutorialMask; ++i) {
        driver.advanceMs(250);
    }
    EXPECT_FALSE(house->tutorialMask) << "it goes after its hand";
    EXPECT_EQ(currentStep(), "c_9");

    // between masks the close cross only tells the player to follow the steps
    ASSERT_TRUE(driver.tap("houseClose"));
    driver.advanceMs(400);
    EXPECT_EQ(openHouse(), house) << "the window stays";
    EXPECT_NE(std::find(popups.begin(), popups.end(), LOC("tut_8")), popups.end());

    // three implants by the player's own taps show the birth's step
    for (int placed = 0; placed < 3; ++placed) {
        size_t tile = 0;
        while (tile < house->implantTiles().size() && house->implantTiles()[tile].offer.count == 0) {
            ++tile;
        }
        ASSERT_LT(tile, house->implantTiles().size()) << "an implant left to place";
        ASSERT_TRUE(driver.tap("houseImplantTap_" + std::to_string(tile + 1)));
        driver.advanceMs(400);
    }
    ASSERT_EQ(house->model()->filledSlots(), 3);
    ASSERT_TRUE(house->tutorialMask) << "the birth's step";
    EXPECT_TRUE(holeOver(driver, "rect_9", house->panel()->actionButton().get()));
    ASSERT_TRUE(tapHole("rect_9"));
    ASSERT_EQ(currentStep(), "c_10");
    const std::vector<GameObjectPtr> crew = houseCrew(upgraded);
    ASSERT_EQ(crew.size(), crewBefore + 1) << "a fourth crew member";
    GameObjectPtr newborn;
    for (const GameObjectPtr& unit : crew) {
        if (engine::getString(unit->customParams(), "name") == embryoName) {
            newborn = unit;
        }
    }
    ASSERT_TRUE(newborn) << "named as its embryo";
    ASSERT_TRUE(newborn->installedDetails());
    EXPECT_EQ(newborn->installedDetails()->size(), 3u);
    EXPECT_EQ(stock.listNamed("components")->size(), implants - 3) << "the implants left the stock";
    EXPECT_TRUE(stock.listNamed("embrions")->empty());
    EXPECT_EQ(balance("food"), food) << "the tutorial's birth is free";
    EXPECT_EQ(house->model()->_selectedUnit, newborn) << "the newborn's features are shown";

    // the close cross closes on the planet's battle step
    EXPECT_TRUE(holeOver(driver, "circle_10", house->pageWindow()->closeBtn.get()));
    ASSERT_TRUE(tapHole("circle_10"));
    EXPECT_FALSE(openHouse()) << "the window closed";
    EXPECT_EQ(currentStep(), "c_11");
    for (const auto& event : GameModel::instance().events->events()) {
        EXPECT_NE(event->type(), "upgradeConverter") << "no job left";
    }
}

} // namespace housetutorial
