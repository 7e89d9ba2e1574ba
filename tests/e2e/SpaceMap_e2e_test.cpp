// The space map played through the screen on the headless backend with the shipped data: a saved game in the
// home system taps a planet and flies there, jumps through the black hole into a generated system and back
// (paying for the way out, refused when short), and lands on the home planet, whose scene comes later.
#include "support/SpaceGame.hpp"

#include "Utils/FileUtils.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/Panels.hpp"
#include "Utils/gameui/ResultPopups.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/prefs.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using engine::Record;

class SpaceMapPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(spacegame::startGame(Record{{"planetSystemId", "1"}, {"planetId", "2"}}));
        // The game as it was saved, read back as the start of a game reads it.
        GameModel& game = GameModel::instance();
        game.saveShip();
        game.saveGalaxy();
        game.events->saveEvents();
        ASSERT_TRUE(std::filesystem::exists(engine::documentsDir() / "Events"));
        spacegame::showPanels();
        ASSERT_TRUE(engine::scenes::gotoScene(SpaceScene::kPath));
        driver.frames(5);
    }
    void TearDown() override
    {
        engine::prefs::remove("app", "rated");
        gameui::resetResultQueues();
        GameModel::resetInstance();
        resetGlobals();
    }
    static std::shared_ptr<SpaceScene> scene()
    {
        return std::dynamic_pointer_cast<SpaceScene>(engine::scenes::getScene(SpaceScene::kPath));
    }
    static Record location() { return GameModel::instance().spaceLocation(); }
    static bool flying() { return static_cast<bool>(GameModel::instance().events->dataForView("SpaceScene").flyEvent); }
    // The saved location and events, as the next start of the game reads them.
    static Record savedEvents() { return loadObject(LoadObjectParams("Events")).value_or(Record::object()); }
    // Whether the open bar shows exactly this text.
    static bool barShows(const std::string& text)
    {
        std::function<bool(const engine::DisplayObject&)> walk = [&](const engine::DisplayObject& object) {
            if (const auto* shown = dynamic_cast<const engine::Text*>(&object); shown && shown->text() == text) {
                return object.isVisible;
            }
            if (const auto* group = dynamic_cast<const engine::Group*>(&object)) {
                for (const auto& child : group->children()) {
                    if (child->isVisible && walk(*child)) {
                        return true;
                    }
                }
            }
            return false;
        };
        return scene()->infoWindow && walk(*scene()->infoWindow);
    }
    bool tapPlanet(const std::string& id)
    {
        const bool tapped = driver.tap("planetTap_" + id);
        driver.frames(30);
        return tapped;
    }
    std::string blackHole() const
    {
        for (const PlanetBodyViewPtr& planetView : scene()->map()->spaceBodyViews) {
            if (engine::getString(planetView->spaceBody->viewParams(), "view") == "28") {
                return planetView->spaceBodyID;
            }
        }
        return "";
    }

    engine::testing::TestDriver driver;
};

TEST_F(SpaceMapPlay, TapAPlanetSeeItsBarAndFlyThereInFourSeconds)
{
    ASSERT_TRUE(scene() && scene()->map());
    EXPECT_TRUE(driver.isShown("Home"));
    ASSERT_TRUE(tapPlanet("3"));
    EXPECT_TRUE(driver.isShown(ui::upper(LOC("ship.toLand"))));
    ASSERT_TRUE(driver.tap("tripButton"));
    EXPECT_TRUE(flying());
    const auto listed = engine::getArray(savedEvents(), "events");
    ASSERT_EQ(listed.size(), 1u) << "the flight is saved as it starts";
    EXPECT_EQ(listed[0]["t"], "fly");
    // The clock counts whole seconds: the end comes with its tick between 3 and 4 s after the start.
    driver.advanceMs(2500);
    EXPECT_EQ(location()["planetId"], "2") << "still on the way";
    driver.advanceMs(1600);
    // Planet 3 has holes: the arrival lands on its first one.
    EXPECT_EQ(location(), Record({{"planetSystemId", "1"}, {"planetId", "3"}, {"holeIds", true}, {"holeId", "1"}}));
    EXPECT_FALSE(flying());
    const Record saved = savedEvents();
    EXPECT_FALSE(saved.contains("events")) << saved.dump();
    EXPECT_EQ(saved["storage"]["space"], location());
}

TEST_F(SpaceMapPlay, ThroughTheBlackHoleAndBack)
{
    engine::prefs::setString("app", "rated", "yes");
    const std::string hole = blackHole();
    ASSERT_FALSE(hole.empty());

    // Too little food: the pop-up, and nothing changes.
    spacegame::setResource("food", 60);
    ASSERT_TRUE(tapPlanet(hole));
    EXPECT_TRUE(barShows("-100"));
    EXPECT_TRUE(barShows("-50"));
    ASSERT_TRUE(driver.tap("tripButton"));
    driver.frames(20);
    EXPECT_TRUE(driver.isShown(LOC("main.notEnoughtResource")));
    EXPECT_FALSE(flying());
    EXPECT_EQ(location(), Record({{"planetSystemId", "1"}, {"planetId", "2"}}));
    EXPECT_EQ(spacegame::resource("food"), 60);
    EXPECT_FALSE(std::filesystem::exists(engine::documentsDir() / "GamePlanetSystem_0"));
    driver.advanceMs(3500);

    // Enough: paid, and nowhere until the jump ends 3 s later in the generated system.
    spacegame::setResource("food", 500);
    const double energy = spacegame::resource("energy");
    if (!scene()->infoWindow) {
        ASSERT_TRUE(tapPlanet(hole));
    }
    ASSERT_TRUE(driver.tap("tripButton"));
    EXPECT_EQ(location(), Record::object());
    EXPECT_EQ(spacegame::resource("food"), 400);
    EXPECT_EQ(spacegame::resource("energy"), energy - 50);
    driver.advanceMs(3100);
    EXPECT_EQ(location(), Record({{"planetSystemId", "0"}}));
    EXPECT_TRUE(std::filesystem::exists(engine::documentsDir() / "GamePlanetSystem_0"));
    driver.frames(10);
    ASSERT_TRUE(scene()->map());
    const std::string way = blackHole();
    ASSERT_FALSE(way.empty());
    ASSERT_TRUE(tapPlanet(way));
    EXPECT_TRUE(driver.isShown(ui::upper(LOC("ship.toHome"))));
    EXPECT_FALSE(barShows("-100")) << "the way home has no price";
    EXPECT_FALSE(barShows("-50"));

    // Home again for free.
    const double food = spacegame::resource("food");
    ASSERT_TRUE(driver.tap("tripButton"));
    driver.advanceMs(3100);
    driver.frames(10);
    EXPECT_EQ(location(), Record({{"planetSystemId", "1"}}));
    EXPECT_EQ(spacegame::resource("food"), food);
    EXPECT_TRUE(driver.isShown("Home"));
}

TEST_F(SpaceMapPlay, LandingOnTheHomePlanetLeadsDownToThePlanetScene)
{
    const auto cursor = GameModel::instance().getGalaxy();
    const auto* holes = std::get_if<std::map<std::string, GameObjectPtr>>(cursor->planet->holes());
    ASSERT_TRUE(holes && holes->count("1"));
    engine::LogCapture log;
    scene()->model()->doLandToHole(holes->at("1"));
    driver.frames(20);
    EXPECT_EQ(engine::scenes::currentSceneName(), ShuttleLandingView::kPath);
    EXPECT_EQ(location(), Record({{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}}));
    EXPECT_FALSE(engine::modules::isLoaded(SpaceScene::kPath)) << "the map removed itself";
    // The small ship lands after 1.5 s and its gear's time.
    driver.advanceMs(8000);
    // The planet scene is not built yet: the landing ends in the engine's unknown-scene error.
    bool unknown = false;
    for (const std::string& line : log.lines()) {
        unknown = unknown || line.find("no scene is registered under 'GameViews.PlanetView'") != std::string::npos;
    }
    EXPECT_TRUE(unknown) << testing::PrintToString(log.lines());
    EXPECT_TRUE(std::filesystem::exists(engine::documentsDir() / "GamePlanetSystem_1"));
}

} // namespace
