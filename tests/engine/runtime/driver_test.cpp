// A small scene played through the headless test driver: taps, alerts, typing, keys, addresses and quitting.
#include <engine/native.hpp>
#include <engine/registry.hpp>
#include <engine/runtime.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>
#include <engine/textfield.hpp>

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestDriver;

namespace {

// A menu: a score ticking every second, a "rate" button that asks first, a name field and a quit key.
class MenuScene : public Scene {
public:
    // Everything the test touches is built here. The handlers stored on the field and the timer
    // capture `this`, so they rely on the scene living as long as they do.
    void create(const SceneEvent&) override
    {
        score = newText(view.get(), {"Score: 0", 667, 100});
        greeting = newText(view.get(), {"", 667, 200});
        auto rate = newRect(view.get(), 667, 400, 200, 80);
        rate->name = "rate";
        rate->onTouch = [](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended) {
                // Buttons are numbered from 1 in the order of the list: "Yes" gives 1 and opens
                // the store, "Later" gives 2 and does nothing.
                native().showAlert("Rate us", "Do you like the game?", {"Yes", "Later"}, [](int button) {
                    if (button == 1) {
                        native().openUrl("https://example.org/store");
                    }
                });
            }
            return true;
        };
        auto field = newTextField(view.get(), 667, 300, 300, 40);
        field->name = "nameField";
        field->maxLength = 8;
        field->onUserInput = [this](const TextFieldEvent& e) {
            phases.push_back(e.phase);
            if (e.phase == "submitted") {
                greeting->setText("Hello, " + e.text);
                // The phase was recorded before this call, so the "ended" that comes with losing
                // the focus lands after "submitted" in `phases`.
                textfield::setFocus(nullptr);
            }
        };
        // A count of 0 repeats without end. The timer belongs to the scene's own `timers()`, so
        // removing the scene stops it and the captured `this` is not used afterwards.
        timers().performWithDelay(
            1000, [this](const TimerEvent& e) { score->setText("Score: " + std::to_string(e.count)); }, 0);
        keys = runtime::addKeyListener([](const KeyEvent& e) {
            // A key press brings a down and an up phase; acting on the up alone asks to quit once
            // per press.
            if (e.keyName == "escape" && e.phase == KeyPhase::up) {
                native().exitApp();
                return true;
            }
            return false;
        });
    }
    // The key listener is registered with the runtime, not the scene, so it has to be taken off by
    // its id here.
    void destroy(const SceneEvent&) override { runtime::removeListener(keys); }

    std::shared_ptr<Text> score, greeting;
    std::vector<std::string> phases;
    ListenerId keys = 0;
};

} // namespace

TEST(TestDriver, PlaysASmallSceneEndToEnd)
{
    TestDriver d;
    modules::unregisterAll();
    modules::registerModule("GameViews.menu", [] { return std::make_shared<MenuScene>(); });
    SceneOptions fade;
    fade.effect = "fade";
    fade.time = 500;
    ASSERT_TRUE(scenes::gotoScene("GameViews.menu", fade));
    auto menu = std::dynamic_pointer_cast<MenuScene>(scenes::currentScene());
    ASSERT_TRUE(menu);

    // The timer was started in `create`, before the fade, so its firings at 1000, 2000 and 3000 ms
    // give a count of 3.
    d.advanceMs(3000);
    EXPECT_TRUE(d.isShown("Score: 3"));
    EXPECT_EQ(d.shownTexts().front(), "Score: 3");

    EXPECT_FALSE(d.tap("nothing"));
    ASSERT_TRUE(d.tap("rate"));
    ASSERT_NE(d.openAlert(), nullptr);
    EXPECT_EQ(d.openAlert()->title, "Rate us");
    EXPECT_EQ(d.openAlert()->buttons, (std::vector<std::string>{"Yes", "Later"}));
    // Two buttons make 3 out of range. The refused answer leaves the alert open for the next line.
    EXPECT_FALSE(d.answerAlert(3));
    EXPECT_TRUE(d.answerAlert(2));
    EXPECT_TRUE(d.openedUrls().empty());
    d.tap("rate");
    d.answerAlert(1);
    EXPECT_EQ(d.openedUrls(), (std::vector<std::string>{"https://example.org/store"}));
    EXPECT_EQ(d.openAlert(), nullptr);

    // nine letters into an eight-letter field
    ASSERT_TRUE(d.typeInto("nameField", "Valentina"));
    EXPECT_EQ(menu->phases, (std::vector<std::string>{"began", "editing", "submitted", "ended"}));
    EXPECT_TRUE(d.isShown("Hello, Valentin"));
    // The shorter greeting is the beginning of the longer one, so this check rules out the uncut
    // name.
    EXPECT_FALSE(d.isShown("Hello, Valentina"));

    // a hidden object cannot be tapped
    d.find("rate")->isVisible = false;
    EXPECT_FALSE(d.tap("rate"));

    EXPECT_FALSE(d.quitRequested());
    d.pressKey("escape");
    EXPECT_TRUE(d.quitRequested());

    scenes::removeScene("GameViews.menu");
    // Two seconds would bring two more score updates if the timer had outlived its scene.
    d.advanceMs(2000);
    EXPECT_FALSE(d.isShown("Score"));
    modules::unregisterAll();
}
