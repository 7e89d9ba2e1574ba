// The resource panel's rolling counters and the side panel's rows and badges on the headless engine.
#include "../ui/KitFixture.hpp"
#include "BusinessLayer/GameObjects/GameEvent.hpp"

#include "GameModel/ModelFixture.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Panels.hpp"

namespace {

// The first fixture drives the two panels directly, the second reaches the resource panel through
// the game model. createPanels leaves the panels in GLOBALS, and the fixtures fetch typed pointers
// from there, so the globals have to be reset before it and the pointers dropped afterwards.
// Counters and rings move by frames, while rows and panels slide by time: the tests step frames
// for the former and advance the clock by 520 ms, enough for one slide, for the latter.
class PanelsTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        resetGlobals();
        // The locale comes before the panels because their buttons carry translated text, such as
        // "Menu".
        loadLocales("en");
        // The panels must hang under the root to be drawn and to receive the driver's taps.
        root().insert(GLOBALS.group);
        gameui::createPanels();
        panel = std::dynamic_pointer_cast<gameui::ResourcePanelView>(GLOBALS.panel);
        side = std::dynamic_pointer_cast<gameui::SidePanelView>(GLOBALS.sidemenu);
        ASSERT_TRUE(panel && side);
    }
    void TearDown() override
    {
        // These references go first, so that resetting the globals can really release the panels.
        panel.reset();
        side.reset();
        GameModel::resetInstance();
        resetGlobals();
        KitTest::TearDown();
    }

    // Builds a row whose buttons open "GameViews." plus their key; a press notes that name in
    // pressed. The type matters most: it decides whether show keeps the present row or replaces
    // it.
    SideMenuShowParams row(const std::string& type, std::vector<std::string> keys)
    {
        SideMenuShowParams params;
        params.buttonsType = type;
        for (const std::string& key : keys) {
            params.buttons.push_back({key, SidePanelButtonOption{"GameViews." + key, true, Record::object()}});
        }
        params.onpress = [this](const SidePanelButtonOption& option) { pressed.push_back(option.view); };
        return params;
    }

    std::shared_ptr<gameui::ResourcePanelView> panel;
    std::shared_ptr<gameui::SidePanelView> side;
    std::vector<std::string> pressed;
};

} // namespace

TEST_F(PanelsTest, AnAnimatedCounterRollsAndItsRingComesToRest)
{
    gameui::ResourceElement& energy = *panel->element("energy");
    panel->setResourceElement({"energy", 1000, 1000, true});
    driver->frames(1);
    // The first step covers 33 of 1000. At that pace 31 frames would do, so the 122 counted below
    // mean that the steps shrink on the way.
    EXPECT_EQ(energy.value, 33);
    EXPECT_EQ(energy.valueText->getText(), "33");
    EXPECT_GT(energy.ring->rotation, 0) << "the ring starts turning";
    int frames = 1;
    // The limit of 400 keeps a counter that never arrives from hanging the test; the exact check
    // of the frame count then fails.
    while (energy.value != 1000 && frames < 400) {
        driver->frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 122);
    EXPECT_EQ(energy.max, 1000);
    EXPECT_EQ(energy.maxText->getText(), "/1000");
    // one turn in 63 frames, then the step left carries it only part of the way round
    driver->frames(300);
    const float rest = energy.ring->rotation;
    EXPECT_NEAR(rest, 141, 3);
    driver->frames(10);
    EXPECT_NEAR(energy.ring->rotation, rest, 0.05) << "at rest";
    // The spin's tail still creeps by ever smaller steps; the drawn ring stays put, so the panel asks for no
    // frames while nothing moves to the eye.
    int moves = 0;
    for (int i = 0; i < 400; ++i) {
        const float before = energy.ring->rotation;
        driver->frames(1);
        moves += energy.ring->rotation != before ? 1 : 0;
        // spin is the exact angle and rotation the drawn one; the drawn ring may lag by up to
        // 0.125 before it is moved.
        EXPECT_NEAR(energy.ring->rotation, energy.spin, 0.125);
    }
    EXPECT_LE(moves, 3);
    EXPECT_GT(energy.spin, rest - 0.125) << "the turn itself goes on as before";

    // a change of 100 takes 57 frames
    panel->setResourceElement({"energy", 1100, 1000, true});
    frames = 0;
    while (energy.value != 1100 && frames < 400) {
        driver->frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 57);

    // a plain set jumps, and the ring stands still
    panel->setResourceElement({"energy", 12.5, 40, false});
    driver->frames(1);
    // 12.5 is shown as the whole number 13.
    EXPECT_EQ(energy.value, 13);
    EXPECT_EQ(energy.valueText->getText(), "13");
    EXPECT_EQ(energy.maxText->getText(), "/40");
    EXPECT_FLOAT_EQ(energy.ring->rotation, 0);
    // The maximum begins where the value's text ends, so it has to move whenever the width of the
    // value changes.
    EXPECT_NEAR(energy.maxText->x, energy.valueText->x + energy.valueText->contentBounds().width(), 1e-3);
}

TEST_F(PanelsTest, FiveCountersInOrderAndScienceWithoutMaximum)
{
    std::vector<std::string> names;
    for (const auto& element : panel->elements) {
        names.push_back(element->name);
        // Comparing the two conditions checks both directions: science has no maximum text, and
        // the other counters have one.
        EXPECT_EQ(element->maxText == nullptr, element->name == "science");
        EXPECT_EQ(element->icon->path, "GameResources/interface/info-" + element->name + "@2x.png");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"energy", "food", "metals", "bombs", "science"}));
    EXPECT_FLOAT_EQ(panel->elements[1]->ring->x - panel->elements[0]->ring->x, 180);
    // The row of counters is centred: (1334 - 990) / 2 is 172, and 45 more gives 217.
    EXPECT_FLOAT_EQ(panel->counters->x, (1334 - 990) / 2.0f + 45);
    EXPECT_FALSE(panel->isVisible);

    std::vector<std::string> taps;
    panel->show([&](const std::string& name) { taps.push_back(name); });
    EXPECT_TRUE(panel->isVisible);
    // The tap position is read only after the slide, because the rings move with the panel.
    driver->advanceMs(520);
    const engine::Point at = panel->elements[2]->ring->localToContent(0, 0);
    driver->tapAt(at.x, at.y);
    EXPECT_EQ(taps, std::vector<std::string>{"metals"});
    panel->hide();
    driver->advanceMs(520);
    EXPECT_FLOAT_EQ(panel->y, -84);
    EXPECT_TRUE(panel->isVisible) << "it stays visible above the top edge";
}

TEST_F(PanelsTest, SidePanelRowsOfTheSameAndAnotherType)
{
    side->show(row("a", {"menu", "shop", "ship"}));
    // "ship" is the third key asked for and gets no button.
    ASSERT_EQ(side->buttons.size(), 2u) << "only the keys the panel knows";
    const ui::ButtonPtr menu = side->buttons.at("menu");
    EXPECT_FLOAT_EQ(menu->x, 80);
    // The two buttons sit 80 from either edge, so shop is at 1254.
    EXPECT_FLOAT_EQ(side->buttons.at("shop")->x, 1334 - 80);
    EXPECT_EQ(menu->getText(), "Menu");
    EXPECT_FLOAT_EQ(side->window->y, -100);
    driver->advanceMs(520);
    EXPECT_FLOAT_EQ(side->window->y, -5);

    // the same type keeps the row and takes the newest handler
    auto same = row("a", {"menu", "shop"});
    same.onpress = [this](const SidePanelButtonOption&) { pressed.push_back("newest"); };
    side->show(same);
    // The same button object is still there: a row of the same type is not rebuilt, only its
    // handler changes.
    EXPECT_EQ(side->buttons.at("menu"), menu);
    ASSERT_TRUE(driver->tap("sidemenu.menu"));
    EXPECT_EQ(pressed, std::vector<std::string>{"newest"});
    EXPECT_EQ(sounds, std::vector<std::string>{gameui::kClickSound});

    // another type slides the old row out and the new one in
    side->show(row("b", {"shop"}));
    // The old row must slide out first, so the type stays "a" until that slide ends; a second
    // slide then brings in the new row.
    EXPECT_EQ(side->buttonsType, "a");
    driver->advanceMs(520);
    EXPECT_EQ(side->buttonsType, "b");
    EXPECT_EQ(side->buttons.count("menu"), 0u);
    EXPECT_TRUE(menu->isRemoved());
    driver->advanceMs(520);
    EXPECT_FLOAT_EQ(side->window->y, -5);

    // the same type while its row slides out comes back once the row is gone
    side->hide();
    // 200 ms is in the middle of the slide. The request made now waits, and the 400 ms after it
    // carry the slide past its end.
    driver->advanceMs(200);
    side->show(row("b", {"shop"}));
    driver->advanceMs(400);
    EXPECT_TRUE(side->isShowed);
    ASSERT_NE(side->window, nullptr);
    EXPECT_EQ(side->buttonsType, "b");

    int done = 0;
    // The callback runs once the slide is over, when the window is gone and the type is empty
    // again.
    side->hide([&] { ++done; });
    driver->advanceMs(520);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(side->window, nullptr);
    EXPECT_EQ(side->buttonsType, "");
    side->hide([&] { ++done; });
    driver->advanceMs(520);
    EXPECT_EQ(done, 1) << "hiding what is not shown does not call done";
}

// Screens that hide the row (a dialogue, a battle, the tutorial) may come within one slide of a show.
TEST_F(PanelsTest, TheLastOfHideShowHideWithinOneSlideWins)
{
    side->show(row("a", {"menu", "shop"}));
    driver->advanceMs(520);
    side->hide();
    // The show falls 100 ms into the first hide and the last hide 100 ms later, so all three
    // requests meet in one slide.
    driver->advanceMs(100);
    side->show(row("a", {"menu", "shop"}));
    driver->advanceMs(100);
    side->hide();
    // Long enough for two full slides, 1040 ms, so a row that wrongly came back would be there to
    // see.
    driver->advanceMs(1200);
    EXPECT_FALSE(side->isShowed);
    EXPECT_EQ(side->window, nullptr);
    EXPECT_FALSE(driver->find("sidemenu.menu"));
    EXPECT_FALSE(driver->tap("sidemenu.shop"));
    EXPECT_TRUE(pressed.empty());

    // Another type asked for while a row shows, then a hide: the row goes and nothing comes back.
    side->show(row("a", {"menu", "shop"}));
    driver->advanceMs(520);
    side->show(row("b", {"shop"}));
    driver->advanceMs(100);
    // The row of type "b" is still waiting for "a" to leave; the hide cancels it too.
    side->hide();
    driver->advanceMs(1200);
    EXPECT_FALSE(side->isShowed);
    EXPECT_EQ(side->window, nullptr);
}

TEST_F(PanelsTest, ABadgeSentWhileHiddenShowsWithTheRowAndGoesWithThePress)
{
    side->notifyButtons({"shop"}, true);
    // No button exists yet, so no badge is drawn, but the request is remembered for the next row.
    EXPECT_TRUE(side->badges.empty());
    side->show(row("a", {"menu", "shop"}));
    driver->advanceMs(520);
    ASSERT_NE(driver->find("badge.shop"), nullptr);
    EXPECT_EQ(driver->find("badge.menu"), nullptr);

    // a rebuilt row brings it back
    side->hide();
    // After the slide the row is gone along with its drawn badge; only the remembered request can
    // bring the badge back.
    driver->advanceMs(520);
    side->show(row("a", {"menu", "shop"}));
    driver->advanceMs(520);
    ASSERT_NE(driver->find("badge.shop"), nullptr);

    ASSERT_TRUE(driver->tap("sidemenu.shop"));
    EXPECT_EQ(pressed, std::vector<std::string>{"GameViews.shop"});
    // The press clears the badge, but a later notice may set it again, as the next step does for
    // shop.
    EXPECT_EQ(driver->find("badge.shop"), nullptr);

    side->notifyButtons({"shop", "menu"}, true);
    EXPECT_NE(driver->find("badge.menu"), nullptr);
    side->notifyButtons({"menu"}, false);
    EXPECT_EQ(driver->find("badge.menu"), nullptr) << "a checked event removes the badge";
    EXPECT_NE(driver->find("badge.shop"), nullptr);
}

TEST_F(PanelsTest, AGameEventBadgesItsButtonsUntilThePlayerHasCheckedIt)
{
    side->show(row("a", {"menu", "shop"}));
    driver->advanceMs(520);
    auto present = GameEvent::newWithData(engine::Record{{"t", "mailPresent"}, {"finished", true}});
    side->notifyButtonWithEvent({"shop"}, present);
    EXPECT_NE(driver->find("badge.shop"), nullptr);
    // The change is made in the event's own data, so passing the same event again now removes the
    // badge.
    present->data()["checked"] = true;
    side->notifyButtonWithEvent({"shop"}, present);
    EXPECT_EQ(driver->find("badge.shop"), nullptr);
    // A null event is accepted and draws no badge.
    side->notifyButtonWithEvent({"shop"}, nullptr);
    EXPECT_EQ(driver->find("badge.shop"), nullptr);
    GLOBALS.videoMode = true;
    side->notifyButtonWithEvent({"menu"}, GameEvent::newWithData(engine::Record{{"t", "mailPresent"}}));
    // The flag is global, so it is switched back before the check.
    GLOBALS.videoMode = false;
    EXPECT_EQ(driver->find("badge.menu"), nullptr) << "no badges while a video is recorded";
}

namespace {

// The game model with a loaded ship and the kit's own resource panel.
class PanelModelTest : public fixture::ModelTest {
protected:
    void SetUp() override
    {
        fixture::ModelTest::SetUp();
        driver = std::make_unique<engine::testing::TestDriver>();
        gameui::createPanels();
        view = std::dynamic_pointer_cast<gameui::ResourcePanelView>(GLOBALS.panel);
    }
    // The view reference goes first and the driver last, so the driver is still there while the
    // base fixture takes the model down.
    void TearDown() override
    {
        view.reset();
        fixture::ModelTest::TearDown();
        driver.reset();
    }
    std::unique_ptr<engine::testing::TestDriver> driver;
    std::shared_ptr<gameui::ResourcePanelView> view;
};

} // namespace

TEST_F(PanelModelTest, IncMainResourcesRollsTheEnergyCounterToTheNewBalance)
{
    ASSERT_NE(view, nullptr);
    // The stock of 1000 becomes the counter's maximum, seen as "/1000" at the end.
    loadShipWithStock(Record{{"energy", 1000}});
    setMainResources(Record{{"energy", 200}});
    // Passing false sets the counter without rolling, which gives the test a settled start at 200.
    model().updateGamePanelValues(false);
    driver->frames(1);
    gameui::ResourceElement& energy = *view->element("energy");
    EXPECT_EQ(energy.value, 200);
    // The model adds 150 to 200, so the panel must roll to 350 without being told directly.
    model().incMainResources(
        IncMainResourcesParams{{Resource::newWithData(fixture::feature("energy"), Record{{"value", 150}})}, {}});
    driver->frames(1);
    EXPECT_GT(energy.value, 200);
    EXPECT_LT(energy.value, 350) << "it rolls";
    // With the frame already run this makes 121. A change of 100 took 57 frames and one of 1000
    // took 122, so 150 has time to arrive.
    driver->frames(120);
    EXPECT_EQ(energy.value, 350);
    EXPECT_EQ(energy.valueText->getText(), "350");
    EXPECT_EQ(energy.maxText->getText(), "/1000");
}
