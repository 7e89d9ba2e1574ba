// The account page of the shop on the headless backend: the form's rules, the alert of a failed sign-in, the
// support button by language and the removal.
#include "support/PlanetSceneTest.hpp"
#include "support/ShopGame.hpp"

#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerServer.hpp"
#include "Utils/Constants.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Locales.hpp"

#include <engine/http.hpp>
#include <engine/prefs.hpp>
#include <engine/textfield.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using engine::Record;

// Answers every request as the backend does for a login that exists with another password; deletions too,
// unless they are let through.
class WrongPasswordBackend : public engine::http::Transport {
public:
    // The request is counted before the wait, so count() already includes one that is still held.
    // Waiting gives the mutex up, which lets count() and release() get in while an answer is kept
    // back.
    engine::http::Response perform(const engine::http::Request& request, const std::atomic<bool>&) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++requests;
        opened.wait(lock, [this] { return !held; });
        engine::http::Response response;
        // The flag is read after the wait and matters for a DELETE alone: other methods still fall
        // through to the 400 below.
        if (deletes && request.method == "DELETE") {
            response.status = 200;
            response.text = "{}";
            return response;
        }
        response.status = 400;
        // The tests expect this error text word for word as the alert's message.
        response.text = R"({"code": 141, "error": "wrong password"})";
        return response;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }
    // Lets held answers go.
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = false;
        opened.notify_all();
    }
    std::mutex mutex;
    std::condition_variable opened;
    size_t requests = 0;
    // Set by a test before it opens the page, when no request is out yet, so it is written without
    // the mutex.
    bool deletes = false;
    // Answers wait until released.
    bool held = false;
};

class AccountPage : public planetgame::PlanetSceneTest {
protected:
    // Drops a stored objectId so that an account left from earlier can't change what the page
    // shows.
    void SetUp() override
    {
        backend = std::make_shared<WrongPasswordBackend>();
        engine::http::setTransport(backend);
        engine::prefs::remove("app", "objectId");
    }
    // The order matters: a held answer has to be let go first, or the wait below would run its
    // full five seconds. The finished answers are then pumped while the scene and the model still
    // exist, and the base class tears down last.
    void TearDown() override
    {
        backend->release();
        engine::http::waitForAnswers(std::chrono::seconds(5));
        engine::http::pump();
        engine::http::setTransport(nullptr);
        removeFile("user");
        engine::prefs::remove("app", "objectId");
        // The language is global, so the Russian test would otherwise leak into the tests after
        // it.
        localesLanguage = "en";
        loadLocales("en");
        PlanetSceneTest::TearDown();
    }
    // The old user file is removed and, when a login is given, a new one written before
    // ManagerServer is built. Without a login there is no account file and the page opens with the
    // form.
    void openPage(const std::optional<std::string>& signedInAs = std::nullopt)
    {
        ASSERT_TRUE(planetgame::loadBareHome(48));
        removeFile("user");
        if (signedInAs) {
            writeObjectFile(engine::documentsDir() / "user", Record{{"objectId", "A1"}, {"login", *signedInAs}});
        }
        engine::BackendSettings settings;
        settings.baseUrl = "https://backend.test/1";
        settings.appId = "APPID";
        GameModel& model = GameModel::instance();
        // Replaces the server after the home is loaded and before the shop opens, so the page
        // works with these settings.
        model.server = std::make_shared<ManagerServer>(model.objects.get(), settings);
        shopgame::registerShop();
        planetgame::showPanels();
        enter();
        shopgame::openFrom(*scene, Record{{"selectedShopDetail", {{"key", "mail"}, {"objects", "registration"}}}});
        driver.frames(2);
    }
    engine::TextField* field(const char* name) { return dynamic_cast<engine::TextField*>(driver.find(name)); }
    ui::Button* action() { return dynamic_cast<ui::Button*>(driver.find("registrationAction")); }
    // Waits in real time for the transport, then runs two frames so the page can take the answer
    // in and redraw.
    void answer()
    {
        ASSERT_TRUE(engine::http::waitForAnswers(std::chrono::seconds(5)));
        driver.frames(2);
    }
    std::shared_ptr<WrongPasswordBackend> backend;
};

// Goes from typed text without a submit, through a one-character login, to a login and password
// long enough to be sent. The request count stays 0 until the last step.
TEST_F(AccountPage, TheFormStartsOnlyOnASubmitOfAReadyForm)
{
    openPage();
    // Typing alone enables nothing.
    ASSERT_TRUE(driver.typeInto("registrationLogin", "me@x.ru", false));
    ASSERT_TRUE(driver.typeInto("registrationPassword", "secret", false));
    ASSERT_TRUE(action());
    EXPECT_FALSE(action()->enabled());
    // One character never starts, neither by return nor by the button.
    engine::TextField* login = field("registrationLogin");
    engine::TextField* password = field("registrationPassword");
    ASSERT_TRUE(login && password);
    login->setText("m");
    login->submit();
    EXPECT_EQ(engine::textfield::focused(), password) << "return in the login moves on";
    password->submit();
    driver.frames(2);
    EXPECT_FALSE(action()->enabled());
    // The button was just seen disabled; pressing it from code checks that the press sends nothing
    // either.
    action()->manuallyPress();
    driver.frames(2);
    EXPECT_EQ(backend->count(), 0u);

    // Return in the password starts at once; the error shows and the form comes back empty.
    login->setText("me@x.ru");
    password->submit();
    // No frame runs between the submit and this check, so the request has to start inside submit()
    // itself.
    EXPECT_TRUE(driver.native().busyIndicator());
    EXPECT_FALSE(action()->enabled()) << "no second registration while one is pending";
    answer();
    EXPECT_EQ(backend->count(), 1u);
    ASSERT_TRUE(driver.openAlert());
    EXPECT_EQ(driver.openAlert()->title, "Error");
    EXPECT_EQ(driver.openAlert()->message, "wrong password");
    EXPECT_FALSE(driver.native().busyIndicator());
    // The fields are looked up again by name: the form was brought back, so the earlier login and
    // password pointers may no longer belong to it.
    ASSERT_TRUE(field("registrationLogin"));
    EXPECT_EQ(field("registrationLogin")->text(), "");
    EXPECT_EQ(field("registrationPassword")->text(), "");
    EXPECT_FALSE(GameModel::instance().server->isUserRegistered());
}

TEST_F(AccountPage, SupportInRussianOpensTheCommunityPage)
{
    // The language is switched before the page opens, because the page's texts are built at
    // opening.
    localesLanguage = "ru";
    loadLocales("ru");
    openPage("a%b@x");
    EXPECT_TRUE(driver.isShown(ui::upper(LOC("registration.bought", "a%b@x"))));
    ASSERT_TRUE(driver.tap("registrationSupport"));
    ASSERT_FALSE(driver.openedUrls().empty());
    EXPECT_EQ(driver.openedUrls().back(), vkSupportString);
}

TEST_F(AccountPage, SupportMailNamesTheLoginAndRemovalBringsTheFormBack)
{
    openPage("a%b@x");
    ASSERT_TRUE(driver.tap("registrationSupport"));
    ASSERT_FALSE(driver.openedUrls().empty());
    // The login is percent-encoded: in a%b@x the % becomes %25 and the @ becomes %40, so its own
    // percent sign can't be read as the start of an escape.
    EXPECT_EQ(driver.openedUrls().back(),
              "mailto:" + supportEmailString + "?subject=Vorlune%202&body=login%20a%25b%40x");
    // The backend refuses the deletion: the device forgets the account all the same, and the player learns
    // that the record is still there.
    ASSERT_TRUE(driver.tap("registrationRemove"));
    EXPECT_TRUE(driver.native().busyIndicator());
    // The deletes flag is still false here, so the DELETE gets the 400 and its text reaches the
    // alert.
    answer();
    EXPECT_FALSE(driver.native().busyIndicator());
    ASSERT_TRUE(driver.openAlert());
    EXPECT_EQ(driver.openAlert()->title, "Error");
    EXPECT_EQ(driver.openAlert()->message, "wrong password");
    EXPECT_TRUE(driver.find("registrationLogin"));
    EXPECT_FALSE(GameModel::instance().server->isUserRegistered());
    EXPECT_FALSE(std::filesystem::exists(engine::documentsDir() / "user"));
}

TEST_F(AccountPage, ADeletedAccountLeavesWithoutAlert)
{
    backend->deletes = true;
    // Holding the answer keeps the first removal out while the second press is made.
    backend->held = true;
    openPage("me@x.ru");
    ASSERT_TRUE(driver.tap("registrationRemove"));
    // A second press while the first is out sends nothing.
    ASSERT_TRUE(driver.tap("registrationRemove"));
    backend->release();
    answer();
    // A request is counted on arrival, held or not, so 1 shows that the second press sent nothing.
    EXPECT_EQ(backend->count(), 1u);
    EXPECT_FALSE(driver.openAlert());
    EXPECT_TRUE(driver.find("registrationLogin"));
    EXPECT_FALSE(GameModel::instance().server->isUserRegistered());
}

// Two clocks are at work: the indicator runs on the driver's time, which is advanced by hand,
// while the backend holds its answer until release().
TEST_F(AccountPage, AnAnswerAfterTheIndicatorGaveUpIsStillApplied)
{
    backend->held = true;
    openPage();
    // Here typeInto also submits, unlike the calls with false in the first test, so the password
    // line below starts the registration.
    ASSERT_TRUE(driver.typeInto("registrationLogin", "me@x.ru"));
    ASSERT_TRUE(driver.typeInto("registrationPassword", "secret"));
    EXPECT_TRUE(driver.native().busyIndicator());
    // 30100 ms is 100 ms past the indicator's limit of 30 s.
    driver.advanceMs(30100);
    EXPECT_FALSE(driver.native().busyIndicator()) << "the indicator gives up after 30 s";
    ASSERT_TRUE(action());
    EXPECT_FALSE(action()->enabled()) << "still one registration at a time";
    EXPECT_FALSE(driver.openAlert());

    backend->release();
    answer();
    ASSERT_TRUE(driver.openAlert());
    EXPECT_EQ(driver.openAlert()->message, "wrong password");
    EXPECT_EQ(field("registrationLogin")->text(), "");
    // Still one request: giving up the indicator neither cancelled the registration nor sent it
    // again.
    EXPECT_EQ(backend->count(), 1u);
}

} // namespace
