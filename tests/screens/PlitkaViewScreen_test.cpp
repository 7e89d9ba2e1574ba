// The tile-flip game drawn over a backdrop: the conversion game with some faces turned and a result shown, the
// bombing game face down, and the crew's death screen.
#include "ScreenFixture.hpp"
#include "ScreenShapes.hpp"

#include "support/Backdrop.hpp"
#include "support/SpaceGame.hpp"

#include "GameViews/Apartments/DiedView.hpp"
#include "GameViews/PlitkaView.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/ResultPopups.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/random.hpp>
#include <engine/registry.hpp>
#include <engine/scene.hpp>

#include <functional>

namespace {

using namespace screentest;
using engine::Record;

class PlitkaViewScreen : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        engine::runtime::setFrameClock(nullptr);
        ASSERT_TRUE(spacegame::startGame());
        setScreenMetrics({});
        engine::modules::registerModule(PlitkaView::kPath, [] { return std::make_shared<PlitkaView>(); });
        engine::modules::registerModule(DiedView::kPath, [] { return std::make_shared<DiedView>(); });
        ASSERT_TRUE(testsupport::gotoBackdrop());
        run(2);
        backdrop = std::dynamic_pointer_cast<gameui::SceneScreen>(engine::scenes::currentScene());
        ASSERT_TRUE(backdrop);
    }
    void TearDown() override
    {
        GameModel::resetInstance();
        resetGlobals();
        ScreenTest::TearDown();
    }
    std::shared_ptr<PlitkaView> open(bool conversion)
    {
        gameui::ShowViewParams show{.view = PlitkaView::kPath, .isModal = true};
        if (conversion) {
            show.data.record["convertion"] = true;
        }
        backdrop->gameModelShowView(std::move(show));
        run(40);
        return engine::modules::load<PlitkaView>(PlitkaView::kPath);
    }
    // The tile's button as the player turns it.
    void turn(const std::shared_ptr<PlitkaView>& game, size_t k)
    {
        game->buttons()[k]->checked(true);
        game->turnTile(k);
    }
    // The screen centre of tile k (counting from 0).
    static std::pair<float, float> tileCentre(size_t k)
    {
        return {667 - 560 + PlitkaView::kTileSize * (static_cast<float>(k / 3) + 0.5f),
                375 + 18.75f - 245 + PlitkaView::kTileSize * (static_cast<float>(k % 3) + 0.5f)};
    }

    std::shared_ptr<gameui::SceneScreen> backdrop;
};

TEST_F(PlitkaViewScreen, TheBombingGameFaceDown)
{
    auto game = open(false);
    ASSERT_TRUE(game);
    draw("plitka_bombing_face_down");
    // Every tile shows the back: the dark bomb in its middle, the steel around it.
    for (size_t k = 0; k < 12; ++k) {
        const auto [x, y] = tileCentre(k);
        EXPECT_TRUE(near(pixel(x, y + 5), {0x1b, 0x1d, 0x22, 255}, 12)) << "tile " << k;
        EXPECT_GT(count({0x40, 0x45, 0x4e, 255}, int(x) - 85, int(y) - 85, int(x) - 55, int(y) + 85, 30), 500)
            << "tile " << k;
    }
}

// A turn without a bomb warns over the tiles, clear of the window's title, in en and ru, at 16:9 and 4:3.
TEST_F(PlitkaViewScreen, TheMissingBombWarningLeavesTheTitleClear)
{
    spacegame::attachRootGroup();
    gameui::listenForResultEvents();
    for (const char* code : {"en", "ru"}) {
        for (const ScreenShape& shape : kScreenShapes) {
            SCOPED_TRACE(std::string(code) + " " + shape.what);
            setScreenMetrics(shape.metrics);
            localesLanguage = code;
            loadLocales(code);
            spacegame::setResource("bombs", 0);
            auto game = open(false);
            ASSERT_TRUE(game && game->infoWindow);
            auto* window = dynamic_cast<gameui::Window*>(game->infoWindow.get());
            ASSERT_TRUE(window && window->caption);
            turn(game, 4);
            run(10);
            // the warning's text, found among everything on the stage
            const std::string warning = LOC("main.notEnoughtResource");
            std::function<const engine::DisplayObject*(const engine::Group&)> findText =
                [&](const engine::Group& group) -> const engine::DisplayObject* {
                for (const auto& child : group.children()) {
                    if (auto* text = dynamic_cast<const ui::TextObject*>(child.get());
                        text && text->getText() == warning) {
                        return text;
                    }
                    if (auto* inner = dynamic_cast<const engine::Group*>(child.get())) {
                        if (const engine::DisplayObject* found = findText(*inner)) {
                            return found;
                        }
                    }
                }
                return nullptr;
            };
            const engine::DisplayObject* text = findText(engine::displayRoot());
            ASSERT_TRUE(text);
            const engine::DisplayObject* toast = text;
            while (toast->parent() && !dynamic_cast<const gameui::Window*>(toast)) {
                toast = toast->parent();
            }
            const engine::Bounds shown = toast->contentBounds();
            const engine::Bounds title = window->caption->contentBounds();
            EXPECT_TRUE(shown.yMin >= title.yMax || shown.yMax <= title.yMin)
                << "the warning " << shown.yMin << ".." << shown.yMax << ", the title " << title.yMin << ".."
                << title.yMax;
            EXPECT_GE(shown.xMin, originX);
            EXPECT_LE(shown.xMax, screenW - originX);
            if (&shape == &kScreenShapes[0]) {
                draw(std::string("plitka_no_bomb_") + code);
            }
            game->closeView();
            // the warning's 3 seconds run out before the next game opens
            run(240);
        }
    }
    localesLanguage = "en";
    loadLocales("en");
    setScreenMetrics({});
}

TEST_F(PlitkaViewScreen, TheConversionGameWithFacesAndAResult)
{
    engine::seedRandom(3);
    auto game = open(true);
    ASSERT_TRUE(game);
    size_t energy = 12;
    for (size_t k = 0; k < game->tiles().size(); ++k) {
        if (game->tiles()[k].img == "k1") {
            energy = k;
        }
    }
    ASSERT_LT(energy, 12u);
    for (size_t k = 0; k < 12; ++k) {
        if (k != energy && k % 4 == 0) {
            turn(game, k);
        }
    }
    turn(game, energy);
    run(10);
    draw("plitka_conversion_result");
    // The back of a tile still down: the pale centre of its diamond.
    for (size_t k = 0; k < 12; ++k) {
        if (k % 4 != 0 && k != energy) {
            const auto [x, y] = tileCentre(k);
            EXPECT_TRUE(near(pixel(x, y), {0x7f, 0xc4, 0xdc, 255}, 12)) << "tile " << k;
            break;
        }
    }
    // The energy face in the grid and in the result area: a yellow bolt on green.
    const auto [ex, ey] = tileCentre(energy);
    EXPECT_GT(count({0xff, 0xd2, 0x3f, 255}, int(ex) - 40, int(ey) - 40, int(ex) + 40, int(ey) + 40, 40), 800);
    EXPECT_GT(count({0xff, 0xd2, 0x3f, 255}, 1037 - 40, 324 - 40, 1037 + 40, 324 + 40, 40), 800);
    // The gain under it in green.
    EXPECT_GT(count({177, 225, 95, 255}, 1037 - 60, 324 + 100, 1037 + 60, 324 + 150, 20), 30);
}

TEST_F(PlitkaViewScreen, TheDeathScreen)
{
    backdrop->gameModelShowView({.view = DiedView::kPath, .isModal = true});
    run(30);
    draw("died_view");
    EXPECT_TRUE(near(pixel(40, 40), {0, 0, 0, 255}, 3)) << "all black around the window";
    // The orange button under the text.
    EXPECT_GT(count({0xf0, 0x90, 0x30, 255}, 567, 480, 767, 560, 70), 500);
}

} // namespace
