// Closing the window from each screen a player can be on: the run ends the way the program ends it, and the
// process exits cleanly through its statics (the checked build turns a late destructor into a failed exit).
#include "support/BattleGame.hpp"
#include "support/Launch.hpp"

#include "BusinessLayer/GameObjects/GameSpaceBodyPlanet.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetCell.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "Utils/gameui/Overlays.hpp"

#include <cstdlib>
#include <ostream>

namespace {

using engine::Record;
using launch::LaunchTest;

const Record kHome = {{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}};

struct ClosedScreen {
    const char* name;
    // The road to the screen from a started game at home; false when it could not be taken.
    bool (*open)();
};

void PrintTo(const ClosedScreen& screen, std::ostream* out)
{
    *out << screen.name;
}

bool openSpaceMap()
{
    return engine::scenes::gotoScene("GameViews.SpaceScene");
}

bool openPlanet()
{
    return engine::scenes::gotoScene("GameViews.PlanetView");
}

// The home planet's battle, entered from the planet, so both stay loaded.
bool openBattle()
{
    if (!openPlanet()) {
        return false;
    }
    auto home = std::dynamic_pointer_cast<GameSpaceBodyPlanet>(GameModel::instance().getGalaxy()->planet);
    if (!home) {
        return false;
    }
    for (const auto& [key, cell] : std::get<std::map<std::string, GameObjectPtr>>(*home->cells())) {
        if (const Record* data = engine::findField(cell->customParams(), "battleData"); data && data->is_object()) {
            const auto position = dynamic_cast<GameSpaceBodyPlanetCell&>(*cell).position();
            engine::SceneOptions options;
            gameui::SceneParams params;
            params.objects["gameEvent"] = battletest::battleEvent(*data, {{"cellPosition", position}});
            options.data = params;
            return engine::scenes::gotoScene("GameViews.BattleView", options);
        }
    }
    return false;
}

// The manual over the menu, the alert over the planet, the video-mode intro mid-parade.
bool openManual()
{
    gameui::OverlayOptions options{.isModal = true};
    options.params.record = Record{{"bookType", "Manual"}};
    return gameui::showOverlay("GameViews.Apartments.BooksView", options) != nullptr;
}

bool openAlert()
{
    if (!openPlanet()) {
        return false;
    }
    gameui::OverlayOptions options{.isModal = true};
    options.params.record = Record{{"titleParams", {{"title", "?"}}}};
    return gameui::showOverlay("GameViews.AlertView", options) != nullptr;
}

bool openIntro()
{
    return engine::scenes::gotoScene("GameViews.VideoTempView");
}

class Shutdown : public LaunchTest, public ::testing::WithParamInterface<ClosedScreen> {
protected:
    // A started game at home, past its tutorial, on the screen of the case (exit code 3 when it cannot be opened).
    void openFromAStartedGame()
    {
        launch();
        GameModel& model = GameModel::instance();
        model.startGame({true});
        model.tutorial->finishTutorial();
        model.setSpaceLocation(kHome);
        model.updateGalaxy();
        if (!GetParam().open()) {
            std::exit(3);
        }
        driver.advanceMs(2000);
    }
};

TEST_P(Shutdown, ClosingTheWindowEndsTheRunCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            openFromAStartedGame();
            endApplication();
            clearDocuments();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A display that dies under the game: the window system's library calls exit() in the middle of a frame, so the run
// never reaches endApplication and the statics go in the order exit() takes them.
TEST_P(Shutdown, ADisplayDyingUnderTheGameEndsTheRunCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            openFromAStartedGame();
            clearDocuments();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(FromEachScreen, Shutdown,
                         ::testing::Values(ClosedScreen{"Menu", [] { return true; }},
                                           ClosedScreen{"SpaceMap", openSpaceMap}, ClosedScreen{"Planet", openPlanet},
                                           ClosedScreen{"Battle", openBattle}, ClosedScreen{"Manual", openManual},
                                           ClosedScreen{"Alert", openAlert}, ClosedScreen{"Intro", openIntro}),
                         [](const ::testing::TestParamInfo<ClosedScreen>& info) { return info.param.name; });

} // namespace
