// The controls over the fight on the shipped data: the top panel's round label, prices and enabled states, the
// wait and skip button, the weapon picker, the lock while a walk or shot plays, the back button's rule, its
// opacity after the panel's fades, and the back key.
#include "support/BattleScene.hpp"

#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "GameModel/ManagerTutorial.hpp"

#include <engine/random.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

namespace {

using battle::UnitOwners;

// Runs each test on a freshly started game with a fixed random seed, so the battle set-up and the
// squad are repeatable. The tests change the model or the resources directly, show the panel or
// menu again and then read the widgets.
class BattleHudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::seedRandom(112);
        // A fatal failure here makes the framework skip the test body, so the tests can rely on
        // the started game.
        ASSERT_TRUE(battlescene::startAtHome());
    }
    void TearDown() override
    {
        // This flag is global and one test turns it on, so it is put back for the tests that
        // follow. The scene is then removed while the model it was opened on still exists.
        platform_android = false;
        engine::scenes::removeScene(BattleView::kPath);
        GameModel::resetInstance();
        resetGlobals();
    }
    // The home planet's battle with its set-up changed, placed and begun when asked.
    std::shared_ptr<BattleView> open(const engine::Record& changes = engine::Record::object(), bool place = true)
    {
        auto [setUp, position] = battlescene::homeBattleCell();
        // A fatal assertion cannot be used in a function that returns a value, so a bad set-up is
        // only recorded here and the callers assert on the returned scene.
        EXPECT_TRUE(setUp.is_object());
        // Given keys replace those of the home set-up and the others stay, so a test names only
        // what differs, such as the map.
        for (const auto& [key, value] : changes.items()) {
            setUp[key] = value;
        }
        auto scene = battlescene::open(battlescene::battleEvent(setUp, {{"cellPosition", position}}));
        driver.frames(2);
        // Without placing, the squad is left off the grid and the fight does not begin, which is
        // enough for tests that only look at which controls exist or are enabled.
        if (scene && place) {
            battlescene::placeSquad(*scene);
            driver.frames(1);
        }
        return scene;
    }
    // Reads the first price on the button as "price/balance", for example "-20/35". A button that
    // is not a price button, or has no prices, gives an empty string, so a comparison fails
    // instead of crashing.
    static std::string priceText(const ui::ButtonPtr& button)
    {
        auto* priced = dynamic_cast<gameui::PriceButton*>(button.get());
        if (!priced || !priced->price || priced->price->prices.empty()) {
            return {};
        }
        return priced->price->prices.begin()->second.text->getText();
    }
    // Returns the first own unit that stands on the grid and carries at least the given number of
    // standard weapons, or null when the squad has none. Callers must check for null.
    std::shared_ptr<TileUnit> ownUnitWithWeapons(BattleView& scene, size_t least)
    {
        for (const auto& unit : scene.model()->getUnits(UnitOwners::me)) {
            if (unit->tileWeaponStandarts.size() >= least && unit->position.onGrid()) {
                return unit;
            }
        }
        return nullptr;
    }
    ActionMenuParams menuFor(TileActor* unit)
    {
        ActionMenuParams params;
        params.show = true;
        params.unit = unit;
        return params;
    }

    engine::testing::TestDriver driver;
};

// A price is negative because it is taken from the balance, so the smallest sufficient balance is
// its negation. With a price of -3, a balance of 3 would enable the gun and 2 would disable it.
TEST_F(BattleHudTest, TheRoundLabelCountsFromOneAndTheGunNeedsItsPriceInBombs)
{
    auto scene = open();
    ASSERT_TRUE(scene);
    BattleHud& hud = *scene->hud;
    const double price = hud.gunPrice();
    ASSERT_LT(price, 0);
    spacegame::setResource("bombs", -price);
    scene->showTopPanel({true, 0, 0, -1});
    EXPECT_EQ(hud.queueW.raundText->getText(), LOC("battle.txtturn") + ": 1");
    EXPECT_TRUE(hud.queueW.gunButton->enabled());
    EXPECT_EQ(priceText(hud.queueW.gunButton), engine::numberToText(price) + "/" + engine::numberToText(-price));
    spacegame::setResource("bombs", -price - 1);
    // The turn counter starts from zero while the label starts from one, so a counter of 1 reads
    // as round 2. The panel is shown again before the new turn and balance are checked.
    scene->model()->_turns = 1;
    scene->showTopPanel({true, 0, 0, -1});
    EXPECT_EQ(hud.queueW.raundText->getText(), LOC("battle.txtturn") + ": 2");
    EXPECT_FALSE(hud.queueW.gunButton->enabled());
}

TEST_F(BattleHudTest, TheGunButtonPicksTheShipsGun)
{
    auto scene = open();
    ASSERT_TRUE(scene);
    spacegame::setResource("bombs", 1000);
    scene->showTopPanel({true, 0, 0, -1});
    driver.frames(1);
    // A tap on a disabled button would prove nothing about the selection, so the enabled state is
    // asserted first.
    ASSERT_TRUE(scene->hud->queueW.gunButton->enabled());
    ASSERT_TRUE(driver.tap("battle.gun"));
    EXPECT_TRUE(scene->model()->activeTileUnitShip);
}

TEST_F(BattleHudTest, OnTheFourBareMapsTheGunIsDisabledWhateverTheBombs)
{
    // Map 14 is the contrast case: with the same 1000 bombs its gun is enabled, which shows that
    // the map and not the balance disables the others.
    for (const char* map : {"hangar", "graypomp", "sea", "upiter", "14"}) {
        auto scene = open({{"map", map}}, false);
        ASSERT_TRUE(scene) << map;
        spacegame::setResource("bombs", 1000);
        scene->showTopPanel({true, 0, 0, -1});
        EXPECT_EQ(scene->hud->queueW.gunButton->enabled(), std::string(map) == "14") << map;
        // Every battle opens under the same scene path, so the old one is removed before the next
        // map is opened.
        engine::scenes::removeScene(BattleView::kPath);
        driver.frames(1);
    }
}

TEST_F(BattleHudTest, SupportButtonsNeedANonZeroPriceWithinTheirBalance)
{
    auto scene = open();
    ASSERT_TRUE(scene);
    BattleHud& hud = *scene->hud;
    // Looking up a missing key with the index operator would insert an empty button, so the keys
    // are checked before they are used below.
    for (const char* key : {"repair", "hill", "control"}) {
        ASSERT_TRUE(hud.queueW.buttons.count(key)) << key;
    }
    struct Case {
        double repair, control, metals, science;
        bool repairEnabled, controlEnabled;
        const char* repairText;
        const char* controlText;
    };
    // Repair is paid in metals and control in science. A price of 0 disables the button whatever
    // the balance, -20 fits into 35, -40 does not, and a price of -1 needs a balance of at least
    // 1, so an exact match is enough.
    const Case cases[] = {
        {0, 0, 35, 5, false, false, "0/35", "0/5"},
        {-20, -1, 35, 0, true, false, "-20/35", "-1/0"},
        {-40, -1, 35, 1, false, true, "-40/35", "-1/1"},
    };
    for (const Case& c : cases) {
        spacegame::setResource("metals", c.metals);
        spacegame::setResource("science", c.science);
        // The second and fourth values are the repair and control prices. The third stays 0
        // throughout.
        scene->showTopPanel({true, c.repair, 0, c.control});
        EXPECT_EQ(hud.queueW.buttons["repair"]->enabled(), c.repairEnabled) << c.repairText;
        EXPECT_EQ(hud.queueW.buttons["control"]->enabled(), c.controlEnabled) << c.controlText;
        EXPECT_EQ(priceText(hud.queueW.buttons["repair"]), c.repairText);
        EXPECT_EQ(priceText(hud.queueW.buttons["control"]), c.controlText);
    }
}

TEST_F(BattleHudTest, TheBackButtonFadesOutWithThePanelShownAndBackWhenItHides)
{
    auto scene = open();
    ASSERT_TRUE(scene);
    BattleHud& hud = *scene->hud;
    ASSERT_TRUE(hud.queueW.backButton);
    // Gives the fade a known starting value, so the unchanged 1 after 100 ms means that it has not
    // begun yet.
    hud.setBackButtonAlpha(1);
    scene->showTopPanel({true, 0, 0, -1});
    driver.advanceMs(100);
    EXPECT_FLOAT_EQ(hud.queueW.backButton->alpha, 1);
    // The total is now 250 ms, by which time the button is fully gone and the panel fully shown.
    // Hiding the panel swaps the two values within another 250 ms.
    driver.advanceMs(150);
    EXPECT_FLOAT_EQ(hud.queueW.backButton->alpha, 0);
    EXPECT_FLOAT_EQ(hud.queueW.window->alpha, 1);
    scene->showTopPanel({false});
    driver.advanceMs(250);
    EXPECT_FLOAT_EQ(hud.queueW.backButton->alpha, 1);
    EXPECT_FLOAT_EQ(hud.queueW.window->alpha, 0);
}

TEST_F(BattleHudTest, TheBackButtonExistsOutsideTheTutorialTheHangarAndHomeAttacks)
{
    struct Case {
        const char* what;
        engine::Record changes;
        bool tutorial;
        bool expected;
    };
    // The tutorial case must stay last: it starts the tutorial on the shared model and nothing in
    // the loop ends it, so a later case would run inside it too.
    const Case cases[] = {
        {"a planet battle", engine::Record::object(), false, true},
        {"the hangar", {{"map", "hangar"}}, false, false},
        {"a home attack", {{"homeattack", true}}, false, false},
        {"the tutorial", engine::Record::object(), true, false},
    };
    for (const Case& c : cases) {
        // The tutorial has to be running before the battle opens, since the button's presence is
        // read from the new scene without any further update.
        if (c.tutorial) {
            GameModel::instance().tutorial->startGame();
        }
        auto scene = open(c.changes, false);
        ASSERT_TRUE(scene) << c.what;
        EXPECT_EQ(static_cast<bool>(scene->hud->queueW.backButton), c.expected) << c.what;
        EXPECT_EQ(scene->hud->queueW.buttons.count("backButton"), c.expected ? 1u : 0u) << c.what;
        engine::scenes::removeScene(BattleView::kPath);
        driver.frames(1);
    }
}

TEST_F(BattleHudTest, TheBackKeyPausesOnlyWhileTheBackButtonIsFullyShown)
{
    platform_android = true;
    auto scene = open();
    ASSERT_TRUE(scene);
    BattleHud& hud = *scene->hud;
    hud.setBackButtonAlpha(0);
    // With the button faded out the key is reported as not used and the battle keeps running. At
    // full opacity the same call returns true and pauses.
    EXPECT_EQ(scene->sceneManualOnPressClose(), false);
    EXPECT_FALSE(scene->model()->_gameIsPaused);
    hud.setBackButtonAlpha(1);
    EXPECT_EQ(scene->sceneManualOnPressClose(), true);
    EXPECT_TRUE(scene->model()->_gameIsPaused);
    // Used up even when the rules refuse (a unit busy).
    scene->model()->_gameIsPaused = false;
    ASSERT_TRUE(scene->model()->_selectedUnit);
    // A unit in action blocks the pause, yet the key still counts as used, so true comes back
    // while the pause flag stays false.
    scene->model()->_selectedUnit->bIsInAction = true;
    EXPECT_EQ(scene->sceneManualOnPressClose(), true);
    EXPECT_FALSE(scene->model()->_gameIsPaused);
    // The flag was set by hand, so no action will ever end and clear it.
    scene->model()->_selectedUnit->bIsInAction = false;
}

TEST_F(BattleHudTest, TheWaitButtonReadsWaitUntilTheUnitHasWaitedAndTheShipAlwaysWaits)
{
    auto scene = open();
    ASSERT_TRUE(scene);
    auto unit = ownUnitWithWeapons(*scene, 1);
    ASSERT_TRUE(unit);
    unit->waitedTurn = false;
    scene->showActionMenu(menuFor(unit.get()));
    ASSERT_TRUE(driver.find("battle.wait"));
    EXPECT_TRUE(driver.isShown(ui::upper(LOC("weapon-waitTurn"))));
    // The caption follows the unit's waited flag. The menu is shown again after the change, and
    // the old caption must be gone as well as the new one present.
    unit->waitedTurn = true;
    scene->showActionMenu(menuFor(unit.get()));
    EXPECT_TRUE(driver.isShown(ui::upper(LOC("weapon-skipTurn"))));
    EXPECT_FALSE(driver.isShown(ui::upper(LOC("weapon-waitTurn"))));
    scene->showActionMenu(menuFor(scene->model()->tileUnitShip.get()));
    EXPECT_TRUE(driver.isShown(ui::upper(LOC("weapon-waitTurn"))));
    // The ship gets the wait button and nothing else.
    EXPECT_EQ(scene->hud->actionMenu->buttons.size(), 1u);
}

TEST_F(BattleHudTest, ThePickerIsForOwnUnitsWithSeveralWeaponsAndMarksTheCurrentOne)
{
    // The armed crew member goes into the stock before the battle is opened, so that it can be
    // part of the squad that gets placed.
    auto crew = battlescene::crewWithWeapons("1", {"3", "10"});
    ASSERT_TRUE(crew);
    battlescene::addToStock(crew);
    auto scene = open();
    ASSERT_TRUE(scene);
    BattleHud& hud = *scene->hud;
    auto enemy = scene->model()->getUnits(UnitOwners::enemy).front();
    scene->showActionMenu(menuFor(enemy.get()));
    EXPECT_FALSE(hud.actionMenu->spacesuitview);
    scene->showActionMenu(menuFor(scene->model()->tileUnitShip.get()));
    EXPECT_FALSE(hud.actionMenu->spacesuitview);

    auto armed = ownUnitWithWeapons(*scene, 2);
    ASSERT_TRUE(armed) << "a crew member with two weapons";
    ActionMenuParams params = menuFor(armed.get());
    // Only the second weapon is listed, as unable to shoot. The first is absent from the list and
    // must stay enabled, so a missing entry does not disable a weapon.
    params.weaponsCanShoots = WeaponsCanShoots{{armed->tileWeaponStandarts[1].get(), false}};
    // Sets the current weapon explicitly, because the picker marks it by tint: white for the
    // current one, black for the other.
    armed->tileWeapon = armed->tileWeaponStandarts[0].get();
    scene->showActionMenu(params);
    ASSERT_TRUE(hud.actionMenu->spacesuitview);
    ASSERT_EQ(hud.actionMenu->pickerButtons.size(), armed->tileWeaponStandarts.size());
    EXPECT_TRUE(hud.actionMenu->pickerButtons[0]->enabled());
    EXPECT_FALSE(hud.actionMenu->pickerButtons[1]->enabled());
    const engine::Color white = ui::toColor(pColor.white), black = ui::toColor(pColor.black);
    EXPECT_FLOAT_EQ(hud.actionMenu->pickerButtons[0]->icon->tint.r, white.r);
    EXPECT_FLOAT_EQ(hud.actionMenu->pickerButtons[1]->icon->tint.r, black.r);
    // One row, 120 apart, the first 100 right of the picker's left edge.
    const float pickerWidth = 138 * static_cast<float>(armed->tileWeaponStandarts.size());
    // With two weapons the picker is 276 wide and its left edge is at -138, so the buttons stand
    // at -38 and 82.
    for (size_t i = 0; i < hud.actionMenu->pickerButtons.size(); ++i) {
        EXPECT_FLOAT_EQ(hud.actionMenu->pickerButtons[i]->x, -pickerWidth / 2 + 100 + 120 * static_cast<float>(i)) << i;
    }
    EXPECT_TRUE(driver.find("battle.weapon_1"));

    // The lock while a shot plays: the ship's buttons go, the menu dims; a disabled weapon stays disabled.
    ActionMenuParams lock;
    lock.hideMovement = true;
    scene->showActionMenu(lock);
    EXPECT_FLOAT_EQ(hud.actionMenu->buttonsGroup->alpha, 0.5f);
    EXPECT_FALSE(hud.queueW.gunButton->isVisible);
    // The selection and its waited flag are remembered so that the tap on the locked wait button
    // can be shown to change neither. The tap's own result does not matter, and the selection may
    // be null.
    const std::shared_ptr<TileUnit> before = scene->model()->_selectedUnit;
    const bool waited = before && before->waitedTurn;
    driver.tap("battle.wait");
    EXPECT_EQ(scene->model()->_selectedUnit, before);
    EXPECT_EQ(before && before->waitedTurn, waited);
    lock.hideMovement = false;
    scene->showActionMenu(lock);
    EXPECT_FLOAT_EQ(hud.actionMenu->buttonsGroup->alpha, 1);
    EXPECT_TRUE(hud.queueW.gunButton->isVisible);
    // Unlocking must not simply enable everything: the weapon that could not shoot before the lock
    // still cannot.
    EXPECT_FALSE(hud.actionMenu->pickerButtons[1]->enabled());

    // Hiding the menu removes the picker.
    scene->showActionMenu(menuFor(armed.get()));
    ActionMenuParams hide;
    // Hiding needs no unit, and it takes effect at once: no time is advanced before the picker and
    // the opacity are checked.
    hide.show = false;
    scene->showActionMenu(hide);
    EXPECT_FALSE(hud.actionMenu->spacesuitview);
    EXPECT_FLOAT_EQ(hud.actionMenu->group->alpha, 0);
}

} // namespace
