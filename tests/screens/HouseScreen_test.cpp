// The house window drawn over the planet with the shipped data: a birth with three implants, a revival, a crew
// member's features and missions, the house upgrade and a full army.
#include "PlanetScreenFixture.hpp"

#include "BusinessLayer/GameObjects/GameUnitSpacesuit.hpp"
#include "GameViews/ConverterView.hpp"
#include "GameViews/ConverterView/ConverterPanel.hpp"

#include <cstdlib>

namespace {

using namespace screentest;

// Draws the house window over a bare home planet and walks through its pages: birth, revival, a
// crew member, the upgrade and a full army. A test first fills the ship's stock with crew and
// implants tied to the house built in SetUp, then opens the window, taps entries and implant tiles
// by their numbered names, and lets time run after each tap before reading the result. Checks
// combine the state of the window's model and panel with the brightness or hue of single pixels,
// which are read after draw().
class HouseScreen : public PlanetScreenTest {
protected:
    void SetUp() override
    {
        PlanetScreenTest::SetUp();
        ASSERT_TRUE(planetgame::loadBareHome(42));
        engine::modules::registerModule(ConverterView::kPath, [] { return std::make_shared<ConverterView>(); });
        // The citadel stands beside the house in each test. The citadel window's test shows this
        // building with a capacity of 5, the number of crew members the full army test below
        // creates.
        planetgame::addBuilding("citadel_1", "1,1");
        house = planetgame::addBuilding("house_1", "2,3");
        ASSERT_TRUE(house);
        planetgame::showPanels();
        enter();
    }
    GameModuleStock& stock() { return *planetgame::ship()->stock(); }
    // A crew member of the house, living or (life 0) among the trophies.
    std::shared_ptr<GameUnitSpacesuit> crew(const std::string& name, bool dead = false)
    {
        auto built = GameModel::instance().objects->gameUnits({Record::array({Record{{"id", "1"}}}), "spacesuits"});
        auto unit = std::dynamic_pointer_cast<GameUnitSpacesuit>(built.front());
        // The planet and house ids tie the unit to the house under test. They are read from the
        // house, so SetUp must have built it before this helper runs.
        unit->customParams()["planetId"] = engine::getString(house->customParams(), "planetId");
        unit->customParams()["houseUniqId"] = house->uniqId();
        unit->customParams()["name"] = name;
        if (dead) {
            // A dead member differs in two ways: its life is set to 0, and it is stored among the
            // trophies instead of the spacesuits.
            unit->setCurrentValueForOption(Record(0), ResourceTypes::type("features", "life"));
            stock().listNamed("trophies")->push_back(unit);
        } else {
            stock().listNamed("spacesuits")->push_back(unit);
        }
        return unit;
    }
    // Adds count separate units of type 1, each an entry of its own in the stock, rather than one
    // unit with an amount.
    void parts(const std::string& id, int count)
    {
        for (int i = 0; i < count; ++i) {
            auto built = GameModel::instance().objects->gameUnits(
                {Record::array({Record{{"id", id}, {"typeId", "1"}}}), "components"});
            stock().listNamed("components")->push_back(built.front());
        }
    }
    std::shared_ptr<ConverterView> open()
    {
        gameui::SceneParams params;
        params.objects["unit"] = GameObjectPtr(house);
        params.parentView = scene->screenSelf();
        auto shown =
            std::dynamic_pointer_cast<ConverterView>(gameui::showOverlay(ConverterView::kPath, {true, params}));
        run(40);
        return shown;
    }
    // A name that is not found gives default bounds, so the caller's pixel check runs on those;
    // tests that need a clear failure first assert the object itself.
    engine::Bounds bounds(const char* name)
    {
        auto* object = driver.find(name);
        return object ? object->contentBounds() : engine::Bounds{};
    }
    // The sum of red, green and blue runs from 0 for black to 765 for white; opacity is left out.
    static int brightness(const Rgba& colour) { return colour[0] + colour[1] + colour[2]; }

    std::shared_ptr<GameBuilding> house;
};

TEST_F(HouseScreen, ABirthWithThreeImplantsLightsTheEmbryosEntry)
{
    parts("2", 2);
    parts("4", 1);
    auto window = open();
    ASSERT_TRUE(window);
    ASSERT_FALSE(window->crewEntries().empty());
    ASSERT_TRUE(driver.tap("houseEntry_1")) << "the embryo the house bred";
    run(30);
    // The first tile holds the two implants of id 2 and the second the single one of id 4, so
    // tapping tile 1 twice and tile 2 once uses up the stock and fills three slots. The run
    // between taps lets one implant settle before the next tap.
    for (const char* tile : {"houseImplantTap_1", "houseImplantTap_1", "houseImplantTap_2"}) {
        ASSERT_TRUE(driver.tap(tile));
        run(25);
    }
    EXPECT_EQ(window->model()->filledSlots(), 3);
    draw("house_birth");
    // the lit entry is brighter than the unlit one below it
    const engine::Bounds lit = bounds("houseEntryLight_1");
    const engine::Bounds other = bounds("houseEntry_2");
    // Both entries are sampled at the same offset from their top left corner, so the same part of
    // each is compared. The margin of 30 out of 765 keeps a slight difference in shade from
    // passing as lit.
    EXPECT_GT(brightness(pixel(lit.xMin + 12, lit.yMin + 60)),
              brightness(pixel(other.xMin + 12, other.yMin + 60)) + 30);
    EXPECT_TRUE(driver.find("houseSlotImplant_3"));
    // the birth button's face is drawn where it stands
    const engine::Bounds action = bounds("houseAction");
    EXPECT_GT(brightness(pixel(action.xMax - 20, (action.yMin + action.yMax) / 2 - 30)), 350);
}

TEST_F(HouseScreen, TheWindowOpensOnTheDeadCrewMembersRevival)
{
    crew("e3");
    crew("e4", true);
    parts("9", 2);
    auto window = open();
    ASSERT_TRUE(window);
    // No entry has been tapped yet: the window has to pick the dead member by itself, although a
    // living one was added before it.
    ASSERT_TRUE(window->panel()->deadSps());
    ASSERT_TRUE(driver.tap("houseImplantTap_1"));
    run(25);
    draw("house_revival");
    EXPECT_TRUE(driver.find("houseSlotImplant_1"));
    // One of the two implants in stock has been placed, and that already makes the button fully
    // opaque, unlike a birth, which these tests feed with three.
    EXPECT_FALSE(window->panel()->actionButton()->alpha < 1) << "one implant lets the revival go";
}

TEST_F(HouseScreen, ACrewMembersFeaturesAndMissions)
{
    auto member = crew("e5");
    // a count short of the first threshold: no level reached yet
    member->missions().begin()->second->resource.setValue(Record(1));
    open();
    // The embryo takes entry 1, so the only crew member is entry 2.
    ASSERT_TRUE(driver.tap("houseEntry_2"));
    run(30);
    draw("house_crew");
    ASSERT_TRUE(driver.find("houseFeatureValue_1"));
    EXPECT_TRUE(anyNear(bounds("houseRank"), rgba(pColor.green)));
    // the first mission's dim star next to nothing lit; its bar's filled part is green
    auto* dim = driver.find("houseStar_1_2");
    ASSERT_TRUE(dim);
    EXPECT_FLOAT_EQ(dim->alpha, 0.25f);
    const engine::Bounds star = dim->contentBounds();
    const Rgba dimmed = pixel((star.xMin + star.xMax) / 2, (star.yMin + star.yMax) / 2);
    // At a quarter of its opacity even a white star adds only about 191 of 765, the rest coming
    // from the background. A sum under 300 therefore shows that the star is dimmed over a dark
    // panel.
    EXPECT_LT(brightness(dimmed), 300) << "a star at a quarter of its opacity";
    // A count of 1 may give the bar no filled part at all, so both cases are accepted: a fill must
    // be green, and without one the empty bar must show its dark green, with a wider tolerance of
    // 60.
    if (driver.find("houseMissionFill_1")) {
        EXPECT_TRUE(anyNear(bounds("houseMissionFill_1"), rgba(pColor.green), 20));
    } else {
        EXPECT_TRUE(anyNear(bounds("houseMissionBar_1"), rgba(pColor.darkgreen), 60));
    }
}

TEST_F(HouseScreen, TheUpgradePage)
{
    auto window = open();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->crewEntries().back().item.houseimprove);
    // The upgrade entry is the last one. Names count from 1, so the list's size is the number of
    // its last entry: with 3 entries, back() is index 2 and its name ends in 3.
    ASSERT_TRUE(driver.tap("houseEntry_" + std::to_string(window->crewEntries().size())));
    run(30);
    draw("house_upgrade");
    EXPECT_TRUE(window->upgradePageShown());
    EXPECT_TRUE(anyNear(bounds("houseUpgradeButton"), rgba(pColor.main)));
    EXPECT_TRUE(driver.find("houseUpgradeTitle"));
}

TEST_F(HouseScreen, AFullArmyShowsTheYellowMessage)
{
    // Five living members, named e10 to e14, fill the army before the window opens. The embryo is
    // still entry 1 and can be selected, but its panel shows the message in place of the button.
    for (int i = 0; i < 5; ++i) {
        crew("e" + std::to_string(10 + i));
    }
    auto window = open();
    ASSERT_TRUE(window);
    ASSERT_TRUE(driver.tap("houseEntry_1"));
    run(30);
    draw("house_army_full");
    ASSERT_TRUE(window->panel()->armyFull());
    // the palette's yellow is half transparent: a yellow hue over the dark panel
    const engine::Bounds message = bounds("houseArmyFull");
    bool yellow = false;
    // The blend with the panel has no fixed colour, so the scan looks for a hue: red and green
    // close together and well above blue. For example (150, 140, 40) passes, as 150 - 140 = 10 and
    // 150 - 40 = 110, while white fails on its blue. A single row 12 points above the middle is
    // read in steps of 2, because a point may fall between letters, and the first hit ends the
    // scan.
    for (float x = message.xMin; x < message.xMax && !yellow; x += 2) {
        const Rgba shown = pixel(x, (message.yMin + message.yMax) / 2 - 12);
        yellow = shown[0] > 100 && std::abs(shown[0] - shown[1]) < 20 && shown[0] > shown[2] + 80;
    }
    EXPECT_TRUE(yellow);
    // The button object still exists here and is only hidden, so its visibility is checked rather
    // than its absence.
    EXPECT_FALSE(window->panel()->actionButton()->isVisible);
}

TEST_F(HouseScreen, TheBirthsTutorialStepLeavesTheBirthButtonInItsHole)
{
    GameModel::instance().tutorial->startGame();
    // The step is chosen after the tutorial has started and before the window opens, so the window
    // already finds it current when the implants are placed.
    GameModel::instance().tutorial->currentId = "c_9";
    parts("2", 2);
    auto window = open();
    ASSERT_TRUE(window);
    ASSERT_TRUE(driver.tap("houseEntry_1"));
    run(30);
    for (const char* tile : {"houseImplantTap_1", "houseImplantTap_1", "houseImplantTap_2"}) {
        ASSERT_TRUE(driver.tap(tile));
        run(25);
    }
    ASSERT_TRUE(window->tutorialMask) << "three implants show the birth's step";
    // The mask exists once the third implant is in; the extra time lets its dark layer come up
    // before the brightness is measured.
    run(60);
    draw("house_tutorial_birth");
    // the birth button shines through its hole; the slots beside it lie under the dark layer
    const engine::Bounds action = bounds("houseAction");
    const engine::Bounds slot = bounds("houseSlot_2");
    // This is the point and limit used in the birth test without a tutorial, so the button must be
    // as visible through the hole as it is uncovered. The slot, sampled 4 points inside its left
    // edge, must stay under 120 beneath the layer.
    EXPECT_GT(brightness(pixel(action.xMax - 20, (action.yMin + action.yMax) / 2 - 30)), 350);
    EXPECT_LT(brightness(pixel(slot.xMin + 4, (slot.yMin + slot.yMax) / 2)), 120);
}

} // namespace
