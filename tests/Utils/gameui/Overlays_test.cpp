// Overlay screens over a scene on the headless engine: fresh modules at every opening, the scene's overlay
// stack, the modal barrier, results handed back, and the back key closing a screen as its cross does.
#include "../ui/KitFixture.hpp"

#include "GameModel/GameModel.hpp"
#include "Utils/OverlayStack.hpp"
#include "Utils/gameui/Overlays.hpp"

#include <engine/log.hpp>
#include <engine/registry.hpp>
#include <engine/scene.hpp>

namespace {

// The tests register factories for a test scene and its overlays under module paths, go to the
// scene, open overlays by path and close them by cross, by call or by back key. Screens append
// what happens to them to this shared log, so a test can compare the order of events across
// several screens. Opening sets the overlay's panels; closing through the cross gives the panels
// back to the parent, destroys the overlay and then hands over a result. SetUp empties the log,
// while TearDown clears the modules and the game model.
std::vector<std::string> steps;

// The scene logs when it gets its panels back and keeps the results handed to it, which are the
// two traces a closing overlay leaves on its parent.
class TestScene : public gameui::SceneScreen {
public:
    std::vector<gameui::ViewResult> results;
    void configurePanels() override { steps.push_back("scene.configurePanels"); }
    void onViewResult(const gameui::ViewResult& result) override { results.push_back(result); }
};

// An overlay as the game's screens build one: a window (no full-screen fade unless asked) whose cross closes
// the screen with the contract's steps.
class TestOverlay : public gameui::OverlayView {
public:
    std::string path;
    // A marker for telling a new object from a reused one: a test sets it to 7 and expects 0 after
    // reopening.
    int kept = 0;
    bool fullFade = false;
    gameui::SceneParams params;
    std::vector<gameui::ViewResult> results;

    void create(const gameui::OverlayOptions& options) override
    {
        // Kept because closeScreen needs the parent and the callback long after create has
        // returned.
        params = options.params;
        path = packageName;
        // The fade is made before the window so that it lies under it.
        if (fullFade) {
            gameui::createFade({.group = view.get(), .color = pColor.fade})->show();
        }
        window = gameui::createDefaultWindow(
            {.width = 400, .height = 300, .x = 667, .y = 375, .group = view.get(), .onclose = [this] {
                 closeScreen();
             }});
        // The path in the name lets the driver tap the cross of one particular overlay while
        // others are open.
        window->closeBtn->name = path + ".close";
    }
    void oncreate(const gameui::OverlayOptions&) override { configurePanels(); }
    void configurePanels() override
    {
        steps.push_back(path + ".configurePanels");
        configurePanelsAs(path);
    }
    void ondestroy(const Record&) override { steps.push_back(path + ".ondestroy"); }
    void onViewResult(const gameui::ViewResult& result) override { results.push_back(result); }

    // The order is what the tests compare: the parent sets its panels, the window closes, close()
    // leads to ondestroy, and the result goes out last.
    void closeScreen()
    {
        // The parent is held weakly; if it is gone, this step is skipped and the overlay still
        // closes.
        if (const auto parent = params.parentView.lock()) {
            parent->configurePanels();
        }
        window->closeWindow();
        close();
        // The callback may be empty, as it is in the parameters open() fills in; the factory test
        // gets one through gameModelShowView.
        if (params.nextViewCallBack) {
            params.nextViewCallBack({.fromView = path});
        }
    }
};

const char* const kScene = "GameViews.TestScene";

class OverlayTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // The log outlives each test, so it is emptied before a screen can write to it.
        steps.clear();
        // Factories are registered, not instances, so a path that was unloaded yields a new object
        // the next time.
        engine::modules::registerModule(kScene, [] { return std::make_shared<TestScene>(); });
        for (const char* path : {"GameViews.CitadelView", "GameViews.FactoryView", "GameViews.AlertView"}) {
            engine::modules::registerModule(path, [] { return gameui::newScene<TestOverlay>(); });
        }
        ASSERT_TRUE(engine::scenes::gotoScene(kScene));
        // The scene change needs frames to run before the current scene can be read.
        driver->frames(2);
        scene = std::dynamic_pointer_cast<TestScene>(engine::scenes::currentScene());
        ASSERT_NE(scene, nullptr);
        // The floor spans the whole 1334 by 750 screen and is made before the overlays, so its
        // count tells which taps got past them.
        floor = engine::newRect(scene->view.get(), 667, 375, 1334, 750);
        floor->onTouch = [this](const engine::TouchEvent& e) {
            floorTaps += e.phase == engine::TouchPhase::ended;
            return true;
        };
    }
    void TearDown() override
    {
        // The fixture's own references go before the modules and the engine are taken down, so
        // they do not keep display objects alive beyond that.
        scene.reset();
        floor.reset();
        engine::modules::unregisterAll();
        GameModel::resetInstance();
        KitTest::TearDown();
    }

    // Opens an overlay with the scene as its parent. The result is null when showOverlay gives
    // none, and for a path already open it is the existing overlay.
    std::shared_ptr<TestOverlay> open(const std::string& path, bool modal = true)
    {
        gameui::SceneParams params;
        params.parentView = scene;
        return std::dynamic_pointer_cast<TestOverlay>(gameui::showOverlay(path, {modal, params}));
    }

    std::shared_ptr<TestScene> scene;
    std::shared_ptr<engine::Rect> floor;
    int floorTaps = 0;
};

} // namespace

TEST_F(OverlayTest, ReopeningBuildsAFreshScreen)
{
    auto first = open("GameViews.CitadelView");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->packageName, "GameViews.CitadelView");
    EXPECT_EQ(first->parent(), scene->view.get()) << "drawn inside the scene's own group";
    EXPECT_EQ(overlayStackOf(scene).top(), first);
    first->kept = 7;
    // With the test's own pointer reset further down, this one can expire only if the stack, the
    // module registry and the scene have all let go.
    std::weak_ptr<TestOverlay> gone = first;
    ASSERT_TRUE(driver->tap("GameViews.CitadelView.close"));
    EXPECT_FALSE(engine::modules::isLoaded("GameViews.CitadelView"));
    EXPECT_TRUE(first->isRemoved());
    EXPECT_TRUE(overlayStackOf(scene).empty());
    first.reset();
    EXPECT_TRUE(gone.expired()) << "nothing keeps a closed screen alive";

    auto second = open("GameViews.CitadelView");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->kept, 0);
    // The first opening gives step one, the cross gives the scene's panels and then ondestroy, and
    // the second opening gives the last step.
    EXPECT_EQ(steps,
              (std::vector<std::string>{"GameViews.CitadelView.configurePanels", "scene.configurePanels",
                                        "GameViews.CitadelView.ondestroy", "GameViews.CitadelView.configurePanels"}));
}

TEST_F(OverlayTest, ClosingAnOverlayBelowTheTopLeavesTheTop)
{
    auto lower = open("GameViews.CitadelView");
    auto upper = open("GameViews.AlertView");
    // This calls close() directly and not closeScreen, so the parent's panels are not set and
    // ondestroy is the last step.
    lower->close();
    EXPECT_TRUE(lower->isRemoved());
    EXPECT_EQ(steps.back(), "GameViews.CitadelView.ondestroy");
    EXPECT_EQ(overlayStackOf(scene).top(), upper);
    EXPECT_FALSE(engine::modules::isLoaded("GameViews.CitadelView"));
    // A second close does nothing, as the count of one ondestroy step shows.
    lower->close();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "GameViews.CitadelView.ondestroy"), 1) << "closing twice";
    EXPECT_TRUE(engine::modules::isLoaded("GameViews.AlertView"));
}

TEST_F(OverlayTest, FactoryOpenedFromTheCitadelLiesAboveItAndHandsItsResultBack)
{
    auto citadel = open("GameViews.CitadelView");
    gameui::ShowViewParams next;
    next.view = "GameViews.FactoryView";
    next.isModal = true;
    // Opened through the citadel, the factory gets the citadel as its parent, yet both lie on the
    // scene's one stack.
    citadel->gameModelShowView(next);
    // The module is loaded already, so this returns the open overlay, as the check against the top
    // of the stack confirms.
    auto factory = std::dynamic_pointer_cast<TestOverlay>(engine::modules::load("GameViews.FactoryView"));
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(overlayStackOf(scene).top(), factory);
    EXPECT_EQ(overlayStackOf(scene).previousOf(factory), citadel);
    EXPECT_EQ(factory->params.parentView.lock(), citadel);

    ASSERT_TRUE(driver->tap("GameViews.FactoryView.close"));
    EXPECT_EQ(overlayStackOf(scene).top(), citadel);
    EXPECT_TRUE(citadel->isOpen());
    ASSERT_EQ(citadel->results.size(), 1u);
    EXPECT_EQ(citadel->results[0].fromView, "GameViews.FactoryView");
    // The result arrives after ondestroy but writes no step, so ondestroy stays last in the log.
    EXPECT_EQ(steps.back(), "GameViews.FactoryView.ondestroy");
    EXPECT_NE(std::find(steps.begin(), steps.end(), "GameViews.CitadelView.configurePanels"), steps.end());
}

TEST_F(OverlayTest, TheModalBarrierCoversWhatTheOverlayDraws)
{
    open("GameViews.CitadelView");
    driver->tapAt(667, 375);
    EXPECT_EQ(floorTaps, 0) << "a tap on the window stays in the overlay";
    // Even a modal overlay blocks only where it draws, and this point is well away from the 400 by
    // 300 window.
    driver->tapAt(100, 100);
    EXPECT_EQ(floorTaps, 1) << "where the overlay draws nothing the scene hears the tap";

    open("GameViews.AlertView", false);
    driver->tapAt(667, 375);
    EXPECT_EQ(floorTaps, 1) << "the window itself swallows taps";

    // a screen that draws a full-screen fade first blocks the whole screen
    engine::modules::registerModule("GameViews.FactoryView", [] {
        auto overlay = gameui::newScene<TestOverlay>();
        // The flag is set inside the factory because create reads it while the overlay is being
        // opened.
        overlay->fullFade = true;
        return overlay;
    });
    open("GameViews.FactoryView");
    // The same point let the tap through before; now the fade takes it and the count stays at 1.
    driver->tapAt(100, 100);
    EXPECT_EQ(floorTaps, 1);
}

TEST_F(OverlayTest, TheBackKeyClosesAScreenAsItsCrossDoes)
{
    auto crossed = open("GameViews.CitadelView");
    ASSERT_TRUE(driver->tap("GameViews.CitadelView.close"));
    // The steps and sounds of the cross are copied as the yardstick, then both logs are emptied
    // for the back key.
    const std::vector<std::string> byCross = steps;
    const std::vector<std::string> crossSounds = sounds;

    steps.clear();
    sounds.clear();
    auto backed = open("GameViews.CitadelView");
    // what the back key does with the screen on display
    const auto current = GameModel::instance().currentActiveViewData.scene.lock();
    ASSERT_EQ(current, backed);
    ASSERT_TRUE(current->hasOpenWindow());
    EXPECT_EQ(current->windowManualOnPressClose(), std::optional<bool>(true));
    EXPECT_EQ(steps, byCross);
    EXPECT_EQ(sounds, crossSounds);
    // Just the close sound is heard, with no button click beside it.
    EXPECT_EQ(sounds, std::vector<std::string>{gameui::kCloseSound});
    EXPECT_FALSE(backed->isOpen());
    EXPECT_FALSE(engine::modules::isLoaded("GameViews.CitadelView"));
}

TEST_F(OverlayTest, UnknownAndAlreadyOpenPaths)
{
    engine::LogCapture log;
    // Comparing the number of children shows that a failed opening leaves nothing half built in
    // the scene.
    const size_t children = scene->view->numChildren();
    EXPECT_EQ(gameui::showOverlay("GameViews.NoSuchView", {true, {}}), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(scene->view->numChildren(), children);

    auto opened = open("GameViews.CitadelView");
    // Clearing after the first opening leaves only the line logged for the repeated one.
    log.clear();
    EXPECT_EQ(open("GameViews.CitadelView"), opened);
    EXPECT_EQ(log.lines().size(), 1u);
    // Asking for an open path returns the same overlay without setting its panels a second time.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "GameViews.CitadelView.configurePanels"), 1);
}

TEST_F(OverlayTest, NavigationChangesTheSceneWithTheResultHandlerAndParent)
{
    std::optional<gameui::SceneParams> received;
    engine::modules::registerModule("GameViews.OtherScene", [&] {
        auto other = std::make_shared<TestScene>();
        other->onShow = [&](const engine::SceneEvent& e) {
            if (e.phase == "did") {
                // The parameters travel as std::any; the pointer form of the cast gives null for
                // another type instead of throwing.
                if (const auto* params = std::any_cast<gameui::SceneParams>(&e.data)) {
                    received = *params;
                }
            }
        };
        return other;
    });
    gameui::ShowViewParams next;
    next.view = "GameViews.OtherScene";
    next.time = 0;
    scene->gameModelShowView(next);
    driver->frames(3);
    EXPECT_EQ(engine::scenes::currentSceneName(), "GameViews.OtherScene");
    ASSERT_TRUE(received);
    EXPECT_EQ(received->parentView.lock(), scene);
    ASSERT_TRUE(received->nextViewCallBack);
    // The callback is called by hand and reaches the first scene, which the fixture still holds
    // although it is no longer the current one.
    received->nextViewCallBack({.fromView = "GameViews.OtherScene"});
    ASSERT_EQ(scene->results.size(), 1u);
}
