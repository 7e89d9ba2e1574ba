// The cloud account against the real loopback backend: registering, signing in from a second device, the
// password rules, the queries the backend refuses, two registrations at once, removal, and a backend that is
// not there.
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerServer.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameModel/ModelFixture.hpp"
#include "Utils/Helpers.hpp"
#include "support/AccountGame.hpp"
#include "support/Backend.hpp"

#include <engine/backend_settings.hpp>
#include <engine/http.hpp>
#include <engine/log.hpp>
#include <engine/prefs.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

using engine::Record;
using testsupport::BackendKey;

// Runs the game's account code against a loopback backend and compares three views of the outcome:
// the AccountResult, what the device stored, and the records read with the master key. SetUp loads
// the backend, points the game's settings at it, empties the device and then starts collecting log
// lines. Requests are asynchronous, so the registration and removal helpers pump until the
// callback has run. Calling freshDevice in the middle of a test plays a second device, while the
// backend keeps its records.
class AccountBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure inside the loader returns from the loader alone; this wrapper makes
        // SetUp stop as well, before settings are built from a backend that did not load.
        ASSERT_NO_FATAL_FAILURE(testsupport::loadLoopbackBackend(backend));
        // The game's own service talks to the loopback backend, as a player's game talks to the real one.
        settings.emplace(backend);
        freshDevice();
        logSink = engine::setLogSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override
    {
        // Requests still under way are finished first, because their callbacks and log lines may
        // reach into this fixture. After that the old sink goes back, since the current one
        // captures this.
        testsupport::pumpUntil([] { return engine::http::pendingCount() == 0; });
        engine::setLogSink(logSink);
        engine::http::setTransport(nullptr);
        freshDevice();
        settings.reset();
    }

    // Another device: no game, no files, no preferences.
    static void freshDevice()
    {
        // Resetting the instance alone is a restart of the same device, as the sign-in test uses
        // it; clearing the documents and the stored objectId as well is what makes it another
        // device.
        GameModel::resetInstance();
        resetGlobals();
        fixture::clearDocuments();
        engine::prefs::remove("app", "objectId");
    }
    static GameModel& newGame() { return accountgame::newGame(); }
    static GameShip& ship() { return accountgame::ship(); }
    static ObjectList partners() { return accountgame::partners(); }
    static GameObjectPtr unit(const char* family, const char* id) { return accountgame::unit(family, id); }

    // Registers or signs in and waits for the finish block.
    static AccountResult registration(ManagerServer& server, const std::string& login, const std::string& pas)
    {
        // If the wait runs out, the EXPECT fails without ending the test and the caller gets a
        // default AccountResult instead of an empty optional.
        std::optional<AccountResult> result;
        server.doRegistration({login, pas, [&](const AccountResult& r) { result = r; }});
        EXPECT_TRUE(testsupport::pumpUntil([&] { return result.has_value(); })) << login;
        return result.value_or(AccountResult{});
    }
    // Removes the account and waits: the backend's error text, "" when the record was deleted.
    static std::string removal(ManagerServer& server)
    {
        std::optional<std::string> error;
        // A failure without a text becomes "?", so it can't be taken for the empty string that
        // means success.
        server.removeAccount([&](bool ok, const std::string& why) { error = ok ? "" : why.empty() ? "?" : why; });
        EXPECT_TRUE(testsupport::pumpUntil([&] { return error.has_value(); }));
        // Still empty here means the callback did not come in time; this text also differs from
        // the success value.
        return error.value_or("no answer");
    }
    // The records of one login, as the master key sees them.
    Record recordsOf(const std::string& login) const { return masterFind("Vorlune2Users", Record{{"login", login}}); }
    Record masterFind(const std::string& className, const Record& where) const
    {
        // The condition travels as JSON in the where parameter and is percent-encoded, so quotes,
        // ampersands and other special characters in a login stay part of the value.
        const auto answer = testsupport::backendCall(backend, "GET", "classes/" + className,
                                                     "where=" + percentEncode(engine::dumpRecord(where)), std::nullopt,
                                                     BackendKey::master);
        EXPECT_EQ(answer.status, 200) << answer.text;
        return engine::getArray(answer.body, "results");
    }
    // The lookup the game sends, sent by hand.
    engine::http::Response lookup(const Record& where, const std::string& extra = "") const
    {
        // Passes no key, so the helper's default applies, in contrast to masterFind. The status is
        // left to the caller, and extra is appended as it stands, so it has to bring its own
        // ampersand and encoding.
        return testsupport::backendCall(backend, "GET", "classes/Vorlune2Users",
                                        "where=" + percentEncode(engine::dumpRecord(where)) + extra);
    }
    // Empty when the device has no account file, which is how the tests check that nothing was
    // stored.
    std::optional<Record> userFile() const { return fixture::readSave("user"); }

    testsupport::LoopbackBackend backend;
    // Optional because it can be built only once the backend has been loaded in SetUp; TearDown
    // ends it after the device has been emptied.
    std::optional<testsupport::BackendSettingsScope> settings;
    // The sink that was in place before the test, kept so that TearDown can put it back.
    engine::LogSink logSink;
    // The log lines since SetUp, searched for the password in the registration test.
    std::vector<std::string> lines;
};

TEST_F(AccountBackendTest, RegisteringMakesOneRecordThatKeepsNoPassword)
{
    const std::string login = testsupport::uniqueLogin("register");
    GameModel& model = newGame();
    const AccountResult result = registration(*model.server, login, "secret-pass");
    ASSERT_TRUE(result.success) << result.error;
    const std::string id = engine::getString(result.userData, "objectId");
    EXPECT_FALSE(id.empty());
    EXPECT_TRUE(model.server->isUserRegistered());
    EXPECT_EQ(model.server->userLogin(), login);
    EXPECT_EQ(engine::prefs::getString("app", "objectId"), id);
    // The whole file is compared, so an extra field, such as the password, would fail here too.
    EXPECT_EQ(*userFile(), (Record{{"objectId", id}, {"login", login}}));

    const Record records = recordsOf(login);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(engine::getString(records[0], "objectId"), id);
    EXPECT_EQ(records[0]["gameData"], (Record{{"sh", Record::array({"1"})}, {"pa", Record::array()}}));
    EXPECT_FALSE(records[0].contains("pas")) << "even the master key finds no password";
    // The hash lives in its own class, salted: never the text.
    const Record hashes = masterFind("Vorlune2UserHashes", Record{{"account", id}});
    // The account field of a hash holds the objectId of the user record, which is how the two are
    // matched.
    ASSERT_EQ(hashes.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so 0 means the text
    // begins with this prefix.
    EXPECT_EQ(engine::getString(hashes[0], "hash").rfind("scrypt$", 0), 0u);
    EXPECT_EQ(engine::dumpRecord(hashes[0]).find("secret-pass"), std::string::npos);

    // No answer carries the password, the creation's included.
    EXPECT_EQ(engine::dumpRecord(result.userData).find("secret-pass"), std::string::npos);
    // Reading by id with the default key must succeed and still show no password field.
    const auto got = testsupport::backendCall(backend, "GET", "classes/Vorlune2Users/" + id);
    EXPECT_EQ(got.status, 200);
    EXPECT_FALSE(got.body.contains("pas")) << got.text;
    const auto found = lookup(Record{{"login", login}, {"pas", "secret-pass"}});
    // The request itself carried the password, so the whole answer is searched as text, in case it
    // is echoed in some other field.
    EXPECT_EQ(found.text.find("secret-pass"), std::string::npos) << found.text;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("secret-pass"), std::string::npos) << line;
    }
}

TEST_F(AccountBackendTest, ASecondDeviceSignsInAndGetsTheShipAndTheImmortalPartner)
{
    const std::string login = testsupport::uniqueLogin("second-device");
    GameModel& first = newGame();
    // The ship and the partner are set before registering, because the game at that moment is what
    // the new record takes to the cloud.
    first.changeShip({"3", unit("shopships", "3")});
    GameObjectPtr soldier = unit("soldiers", "34");
    ship().stock()->addObjectForOption(soldier, ResourceTypes::type("stock", "partners"));
    // Noted now to prove later that the second device gets this very soldier, and not just another
    // unit with id 34.
    const std::string uniq = soldier->uniqId();
    const AccountResult made = registration(*first.server, login, "pass-two");
    ASSERT_TRUE(made.success) << made.error;

    freshDevice();
    GameModel& second = newGame();
    // The second device starts with ship 1 and no partners, so ship 3 and the soldier can come
    // only from the sign-in.
    ASSERT_EQ(ship().id(), "1");
    ASSERT_TRUE(partners().empty());
    const AccountResult signedIn = registration(*second.server, login, "pass-two");
    ASSERT_TRUE(signedIn.success) << signedIn.error;
    // The same objectId shows that doRegistration signed in to the existing account; one call
    // serves both purposes.
    EXPECT_EQ(engine::getString(signedIn.userData, "objectId"), engine::getString(made.userData, "objectId"));
    EXPECT_EQ(recordsOf(login).size(), 1u) << "signing in makes no second account";

    auto check = [&](const char* when) {
        EXPECT_EQ(ship().id(), "3") << when;
        // Has to be fatal, as the next lines index the first partner. Inside a lambda it leaves
        // only the lambda, so the test goes on to the restart.
        ASSERT_EQ(partners().size(), 1u) << when;
        EXPECT_EQ(partners()[0]->id(), "34") << when;
        EXPECT_EQ(partners()[0]->uniqId(), uniq) << when;
    };
    check("after the sign-in");
    // Saved: the next start of this device reads the same game.
    GameModel::resetInstance();
    // The files and preferences were left alone, so this model has to find both the game and the
    // account on the device.
    GameModel& again = GameModel::instance();
    again.applicationStart();
    again.startGame();
    check("after a restart");
    EXPECT_TRUE(again.server->isUserRegistered());
}

TEST_F(AccountBackendTest, AnotherPasswordIsRefusedAndMakesNoSecondAccount)
{
    const std::string login = testsupport::uniqueLogin("wrong");
    // The account alone is tested here, so the server gets no game objects.
    ManagerServer owner(nullptr, engine::backendSettings());
    ASSERT_TRUE(registration(owner, login, "right-one").success);

    // One different word, one letter short, another case and a trailing space: the comparison must
    // neither trim, fold case nor accept a beginning.
    for (const char* pas : {"wrong-one", "right-on", "RIGHT-ONE", "right-one "}) {
        // A ManagerServer reads the account file when it is made, so without this the owner's file
        // would make the new one look registered.
        freshDevice();
        ManagerServer other(nullptr, engine::backendSettings());
        const AccountResult result = registration(other, login, pas);
        EXPECT_FALSE(result.success) << pas;
        EXPECT_EQ(result.error, "wrong password") << pas;
        EXPECT_FALSE(other.isUserRegistered());
        EXPECT_FALSE(userFile());
    }
    // A refused password must not fall through to creating a record under the same login.
    EXPECT_EQ(recordsOf(login).size(), 1u);
}

TEST_F(AccountBackendTest, TypedTextStaysOneTextAndMatchesNoOtherAccount)
{
    const std::string login = testsupport::uniqueLogin("target");
    ManagerServer owner(nullptr, engine::backendSettings());
    const AccountResult made = registration(owner, login, "guarded");
    ASSERT_TRUE(made.success);
    const std::string id = engine::getString(made.userData, "objectId");

    // Passwords that would widen the query if they were pasted into it.
    const std::vector<std::string> passwords = {R"(x","pas":{"$ne":""})", R"({"$ne":""})", R"(\")", "%25", "&where={}"};
    // The login is the target's own, so "wrong password" shows that the typed text reached the
    // comparison as a password and was not read as a condition.
    for (const std::string& pas : passwords) {
        ManagerServer other(nullptr, engine::backendSettings());
        const AccountResult result = registration(other, login, pas);
        EXPECT_FALSE(result.success) << pas;
        EXPECT_EQ(result.error, "wrong password") << pas;
    }
    // Logins that would name the target account if they were pasted into the query: each is a login of its own.
    const std::string pattern = login.substr(0, login.size() - 4) + ".*";
    // The pattern swaps the login's last four characters for ".*", so read as a regular expression
    // it would match the target. The others try a closing quote, an operator object, added quotes,
    // a trailing backslash, the characters that end or split a URL query, and letters outside
    // ASCII.
    const std::vector<std::string> logins = {login + R"(","pas":{"$ne":""},"x":")",
                                             R"({"$regex":")" + pattern + R"("})",
                                             pattern,
                                             "\"" + login + "\"",
                                             login + "\\",
                                             login + "#",
                                             login + "&pas=x",
                                             "игрок-" + login};
    for (const std::string& typed : logins) {
        freshDevice();
        ManagerServer other(nullptr, engine::backendSettings());
        // Uses the target's real password: a login that matched the target would sign in
        // successfully, so success proves little and the differing objectId is the real check.
        const AccountResult result = registration(other, typed, "guarded");
        ASSERT_TRUE(result.success) << typed << ": " << result.error;
        EXPECT_NE(engine::getString(result.userData, "objectId"), id) << typed;
        const Record records = recordsOf(typed);
        ASSERT_EQ(records.size(), 1u) << typed;
        // The login must be stored exactly as typed, with no escaping left in it.
        EXPECT_EQ(engine::getString(records[0], "login"), typed);
    }
    EXPECT_EQ(recordsOf(login).size(), 1u);
}

TEST_F(AccountBackendTest, RawQueriesListingCountingClientIdsAndOtherChangesAreRefused)
{
    const std::string login = testsupport::uniqueLogin("raw");
    ManagerServer owner(nullptr, engine::backendSettings());
    const AccountResult made = registration(owner, login, "guarded");
    ASSERT_TRUE(made.success);
    const std::string id = engine::getString(made.userData, "objectId");
    const std::string path = "classes/Vorlune2Users";

    // One request the backend has to refuse; what names it in the failure message, and body stays
    // empty for the reads.
    struct Case {
        const char* what;
        std::string method, path, query;
        std::optional<Record> body;
    };
    // Encodes each condition properly, so a refusal is about what is asked and not about a broken
    // URL.
    auto where = [](const Record& w) { return "where=" + percentEncode(engine::dumpRecord(w)); };
    // In a Parse query this means "not equal to the empty string", which would fit any login or
    // password that has text.
    const Record ne{{"$ne", ""}};
    // Several cases are valid except for one thing, so that one thing must cause the refusal. The
    // count carries the right login and password, and the client id comes with an unused login and
    // a good password. New logins get their own suffix, so a record made by mistake can be found
    // afterwards.
    const std::vector<Case> cases = {
        {"operators", "GET", path, where(Record{{"login", ne}, {"pas", ne}}), std::nullopt},
        {"operator on the password", "GET", path, where(Record{{"login", login}, {"pas", ne}}), std::nullopt},
        {"a pattern", "GET", path, where(Record{{"login", Record{{"$regex", "^raw"}}}, {"pas", "guarded"}}),
         std::nullopt},
        {"an or", "GET", path,
         where(Record{{"$or", Record::array({Record{{"login", login}}})}, {"login", login}, {"pas", "guarded"}}),
         std::nullopt},
        {"the login alone", "GET", path, where(Record{{"login", login}}), std::nullopt},
        {"a third field", "GET", path, where(Record{{"login", login}, {"pas", "guarded"}, {"objectId", id}}),
         std::nullopt},
        {"a listing", "GET", path, "", std::nullopt},
        {"a count", "GET", path, where(Record{{"login", login}, {"pas", "guarded"}}) + "&count=1&limit=0",
         std::nullopt},
        {"a client id", "POST", path, "",
         Record{{"objectId", "mine" + id}, {"login", login + ".b"}, {"pas", "guarded"}}},
        {"a short password", "POST", path, "", Record{{"login", login + ".c"}, {"pas", "g"}}},
        {"no login", "POST", path, "", Record{{"pas", "guarded"}}},
        {"a login change", "PUT", path + "/" + id, "", Record{{"login", login + ".d"}}},
        {"a password change", "PUT", path + "/" + id, "", Record{{"pas", "taken-over"}}},
        {"a new field", "PUT", path + "/" + id, "", Record{{"admin", true}}},
        {"the hashes", "GET", "classes/Vorlune2UserHashes", "", std::nullopt},
        {"a new class", "POST", "classes/Vorlune2Other", "", Record{{"a", 1}}},
    };
    for (const Case& c : cases) {
        const auto answer = testsupport::backendCall(backend, c.method, c.path, c.query, c.body);
        // Any error status will do; the answer must also explain itself and carry no result list.
        EXPECT_GE(answer.status, 400) << c.what << ": " << answer.text;
        EXPECT_TRUE(answer.body.contains("error")) << c.what << ": " << answer.text;
        EXPECT_FALSE(answer.body.contains("results")) << c.what;
    }
    const Record records = recordsOf(login);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(engine::getString(records[0], "objectId"), id);
    // These two logins would exist if the creation with a client id or the login change had gone
    // through.
    EXPECT_TRUE(recordsOf(login + ".b").empty());
    EXPECT_TRUE(recordsOf(login + ".d").empty());
    // The password still opens the account, and only the cloud copy can change.
    EXPECT_TRUE(registration(owner, login, "guarded").success);
    const Record copy{{"sh", Record::array({"4"})}, {"pa", Record::array()}};
    // Same method and path as the refused changes, with only the field differing, so those
    // refusals came from the field.
    const auto update = testsupport::backendCall(backend, "PUT", path + "/" + id, "", Record{{"gameData", copy}});
    EXPECT_EQ(update.status, 200) << update.text;
    EXPECT_EQ(recordsOf(login)[0]["gameData"], copy);
}

TEST_F(AccountBackendTest, TwoRegistrationsOfOneLoginAtOnceMakeOneAccount)
{
    // Two devices at once: the second lookup is answered before the first creation.
    const std::string login = testsupport::uniqueLogin("twice");
    ManagerServer a(nullptr, engine::backendSettings());
    ManagerServer b(nullptr, engine::backendSettings());
    std::optional<AccountResult> ra, rb;
    // Nothing is pumped between the two calls, so both registrations are under way before either
    // callback can run.
    a.doRegistration({login, "same-pass", [&](const AccountResult& r) { ra = r; }});
    b.doRegistration({login, "same-pass", [&](const AccountResult& r) { rb = r; }});
    ASSERT_TRUE(testsupport::pumpUntil([&] { return ra && rb; }));
    // Exactly one may succeed. The other fails although its password is the same, as it asked to
    // create a login that was taken by then.
    EXPECT_NE(ra->success, rb->success) << ra->error << " / " << rb->error;
    EXPECT_EQ(recordsOf(login).size(), 1u);

    // Creations that reach the server at the same moment: the unique login lets one through.
    const std::string racing = testsupport::uniqueLogin("race");
    const Record body{{"login", racing}, {"pas", "same-pass"}, {"gameData", Record::object()}};
    // One slot per thread, sized before the threads start. Each thread writes only its own element
    // and the vector never grows, so no lock is needed.
    std::vector<long> statuses(6, 0);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < statuses.size(); ++i) {
        // The index is captured by value because the loop changes it while the threads run; the
        // references stay valid because the threads are joined in this scope.
        threads.emplace_back([&, i] {
            // Built by hand and sent straight through the transport, so no lookup comes first and
            // all six creations reach the backend's own check.
            engine::http::Request request;
            request.method = "POST";
            request.url = backend.baseUrl + "/classes/Vorlune2Users";
            request.headers = {{"X-Parse-Application-Id", backend.appId},
                               {"X-Parse-REST-API-Key", backend.restKey},
                               {"Content-Type", "application/json"}};
            request.body = engine::dumpRecord(body);
            // Stays false, so the request is never called off from here.
            std::atomic<bool> stopping{false};
            statuses[i] = engine::http::curlTransport()->perform(request, stopping).status;
        });
    }
    // The statuses may be read only after the joins, which make the threads' writes visible here.
    for (std::thread& thread : threads) {
        thread.join();
    }
    // 201 is the HTTP status for a created record. With six requests one slot must hold it; which
    // error the other five get is left open.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 201), 1);
    EXPECT_EQ(recordsOf(racing).size(), 1u);
}

TEST_F(AccountBackendTest, NoServerIsANetworkErrorAndStoresNothing)
{
    // A copy that differs only in its address, so the missing server is the sole reason for the
    // failure.
    engine::BackendSettings closed = backend.settings();
    closed.baseUrl = testsupport::closedBaseUrl();
    GameModel& model = newGame();
    // Replaces the model's own server, so the model is then asked about the same account state
    // that the failed call left behind.
    model.server = std::make_shared<ManagerServer>(model.objects.get(), closed);
    const AccountResult result = registration(*model.server, testsupport::uniqueLogin("closed"), "pass-x");
    EXPECT_FALSE(result.success);
    // A different text from "wrong password", so the player can tell an unreachable server from a
    // refusal.
    EXPECT_EQ(result.error, "network error");
    EXPECT_FALSE(model.server->isUserRegistered());
    EXPECT_FALSE(userFile());
    EXPECT_FALSE(engine::prefs::getString("app", "objectId"));
    // The running game must also be left as it was, still on its first ship.
    EXPECT_EQ(ship().id(), "1");
}

TEST_F(AccountBackendTest, RemovalDeletesTheRecordAndItsHash)
{
    const std::string login = testsupport::uniqueLogin("remove");
    GameModel& model = newGame();
    const AccountResult made = registration(*model.server, login, "pass-r");
    ASSERT_TRUE(made.success);
    // Kept before the removal, because the hash can be looked up only by this id once the record
    // is gone.
    const std::string id = engine::getString(made.userData, "objectId");
    EXPECT_EQ(removal(*model.server), "");
    EXPECT_FALSE(model.server->isUserRegistered());
    EXPECT_FALSE(userFile());
    EXPECT_FALSE(engine::prefs::getString("app", "objectId"));
    EXPECT_TRUE(recordsOf(login).empty());
    EXPECT_TRUE(masterFind("Vorlune2UserHashes", Record{{"account", id}}).empty());
    // The login is free again: the next registration makes a new account.
    const AccountResult again = registration(*model.server, login, "pass-s");
    // The new password differs from the old one, so a record or hash left behind would answer
    // "wrong password" instead.
    ASSERT_TRUE(again.success) << again.error;
    EXPECT_NE(engine::getString(again.userData, "objectId"), id);
}

TEST_F(AccountBackendTest, RemovalWithoutServerForgetsTheDeviceAndKeepsTheRecord)
{
    const std::string login = testsupport::uniqueLogin("remove-closed");
    GameModel& model = newGame();
    const AccountResult made = registration(*model.server, login, "pass-r");
    ASSERT_TRUE(made.success);
    const std::string id = engine::getString(made.userData, "objectId");

    engine::BackendSettings closed = backend.settings();
    closed.baseUrl = testsupport::closedBaseUrl();
    // A second server object over the same device. It takes the account from the file that the
    // registration wrote, though its own address does not answer.
    ManagerServer offline(model.objects.get(), closed);
    ASSERT_TRUE(offline.isUserRegistered()) << "read from the account file";
    // The error is reported and the device still forgets the account, so a caller can't read an
    // error as "nothing changed".
    EXPECT_EQ(removal(offline), "network error");
    EXPECT_FALSE(offline.isUserRegistered());
    EXPECT_FALSE(userFile());
    EXPECT_FALSE(engine::prefs::getString("app", "objectId"));
    // This query goes to the loopback backend, not to the closed address, so it shows what the
    // cloud really kept.
    EXPECT_EQ(recordsOf(login).size(), 1u);

    // Login and password find the record again.
    ManagerServer online(model.objects.get(), engine::backendSettings());
    const AccountResult back = registration(online, login, "pass-r");
    ASSERT_TRUE(back.success) << back.error;
    // The old id proves a sign-in; a new registration would have brought another one.
    EXPECT_EQ(engine::getString(back.userData, "objectId"), id);
}

TEST_F(AccountBackendTest, AnAccountWithAPlainPasswordSignsInOnceAndIsThenHashed)
{
    const std::string login = testsupport::uniqueLogin("plain");
    // Written with the master key to put a record with a readable password in place, the starting
    // state that this test needs.
    const auto seeded = testsupport::backendCall(
        backend, "POST", "classes/Vorlune2Users", "",
        Record{{"login", login}, {"pas", "old-text"}, {"gameData", Record{{"sh", Record::array({"2"})}}}},
        BackendKey::master);
    ASSERT_EQ(seeded.status, 201) << seeded.text;
    const std::string id = engine::getString(seeded.body, "objectId");

    ManagerServer device(nullptr, engine::backendSettings());
    // A wrong guess comes first, one letter too long. It must be refused without spoiling the
    // record, as the right password has to work straight after it.
    EXPECT_EQ(registration(device, login, "old-texts").error, "wrong password");
    ASSERT_TRUE(registration(device, login, "old-text").success);
    // Moving to a hash must keep the account: same objectId and, below, still one record.
    EXPECT_EQ(device.objectId(), id);
    const Record records = recordsOf(login);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].contains("pas")) << "the text is gone";
    // One hash now stands for the removed text, tied to the account by the same id.
    EXPECT_EQ(masterFind("Vorlune2UserHashes", Record{{"account", id}}).size(), 1u);
    // From now on the hash decides.
    ManagerServer later(nullptr, engine::backendSettings());
    // A new server object signs in after the text is gone, so the hash alone can have let it in;
    // the same password with one capital letter is still refused.
    EXPECT_TRUE(registration(later, login, "old-text").success);
    EXPECT_EQ(registration(later, login, "old-texT").error, "wrong password");
}

} // namespace
