// The scene manager and the module registry: event order, fades on the virtual clock, removal and the cache.
#include <engine/log.hpp>
#include <engine/registry.hpp>
#include <engine/runtime.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>
#include <engine/transition.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace engine;
using engine::testing::TestDriver;

namespace {

// The registry is shared by the whole process, so each test starts and ends with it empty. The
// factories made by `define` capture the fixture, and `TearDown` drops them while its members
// still exist.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { modules::unregisterAll(); }
    void TearDown() override { modules::unregisterAll(); }

    // Registers a scene that logs "<short name> <event> <phase>" and counts its instances.
    void define(const std::string& path, const std::string& tag)
    {
        modules::registerModule(path, [this, tag] {
            // This counts runs of the factory, not visits: going back to a cached scene leaves the
            // number as it was.
            ++made[tag];
            auto s = std::make_shared<Scene>();
            // The tag is captured by value because the handler runs long after `define` has
            // returned. One handler serves all four hooks and tells them apart by the event's
            // name.
            auto note = [this, tag](const SceneEvent& e) {
                log.push_back(tag + " " + e.name + (e.phase.empty() ? "" : " " + e.phase));
                // Each event overwrites both values, so a test sees what the latest event carried.
                lastParams = e.params;
                lastData = e.data;
            };
            s->onCreate = note;
            s->onShow = note;
            s->onHide = note;
            s->onDestroy = note;
            return s;
        });
    }
    TestDriver d;
    std::vector<std::string> log;
    std::map<std::string, int> made;
    Record lastParams;
    std::any lastData;
};

} // namespace

TEST_F(SceneTest, EventsComeInOrderAndTheFadeRunsOnTheFrameClock)
{
    define("GameViews.menu", "menu");
    define("GameViews.SpaceScene", "space");
    ASSERT_TRUE(scenes::gotoScene("GameViews.menu"));
    // With no effect set, the whole change is done inside `gotoScene`; no frame has to run before
    // "did".
    EXPECT_EQ(log, (std::vector<std::string>{"menu create", "menu show will", "menu show did"}));
    EXPECT_EQ(scenes::currentSceneName(), "GameViews.menu");

    log.clear();
    SceneOptions fade;
    fade.effect = "fade";
    fade.time = 400;
    fade.params = {{"planetSystemId", 3}};
    // the game's parameter structs carry callbacks, which no record can
    int handed = 0;
    // `std::any_cast` matches the exact stored type. Wrapping the lambda in
    // `std::function<void(int)>` here is what lets the cast below find it; a bare lambda would be
    // stored under its own type.
    fade.data = std::function<void(int)>([&](int v) { handed = v; });
    ASSERT_TRUE(scenes::gotoScene("GameViews.SpaceScene", fade));
    // The new scene is created before the old one hears that it will hide. Both "did" events wait
    // for the end of the fade.
    EXPECT_EQ(log, (std::vector<std::string>{"space create", "menu hide will", "space show will"}));
    EXPECT_EQ(lastParams.value("planetSystemId", 0), 3);
    auto* callback = std::any_cast<std::function<void(int)>>(&lastData);
    ASSERT_NE(callback, nullptr);
    (*callback)(5);
    EXPECT_EQ(handed, 5);
    // The names switch as the change begins, not when the fade is over.
    EXPECT_EQ(scenes::currentSceneName(), "GameViews.SpaceScene");
    EXPECT_EQ(scenes::previousSceneName(), "GameViews.menu");
    auto menu = scenes::getScene("GameViews.menu");
    auto space = scenes::currentScene();
    // The 400 ms are split in two: 200 ms to fade the old scene out, then 200 ms to fade the new
    // one in. At 100 ms the menu is at half alpha and the new scene still at 0.
    d.advanceMs(100);
    // half way through fading out
    EXPECT_NEAR(menu->view->alpha, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(space->view->alpha, 0);
    // Now at 300 ms: the menu was hidden at 200, and the new scene is 100 ms into its own 200. The
    // log still holds three entries, as neither "did" is due before 400.
    d.advanceMs(200);
    EXPECT_FALSE(menu->view->isVisible);
    EXPECT_NEAR(space->view->alpha, 0.5f, 0.01f);
    EXPECT_EQ(log.size(), 3u);
    d.advanceMs(100);
    EXPECT_EQ(log, (std::vector<std::string>{"space create", "menu hide will", "space show will", "menu hide did",
                                             "space show did"}));
    EXPECT_FLOAT_EQ(space->view->alpha, 1);
    EXPECT_NE(std::any_cast<std::function<void(int)>>(&lastData), nullptr);

    // back to the cached menu: no second create
    log.clear();
    ASSERT_TRUE(scenes::gotoScene("GameViews.menu"));
    EXPECT_EQ(log, (std::vector<std::string>{"space hide will", "menu show will", "space hide did", "menu show did"}));
    EXPECT_EQ(made["menu"], 1);
    EXPECT_TRUE(menu->view->isVisible);
    // the shown scene's view is on top of the stage
    EXPECT_EQ(scenes::stage().children().back(), menu->view);
}

TEST_F(SceneTest, UnknownPathsChangeNothing)
{
    define("GameViews.menu", "menu");
    scenes::gotoScene("GameViews.menu");
    log.clear();
    // Capturing starts after the successful change, so the single expected line can only come from
    // the refused one.
    LogCapture console;
    EXPECT_FALSE(scenes::gotoScene("GameViews.Nowhere"));
    EXPECT_EQ(scenes::currentSceneName(), "GameViews.menu");
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("GameViews.Nowhere"), std::string::npos);
    EXPECT_EQ(modules::load("GameViews.Nowhere"), nullptr);
    // a module that is no scene is refused too
    modules::registerModule("Utils.ui", [] { return std::make_shared<Module>(); });
    // This path loads well enough, but its instance is a plain `Module`, so the current scene has
    // to stay in place.
    EXPECT_FALSE(scenes::gotoScene("Utils.ui"));
    EXPECT_EQ(scenes::currentSceneName(), "GameViews.menu");
}

TEST_F(SceneTest, RemovingASceneDestroysItsViewTimersAndInstance)
{
    define("GameViews.PlanetView", "planet");
    define("GameViews.BattleView", "battle");
    scenes::gotoScene("GameViews.PlanetView");
    auto planet = scenes::currentScene();
    auto marker = newRect(planet->view.get(), 0, 0, 10, 10);
    int ticks = 0;
    // The timer is made through the scene's own `timers()`, which ties its life to the scene; a
    // count of 0 means only that tie can end it.
    planet->timers().performWithDelay(
        100, [&](const TimerEvent&) { ++ticks; }, 0);
    TransitionParams p;
    p.x = 100;
    p.time = 1000;
    Transition t = transition::to(marker, p);
    d.advanceMs(250);
    EXPECT_EQ(ticks, 2);

    // the planet removes itself once hidden, as the game's scenes do
    planet->onHide = [&](const SceneEvent& e) {
        // This handler replaces the one set by `define`, so it has to write the log entry itself.
        // The removal below then happens inside the scene's own hide event, in the middle of a
        // change.
        log.push_back("planet hide " + e.phase);
        if (e.phase == "did") {
            scenes::removeScene("GameViews.PlanetView");
        }
    };
    SceneOptions fade;
    fade.effect = "fade";
    fade.time = 200;
    scenes::gotoScene("GameViews.BattleView", fade);
    // The fade runs from 250 to 450 ms and "hide did" comes at its end, which is why the scene
    // still ticks at 400 but not at 500.
    d.advanceMs(250);
    EXPECT_EQ(log.back(), "battle show did");
    EXPECT_NE(std::find(log.begin(), log.end(), "planet destroy"), log.end());
    EXPECT_FALSE(modules::isLoaded("GameViews.PlanetView"));
    // The local `planet` pointer keeps the old instance alive, so its view can still be inspected
    // after the registry has let go.
    EXPECT_TRUE(planet->view->isRemoved());
    // it ticked through the fade (at 300 and 400) and stopped with the scene
    EXPECT_EQ(ticks, 4);
    d.advanceMs(500);
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(transition::isActive(t));

    // the next visit builds the scene anew
    scenes::gotoScene("GameViews.PlanetView");
    EXPECT_EQ(made["planet"], 2);
    // Since `planet` still holds the old scene, the new one cannot reuse its address, and unequal
    // pointers do mean a new instance.
    EXPECT_NE(scenes::currentScene(), planet);
}

TEST_F(SceneTest, RegistryCachesInstancesUntilAPathIsForgotten)
{
    // This local counter hides the fixture's map of the same name.
    int made = 0;
    modules::registerModule("GameViews.DialogView", [&] {
        ++made;
        return std::make_shared<Module>();
    });
    auto first = modules::load("GameViews.DialogView");
    EXPECT_EQ(modules::load("GameViews.DialogView"), first);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(modules::isLoaded("GameViews.DialogView"));
    // Forgetting drops the cached instance but keeps the registration, so the next load runs the
    // factory a second time.
    modules::forget("GameViews.DialogView");
    EXPECT_FALSE(modules::isLoaded("GameViews.DialogView"));
    auto second = modules::load("GameViews.DialogView");
    EXPECT_NE(second, first);
    EXPECT_EQ(made, 2);
}

TEST_F(SceneTest, ChangingSceneDuringAFadeFinishesTheFadeFirst)
{
    define("A", "a");
    define("B", "b");
    define("C", "c");
    scenes::gotoScene("A");
    SceneOptions fade;
    fade.effect = "fade";
    fade.time = 500;
    scenes::gotoScene("B", fade);
    // Three frames are 50 ms, well inside the first half of a 500 ms fade, so both "did" events
    // are still outstanding.
    d.frames(3);
    log.clear();
    scenes::gotoScene("C");
    // The unfinished change delivers its two "did" events first, then the change to C runs through
    // at once. No frame passes between the call and this check.
    EXPECT_EQ(log, (std::vector<std::string>{"a hide did", "b show did", "c create", "b hide will", "c show will",
                                             "b hide did", "c show did"}));
    // A was only partly faded when it was interrupted; finishing early must still leave it hidden.
    EXPECT_FALSE(scenes::getScene("A")->view->isVisible);
    EXPECT_FALSE(scenes::getScene("B")->view->isVisible);
    EXPECT_FALSE(scenes::isChanging());
}

TEST_F(SceneTest, TapsDuringAFadeReachNeitherScene)
{
    define("A", "a");
    define("B", "b");
    scenes::gotoScene("A");
    std::vector<std::string> heard;
    // The scene must already exist, because the button is put into its view. Both buttons cover
    // the same 400 by 400 area, so one tap position would hit either scene.
    auto button = [&](const std::string& path, const std::string& tag) {
        auto rect = newRect(scenes::getScene(path)->view.get(), 667, 375, 400, 400);
        rect->onTouch = [&heard, tag](const TouchEvent& e) {
            heard.push_back(tag + (e.phase == TouchPhase::began   ? " began"
                                   : e.phase == TouchPhase::ended ? " ended"
                                                                  : " moved"));
            return true;
        };
    };
    button("A", "a");
    SceneOptions fade;
    fade.effect = "fade";
    fade.time = 500;
    // B is made by the change; its button is in place before the first faded frame.
    ASSERT_TRUE(scenes::gotoScene("B", fade));
    button("B", "b");
    d.frames(2);
    ASSERT_TRUE(scenes::isChanging());
    d.tapAt(667, 375);
    // A touch that began in the fade stays unheard when it ends after it.
    d.touch(TouchPhase::began, 667, 375, 1);
    // 600 ms outlast the 500 ms fade, so the matching end of touch 1 arrives when B is fully shown
    // and could otherwise respond.
    d.advanceMs(600);
    ASSERT_FALSE(scenes::isChanging());
    d.touch(TouchPhase::ended, 667, 375, 1);
    EXPECT_EQ(heard, std::vector<std::string>{});

    // A fresh tap at the same place is heard, which shows that the silence before came from the
    // fade and not from a misplaced button.
    d.tapAt(667, 375);
    EXPECT_EQ(heard, (std::vector<std::string>{"b began", "b ended"}));
}
