// The game's alert over a scene of its own on the headless backend: what each set of parameters shows, and what
// each way of closing hands the opener.
#include "GameModel/GameModel.hpp"
#include "GameViews/AlertView.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>
#include <engine/registry.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Record;

// Counts the requests to set up its panels, which is how the tests notice that closing the alert
// gave them back.
class AlertOpener : public gameui::SceneScreen {
public:
    void configurePanels() override { ++panels; }
    int panels = 0;
};

// The action can be any record: the cases pass strings, a number and a nested record.
Record buttonRecord(const char* title, Record action)
{
    return Record{{"title", title}, {"action", std::move(action)}};
}

const Record kPicture{{"image", "GameResources/units/spacesuits/1/avatar.png"}, {"width", 200}, {"height", 160}};
// The words after the key make this no valid key, so the message must appear exactly as written.
// Button titles are looked up instead: "main.alert.exitNo" is shown as "NO".
const Record kTitle{{"title", "main.alert.exitTitle stays as it is"}};
const Record kTwo = Record::array({buttonRecord("main.alert.exitNo", "no"), buttonRecord("main.alert.exitYes", "yes")});

struct AlertCase {
    const char* name;
    Record params;
    // Whether a picture object is expected, which also holds for the placeholder of a missing
    // file.
    bool picture;
    bool message;
    // the captions of the buttons, left to right
    std::vector<std::string> captions;
    // "alertBtn_1", "alertBtn_2", "alertClose" or "back"
    const char* close;
    // what the opener's buttonCallback hears, and how often its panels are restored
    std::vector<Record> answers;
    // Counts only the calls made from just before closing onwards, not those made while opening.
    int openerPanels;
    // Lines logged from just before the alert opens until it is first inspected.
    size_t consoleLines;
};

// Also serves the plain TEST_F at the end, so the set-up must not call GetParam, which fails
// outside a parameterised test.
class AlertAnswers : public ::testing::TestWithParam<AlertCase> {
protected:
    void SetUp() override
    {
        // The model and the globals outlive a single test, so they are reset on both sides of it.
        GameModel::resetInstance();
        resetGlobals();
        loadLocales("en");
        // Both modules are opened by name, so they have to be registered before the first scene
        // change.
        engine::modules::registerModule(AlertView::kPath, [] { return std::make_shared<AlertView>(); });
        engine::modules::registerModule("Tests.AlertOpener", [] { return std::make_shared<AlertOpener>(); });
        ASSERT_TRUE(engine::scenes::gotoScene("Tests.AlertOpener"));
        driver.frames(2);
        // The cast gives null if another scene is current, and the assertion then ends the set-up.
        opener = std::dynamic_pointer_cast<AlertOpener>(engine::scenes::currentScene());
        ASSERT_TRUE(opener);
    }
    void TearDown() override
    {
        // Lets go of the scene before the model and the globals are reset.
        opener.reset();
        GameModel::resetInstance();
        resetGlobals();
    }
    // Asks isLoaded first and gives null for an alert that is not loaded, so checking that it has
    // gone never calls load.
    std::shared_ptr<AlertView> alert() const
    {
        return engine::modules::isLoaded(AlertView::kPath) ? engine::modules::load<AlertView>(AlertView::kPath)
                                                           : nullptr;
    }

    // Declared before opener, so it is destroyed after it.
    engine::testing::TestDriver driver;
    std::shared_ptr<AlertOpener> opener;
};

TEST_P(AlertAnswers, ShowsWhatItIsGivenAndAnswersTheWayItCloses)
{
    const AlertCase& c = GetParam();
    // Starts before the alert opens, so complaints about its parameters are counted.
    engine::LogCapture log;
    std::vector<Record> answers;
    gameui::ShowViewParams open{.view = AlertView::kPath, .isModal = true};
    open.data.record = c.params;
    // Holds a reference to the local vector, which must therefore outlive the alert's use of the
    // callback.
    open.data.buttonCallback = [&answers](const Record& answer) { answers.push_back(answer); };
    opener->gameModelShowView(std::move(open));
    driver.advanceMs(400);
    const auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(log.lines().size(), c.consoleLines) << (log.lines().empty() ? "" : log.lines().front());
    EXPECT_EQ(shown->picture != nullptr, c.picture);
    // Asserted, unlike the picture, because the message is dereferenced next.
    ASSERT_EQ(shown->message != nullptr, c.message);
    if (c.message) {
        EXPECT_EQ(shown->message->getText(), "main.alert.exitTitle stays as it is") << "the message is no text key";
    }
    std::vector<std::string> captions;
    for (const auto& button : shown->buttons) {
        captions.push_back(button->getText());
    }
    EXPECT_EQ(captions, c.captions);
    if (captions.size() == 1) {
        EXPECT_FLOAT_EQ(shown->buttons.front()->x, 0) << "a lone button stands in the middle";
    }
    // The cross is expected in every case, with or without buttons.
    EXPECT_TRUE(driver.find("alertClose"));
    // Taken after opening, so that only the calls caused by closing enter the difference.
    const int panelsBefore = opener->panels;

    // "back" is no control on the screen; it goes through the model, while the other values are
    // ids the driver can tap.
    if (std::string(c.close) == "back") {
        GameModel::instance().onBackKey();
    } else {
        ASSERT_TRUE(driver.tap(c.close));
    }
    driver.frames(2);
    // The local pointer still keeps the view object alive, so its end is read from the module
    // registry and from the lookup by id.
    EXPECT_FALSE(alert()) << "the overlay and its module are gone";
    EXPECT_FALSE(driver.find("alertWindow"));
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(opener->panels - panelsBefore, c.openerPanels);
    // a later tap where the buttons stood reaches nothing of the alert
    driver.tapAt(static_cast<float>(centerX), static_cast<float>(centerY));
    EXPECT_EQ(answers.size(), c.answers.size());
}

// Must stand below the three records it copies, since constants at this level are initialised in
// the order they are written.
const Record kAll{{"imageParams", kPicture}, {"titleParams", kTitle}, {"buttonsParams", kTwo}};

// The fields are positional, so a new one in AlertCase must be added to every row. An empty
// answers list means the callback is not called, while Record::object() in it means one call with
// an empty record. The cross and the back key give that empty record. Of two buttons the first
// gives no answer and the second its action, but a lone button gives its own action. Any number of
// button records other than two costs one console line, as does a missing picture.
INSTANTIATE_TEST_SUITE_P(
    Alerts, AlertAnswers,
    ::testing::Values(
        AlertCase{"TitleOnlyAndTheCross",
                  Record{{"titleParams", kTitle}},
                  false,
                  true,
                  {},
                  "alertClose",
                  {Record::object()},
                  0,
                  0},
        AlertCase{"TheSecondButtonAnswersItsAction",
                  kAll,
                  true,
                  true,
                  {"NO", "YES"},
                  "alertBtn_2",
                  {Record{{"action", "yes"}}},
                  0,
                  0},
        // The first button answers nothing; the opener gets its panels back.
        AlertCase{"TheFirstButtonAnswersNothing", kAll, true, true, {"NO", "YES"}, "alertBtn_1", {}, 1, 0},
        AlertCase{"TheBackKeyAnswersAnEmptyRecord", kAll, true, true, {"NO", "YES"}, "back", {Record::object()}, 0, 0},
        AlertCase{"ARecordActionIsHandedOverWhole",
                  Record{{"buttonsParams", Record::array({buttonRecord("main.alert.exitNo", 1),
                                                          buttonRecord("main.alert.exitYes", {{"go", "shop"}})})}},
                  false,
                  false,
                  {"NO", "YES"},
                  "alertBtn_2",
                  {Record{{"action", {{"go", "shop"}}}}},
                  0,
                  0},
        AlertCase{"OneButtonRecordAnswersItsOwnAction",
                  Record{{"buttonsParams", Record::array({buttonRecord("main.alert.exitYes", "only")})}},
                  false,
                  false,
                  {"YES"},
                  "alertBtn_1",
                  {Record{{"action", "only"}}},
                  0,
                  1},
        AlertCase{"NoButtonRecords",
                  Record{{"buttonsParams", Record::array()}},
                  false,
                  false,
                  {},
                  "alertClose",
                  {Record::object()},
                  0,
                  1},
        AlertCase{"ThreeButtonRecordsShowTheFirstTwo",
                  Record{{"buttonsParams", Record::array({buttonRecord("main.alert.exitNo", "a"),
                                                          buttonRecord("main.alert.exitYes", "b"),
                                                          buttonRecord("main.alert.exitNo", "c")})}},
                  false,
                  false,
                  {"NO", "YES"},
                  "alertBtn_2",
                  {Record{{"action", "b"}}},
                  0,
                  1},
        AlertCase{"AMissingPictureIsATransparentPlaceholder",
                  Record{{"imageParams", {{"image", "GameResources/no/such.png"}, {"width", 100}, {"height", 100}}}},
                  true,
                  false,
                  {},
                  "alertClose",
                  {Record::object()},
                  0,
                  1}),
    [](const ::testing::TestParamInfo<AlertCase>& info) { return std::string(info.param.name); });

TEST_F(AlertAnswers, ItsPanelKeyShowsTheResourcePanelHidesTheSideMenuAndTakesTheBackKey)
{
    // No callback is set and nothing is pressed, as only the open alert is examined here.
    gameui::ShowViewParams open{.view = AlertView::kPath, .isModal = true};
    open.data.record = kAll;
    opener->gameModelShowView(std::move(open));
    driver.frames(2);
    const auto shown = alert();
    ASSERT_TRUE(shown);
    const auto& current = GameModel::instance().currentActiveViewData;
    EXPECT_EQ(current.view, AlertView::kPath);
    // The cast brings the alert to the pointer type the model records, so both sides compare as
    // the same object.
    EXPECT_EQ(current.scene.lock(), std::static_pointer_cast<PanelsScene>(shown));
    EXPECT_EQ(shown->window, shown->alertWindow);
    // the window: 70 % by 85 % of the screen, 5 % of its height below the middle
    EXPECT_FLOAT_EQ(shown->alertWindow->windowWidth, static_cast<float>(0.7 * screenW));
    // On a screen of 1000 by 600 the window would be 700 wide and 510 high, with its y 30 beyond
    // the centre.
    EXPECT_FLOAT_EQ(shown->alertWindow->windowHeight, static_cast<float>(0.85 * screenH));
    EXPECT_FLOAT_EQ(shown->alertWindow->y, static_cast<float>(centerY + 0.05 * screenH));
    // The size is fixed, whatever the caption. kAll has two buttons, so the loop does check
    // something.
    for (const auto& button : shown->buttons) {
        EXPECT_FLOAT_EQ(button->params.width, AlertView::kButtonWidth);
        EXPECT_FLOAT_EQ(button->params.height, AlertView::kButtonHeight);
    }
}

} // namespace
