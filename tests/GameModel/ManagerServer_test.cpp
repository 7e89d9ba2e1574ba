// The cloud account on a replaced transport: the requests it sends, the answer rule, the merge of the cloud copy,
// the account file, the silent sign-ins and the answers that come too late.
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerServer.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameModel/ModelFixture.hpp"
#include "Utils/Globals.hpp"
#include "support/AccountGame.hpp"
#include "support/PercentDecode.hpp"

#include <engine/http.hpp>
#include <engine/log.hpp>
#include <engine/prefs.hpp>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using engine::Record;

// Answers "METHOD path" (the address after the base, without its query) from a script; anything else gets no
// answer at all. A gated request waits until the test opens the gate.
class ScriptedBackend : public engine::http::Transport {
public:
    // Runs off the test's thread, since a gated call blocks here while the test goes on and later
    // opens the gate. The request is recorded before any wait or lookup, so a held or unscripted
    // request is counted too. Tests fill the script and the gate before they send, because both
    // are read here.
    engine::http::Response perform(const engine::http::Request& request, const std::atomic<bool>&) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        requests.push_back(request);
        std::string path = request.url.substr(request.url.find("/1/") + 3);
        path = path.substr(0, path.find('?'));
        const std::string key = request.method + " " + path;
        if (key == gated) {
            // The wait releases the mutex while it blocks, so open() and count() can still take
            // it. The predicate lets a request through at once if the gate was opened before it
            // arrived.
            opened.wait(lock, [this] { return gateOpen; });
        }
        engine::http::Response response;
        auto it = script.find(key);
        if (it == script.end()) {
            // The status is left unset and only the transport error is filled in, which the
            // account code reports as "network error".
            response.error = "connection refused";
            return response;
        }
        response.status = it->second.first;
        response.text = it->second.second;
        return response;
    }
    // The flag changes under the same mutex the waiting request checks it with, so the wake-up
    // cannot fall between its check and its sleep.
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        gateOpen = true;
        opened.notify_all();
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return requests.size();
    }
    std::mutex mutex;
    std::condition_variable opened;
    // In order of arrival. Tests read it directly once the answers are in, and use count() for the
    // locked size.
    std::vector<engine::http::Request> requests;
    // Status and body text by exact key. An entry is not used up, so the same request gets the
    // same answer until the test changes it.
    std::map<std::string, std::pair<long, std::string>> script;
    // Holds back one key only. Left empty it gates nothing, because a real key has at least the
    // space between method and path.
    std::string gated;
    // Nothing sets this back to false, so a test can hold requests back once.
    bool gateOpen = false;
};

std::string header(const engine::http::Request& request, const std::string& name)
{
    for (const auto& [key, value] : request.headers) {
        if (key == name) {
            return value;
        }
    }
    return "<none>";
}

// Lookup and creation share one path and differ only in the method, so a script can answer the two
// steps of a registration separately.
const char* const kLookup = "GET classes/Vorlune2Users";
const char* const kCreate = "POST classes/Vorlune2Users";
const char* const kGetA = "GET classes/Vorlune2Users/A1";
const char* const kDeleteA = "DELETE classes/Vorlune2Users/A1";

// SetUp makes no service: a ManagerServer picks up the account file and the preference when it is
// made, so each test first puts those in place and then builds its own, either alone through
// service() or inside the model.
class ManagerServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameModel::resetInstance();
        resetGlobals();
        fixture::clearDocuments();
        // The id is a preference and not a document, so it is cleared on its own. One left by
        // another test would make a new service start out registered.
        engine::prefs::remove("app", "objectId");
        backend = std::make_shared<ScriptedBackend>();
        engine::http::setTransport(backend);
        settings.baseUrl = "https://backend.test/1";
        settings.appId = "APPID";
        settings.restKey = "RESTKEY";
        // The sink writes into this fixture's lines, so TearDown has to put the former sink back
        // before the fixture is gone.
        logSink = engine::setLogSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override
    {
        // The gate is opened first, or a request still held would use up the whole wait below.
        // Late answers are then delivered while the sink, the transport and the model still exist,
        // and only after that are those taken down.
        backend->open();
        engine::http::waitForAnswers(5s);
        engine::http::pump();
        engine::setLogSink(logSink);
        engine::http::setTransport(nullptr);
        GameModel::resetInstance();
        resetGlobals();
        fixture::clearDocuments();
        engine::prefs::remove("app", "objectId");
    }
    // The wait lets the transport finish and pump() then runs the callbacks on the test's thread.
    // Two rounds cover a registration, where the lookup's callback sends the creation; a longer
    // chain would need another round. A failed ASSERT here leaves only this helper, not the test
    // that called it.
    void settle()
    {
        ASSERT_TRUE(engine::http::waitForAnswers(5s));
        engine::http::pump();
        // A second request sent from an answer.
        ASSERT_TRUE(engine::http::waitForAnswers(5s));
        engine::http::pump();
    }
    // A game past its tutorial, so changes of the ship are kept and saved.
    static GameModel& game() { return accountgame::newGame(); }
    static GameShip& ship() { return accountgame::ship(); }
    static ObjectList partners() { return accountgame::partners(); }
    static GameObjectPtr unit(const char* family, const char* id) { return accountgame::unit(family, id); }
    // Without an objects manager the service can still send requests and call back. The result is
    // separate from model.server, so a test that goes through the model has to assign its own
    // there.
    std::unique_ptr<ManagerServer> service(ManagerObjects* objects = nullptr)
    {
        return std::make_unique<ManagerServer>(objects, settings);
    }
    // Reads the file from disk and not the service's memory, so it shows what the next start would
    // find. Empty when there is no such file.
    static std::optional<Record> userFile() { return fixture::readSave("user"); }

    std::shared_ptr<ScriptedBackend> backend;
    engine::BackendSettings settings;
    engine::LogSink logSink;
    std::vector<std::string> lines;
};

// Each login and password holds characters that mean something in JSON, in a query or in
// percent-encoding. Whatever they are, the backend must read back the same two plain strings; in
// the last case the text shaped like a query operator has to stay text.
TEST_F(ManagerServerTest, TheLookupIsOneEncodedJsonTextWhateverIsTyped)
{
    struct Case {
        std::string login, pas;
    };
    const std::vector<Case> cases = {
        {"a\"b@x.ru", "p\"w"},
        {"back\\slash", "\\\\"},
        {"100%@x", "%25%"},
        {"a&where=x", "b&c=d"},
        {"#frag", "p#w"},
        {"игрок@почта.рф", "пароль"},
        {"x\",\"pas\":{\"$ne\":\"\"}", "x\",\"pas\":{\"$ne\":\"\"}"},
    };
    auto server = service();
    for (const Case& c : cases) {
        backend->requests.clear();
        server->doRegistration({c.login, c.pas, nullptr});
        settle();
        // Nothing is scripted, so each lookup fails. Only the first request's address matters
        // here.
        ASSERT_GE(backend->requests.size(), 1u) << c.login;
        const std::string url = backend->requests.front().url;
        const size_t query = url.find('?');
        ASSERT_NE(query, std::string::npos);
        const std::string value = url.substr(query + 1);
        ASSERT_EQ(value.rfind("where=", 0), 0u) << url;
        // The search starts at 6, just past "where=". A percent sign is allowed, since the
        // encoding itself uses it.
        EXPECT_EQ(value.find_first_of("&#\"\\ {}", 6), std::string::npos) << url;
        // Decoding exactly once must give the JSON text. The password "%25%" shows why: encoded it
        // is "%2525%25", and one decoding returns "%25%", while text sent unencoded would come
        // back as something else.
        const std::optional<Record> where = engine::parseRecord(testsupport::percentDecoded(value.substr(6)));
        ASSERT_TRUE(where) << url;
        EXPECT_EQ(*where, (Record{{"login", c.login}, {"pas", c.pas}})) << url;
    }
}

TEST_F(ManagerServerTest, TheAnswerRule)
{
    struct Case {
        long status;
        std::string transportError;
        Record body;
        bool success;
        std::string error;
    };
    // Success takes a 2xx status, a body that is an object and no error in it. An error text in
    // the body is passed on as it is, whether the status is 200 or 404; every other failure, such
    // as an empty 500, a null body or an array, becomes "network error".
    const std::vector<Case> cases = {
        {200, "", Record{{"objectId", "A1"}}, true, ""},
        {201, "", Record::object(), true, ""},
        {200, "", Record{{"error", "wrong password"}}, false, "wrong password"},
        {404, "", Record{{"code", 101}, {"error", "Object not found."}}, false, "Object not found."},
        {500, "", Record::object(), false, "network error"},
        {200, "", Record(), false, "network error"},
        {200, "", Record::array({1}), false, "network error"},
        {0, "connection refused", Record(), false, "network error"},
    };
    for (const Case& c : cases) {
        const ParseAnswer answer = ParseClient::judge(c.status, c.transportError, c.body);
        EXPECT_EQ(answer.success, c.success) << c.status << " " << engine::dumpRecord(c.body);
        EXPECT_EQ(answer.error, c.error) << c.status << " " << engine::dumpRecord(c.body);
    }
}

TEST_F(ManagerServerTest, EveryRequestCarriesTheHeadersAndTheTokenOnceGiven)
{
    game();
    // An empty result list means that no such account exists, which is what makes the service go
    // on to the creation.
    backend->script[kLookup] = {200, R"({"results": []})"};
    backend->script[kCreate] = {201, R"({"objectId": "A1", "sessionToken": "r:tok"})"};
    backend->script["GET classes/Vorlune2Promocodes/CODE7"] = {200, R"({"objectId": "CODE7", "error": "used"})"};
    auto& model = GameModel::instance();
    // The service is placed in the model because the gift request below goes out through the times
    // manager and must carry the token this service received.
    model.server = std::make_shared<ManagerServer>(model.objects.get(), settings);
    model.server->doRegistration({"me@x", "secret1", nullptr});
    settle();
    std::optional<ParseRequestResult> gift;
    model.times->getParseRequest({"Vorlune2Promocodes", "CODE7", [&](const ParseRequestResult& r) { gift = r; }});
    settle();

    ASSERT_EQ(backend->requests.size(), 3u);
    for (const auto& request : backend->requests) {
        EXPECT_EQ(header(request, "X-Parse-Application-Id"), "APPID");
        EXPECT_EQ(header(request, "X-Parse-REST-API-Key"), "RESTKEY");
        EXPECT_EQ(header(request, "Content-Type"), "application/json");
        EXPECT_EQ(header(request, "Accept"), "application/json");
    }
    // The lookup leaves before any token exists. The creation's answer brings one, so the third
    // request is the first that has to show it.
    EXPECT_EQ(header(backend->requests[0], "X-Parse-Session-Token"), "<none>");
    EXPECT_EQ(header(backend->requests[2], "X-Parse-Session-Token"), "r:tok");
    const std::optional<Record> body = engine::parseRecord(backend->requests[1].body);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["login"], "me@x");
    EXPECT_EQ((*body)["pas"], "secret1");
    // The creation uploads the current game along with the credentials; a new game has ship "1".
    EXPECT_EQ((*body)["gameData"]["sh"], Record::array({"1"}));
    // A 2xx answer that carries an error is no success.
    ASSERT_TRUE(gift);
    EXPECT_FALSE(gift->value);
    // The device keeps the id, the login and the token, never the password.
    EXPECT_EQ(*userFile(), (Record{{"objectId", "A1"}, {"login", "me@x"}, {"sessionToken", "r:tok"}}));
    EXPECT_EQ(engine::prefs::getString("app", "objectId"), "A1");
    EXPECT_TRUE(model.server->isUserRegistered());
    EXPECT_EQ(model.server->userLogin(), "me@x");
}

TEST_F(ManagerServerTest, SignInFindsTheAccountAndMergesItsCopy)
{
    game();
    // The cloud copy has ship "3" and the new game has ship "1", so the merge must raise the ship.
    backend->script[kLookup] = {
        200, R"({"results": [{"objectId": "A1", "login": "me@x", "gameData": {"sh": ["3"], "pa": []}}]})"};
    auto& model = GameModel::instance();
    auto server = service(model.objects.get());
    std::optional<AccountResult> result;
    server->doRegistration({"me@x", "secret1", [&](const AccountResult& r) { result = r; }});
    // Holds however fast the backend answers, because the answer reaches the service only when
    // settle() pumps.
    EXPECT_TRUE(server->isRegistrationPending());
    // A second submit while the first is pending sends nothing.
    server->doRegistration({"me@x", "secret1", nullptr});
    settle();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->success);
    // One request in total also proves that the second submit was swallowed.
    EXPECT_EQ(backend->count(), 1u) << "no creation after a found account";
    EXPECT_EQ(ship().id(), "3");
    EXPECT_EQ(engine::getString(*userFile(), "objectId"), "A1");
    EXPECT_FALSE(server->isRegistrationPending());
}

TEST_F(ManagerServerTest, FailedRegistrationsKeepTheDeviceWithoutAccount)
{
    struct Case {
        std::map<std::string, std::pair<long, std::string>> script;
        bool success;
        std::string error;
        // Console lines: bad answers get one each.
        size_t logged;
    };
    // In order: an error answer to the lookup, no answer at all, a 200 whose body is not JSON, a
    // refused creation, and a creation without an id. The last one reports success to the caller
    // and yet leaves the device unregistered, so success alone does not mean that an account is
    // stored.
    const std::vector<Case> cases = {
        {{{kLookup, {400, R"({"code": 141, "error": "wrong password"})"}}}, false, "wrong password", 0},
        {{}, false, "network error", 0},
        {{{kLookup, {200, "<html>busy</html>"}}}, false, "network error", 1},
        {{{kLookup, {200, R"({"results": []})"}}, {kCreate, {400, R"({"error": "login taken"})"}}},
         false,
         "login taken",
         0},
        // A creation answer without an id stores nothing, but the page gets it.
        {{{kLookup, {200, R"({"results": []})"}}, {kCreate, {201, R"({"createdAt": "now"})"}}}, true, "", 1},
    };
    for (const Case& c : cases) {
        backend->script = c.script;
        lines.clear();
        auto server = service(nullptr);
        std::optional<AccountResult> result;
        server->doRegistration({"me@x", "hunter22", [&](const AccountResult& r) { result = r; }});
        settle();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->success, c.success) << c.error;
        EXPECT_EQ(result->error, c.error);
        EXPECT_FALSE(server->isUserRegistered());
        EXPECT_FALSE(userFile());
        EXPECT_FALSE(engine::prefs::getString("app", "objectId"));
        EXPECT_EQ(lines.size(), c.logged) << c.error;
        // The console lines about bad answers must not repeat the password that was typed.
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find("hunter22"), std::string::npos) << line;
        }
    }
}

TEST_F(ManagerServerTest, AnAnswerAfterANewGameSavesThroughTheNewGamesFiles)
{
    // The menu's new game replaces the objects manager the service was made with while the lookup is out.
    GameModel& model = game();
    model.server = std::make_shared<ManagerServer>(model.objects.get(), settings);
    backend->script[kLookup] = {
        200, R"({"results": [{"objectId": "A1", "login": "me@x", "gameData": {"sh": ["3"], "pa": []}}]})"};
    // Set before the registration is sent, so the lookup stays out while the game below is
    // replaced.
    backend->gated = kLookup;
    std::optional<AccountResult> result;
    model.server->doRegistration({"me@x", "secret1", [&](const AccountResult& r) { result = r; }});
    model.removeGameData({true});
    model.startGame({true});
    // The new game needs its tutorial finished as well, or the ship merged from the late answer
    // would not be kept.
    model.tutorial->finishTutorial();
    backend->open();
    settle();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->success);
    EXPECT_EQ(engine::getString(*userFile(), "objectId"), "A1");
    EXPECT_EQ(ship().id(), "3") << "merged into the new game";
}

TEST_F(ManagerServerTest, ProcessGameDataTakesOnlyAHigherKnownShip)
{
    struct Case {
        const char* local;
        Record sh;
        const char* expected;
    };
    // The ids compare as numbers and only upwards: "4" replaces "2", but "2" replaces neither "4"
    // nor itself. An id that is no number, one outside the known ships and an empty list change
    // nothing, while the number 4 counts the same as the text "4".
    const std::vector<Case> cases = {
        {"2", Record::array({"4"}), "4"}, {"4", Record::array({"2"}), "4"}, {"2", Record::array({"2"}), "2"},
        {"2", Record::array({"x"}), "2"}, {"2", Record::array({"9"}), "2"}, {"2", Record::array(), "2"},
        {"2", Record::array({4}), "4"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh game, since a ship raised to "4" by one case would spoil
        // the next.
        GameModel::resetInstance();
        fixture::clearDocuments();
        GameModel& model = game();
        model.changeShip({c.local, unit("shopships", c.local)});
        // Setting up the local ship may write this file, so it is removed here; if it exists
        // afterwards, processGameData saved it.
        std::filesystem::remove(engine::documentsDir() / "GameShips");
        model.server->processGameData(Record{{"sh", c.sh}, {"pa", Record::array()}});
        EXPECT_EQ(ship().id(), c.expected) << engine::dumpRecord(c.sh);
        // The std::string makes this compare the texts and not two pointers.
        EXPECT_EQ(std::filesystem::exists(engine::documentsDir() / "GameShips"), c.expected != std::string(c.local))
            << engine::dumpRecord(c.sh) << ": a save exactly when something changed";
    }
}

TEST_F(ManagerServerTest, ProcessGameDataAddsTheMissingPartnersWithTheirIds)
{
    GameModel& model = game();
    GameObjectPtr gray = unit("gray", "1");
    ship().stock()->addObjectForOption(gray, ResourceTypes::type("stock", "partners"));
    std::filesystem::remove(engine::documentsDir() / "GameShips");
    // Partners are matched by "uniq": the gray one is already in the stock and is not added twice,
    // the soldier is created under the id from the copy, and the entry with an unknown family is
    // skipped without stopping the rest.
    model.server->processGameData(
        Record{{"sh", Record::array({"1"})},
               {"pa", Record::array({Record{{"id", "1"}, {"uniq", gray->uniqId()}, {"class", "gray"}},
                                     Record{{"id", "34"}, {"uniq", "u-34"}, {"class", "soldiers"}},
                                     Record{{"id", "1"}, {"uniq", "u-none"}, {"class", "nofamily"}}})}});
    ASSERT_EQ(partners().size(), 2u);
    // Compares pointers, so the partner already in the stock has to be the same object and not an
    // equal replacement.
    EXPECT_EQ(partners()[0], gray);
    EXPECT_EQ(partners()[1]->id(), "34");
    EXPECT_EQ(partners()[1]->uniqId(), "u-34");
    EXPECT_TRUE(std::filesystem::exists(engine::documentsDir() / "GameShips"));

    // The same copy again changes nothing and saves nothing.
    std::filesystem::remove(engine::documentsDir() / "GameShips");
    model.server->processGameData(
        Record{{"sh", Record::array()},
               {"pa", Record::array({Record{{"id", "34"}, {"uniq", "u-34"}, {"class", "soldiers"}}})}});
    EXPECT_EQ(partners().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(engine::documentsDir() / "GameShips"));

    // The copy of this game holds the immortal partners only, in stock order.
    ship().stock()->addObjectForOption(unit("soldiers", "3"), ResourceTypes::type("stock", "partners"));
    // The stock now holds three partners and the copy two, the soldier "3" being left out.
    const Record copy = model.server->configGameData();
    EXPECT_EQ(copy["sh"], Record::array({"1"}));
    ASSERT_EQ(copy["pa"].size(), 2u);
    EXPECT_EQ(copy["pa"][0], (Record{{"id", "1"}, {"uniq", gray->uniqId()}, {"class", "gray"}}));
    EXPECT_EQ(copy["pa"][1]["uniq"], "u-34");
    GameModel::resetInstance();
    // Without a game both fields are still there as empty arrays, so a reader of the copy need not
    // check for them.
    EXPECT_EQ(service()->configGameData(), (Record{{"pa", Record::array()}, {"sh", Record::array()}})) << "no game";
}

TEST_F(ManagerServerTest, TheAccountFileAndThePreference)
{
    ManagerObjects objects;
    ASSERT_TRUE(
        objects.saveObject(SaveObjectParams{"user", Record{{"objectId", "A1"}, {"login", "me"}, {"pas", "old"}}}));
    auto server = service(&objects);
    EXPECT_TRUE(server->isUserRegistered());
    // A password found in an older account file is gone from the disk once the service has read
    // it, while the id and the login stay.
    EXPECT_EQ(*userFile(), (Record{{"objectId", "A1"}, {"login", "me"}}));

    struct Case {
        const char* preference;
        const char* objectId;
    };
    // With no account file the id comes from the preference. It is taken only if longer than one
    // character: "B7" is accepted, while "B" and an empty text count as no account.
    for (const Case& c : {Case{"B7", "B7"}, Case{"B", ""}, Case{"", ""}}) {
        // The file has to go before each case, as an account read from it would hide the
        // preference.
        std::filesystem::remove(engine::documentsDir() / "user");
        engine::prefs::setString("app", "objectId", c.preference);
        auto fromPreference = service(&objects);
        EXPECT_EQ(fromPreference->objectId(), c.objectId) << c.preference;
        EXPECT_EQ(fromPreference->userLogin(), c.objectId) << "the id stands in for the login";
    }

    // A damaged file reads as no account, with one line.
    engine::writeFileAtomic(engine::documentsDir() / "user", "\x01garbage");
    // With the preference gone too, the damaged file is the only source left, so the result below
    // depends on it alone.
    engine::prefs::remove("app", "objectId");
    lines.clear();
    EXPECT_FALSE(service(&objects)->isUserRegistered());
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(ManagerServerTest, SilentSignInsSendOnlyWhenRegisteredAndResumed)
{
    GameModel& model = game();
    backend->script[kGetA] = {200, R"({"objectId": "A1", "login": "me", "gameData": {"sh": ["2"], "pa": []}})"};
    // Set before the service is made, because that is when it is read.
    engine::prefs::setString("app", "objectId", "A1");
    model.server = std::make_shared<ManagerServer>(model.objects.get(), settings);

    struct Case {
        bool debug;
        const char* t;
        size_t sent;
    };
    for (const Case& c : {Case{true, "applicationResume", 0}, Case{false, "applicationStart", 0},
                          Case{false, "applicationResume", 1}}) {
        backend->requests.clear();
        GLOBALS.debugMode = c.debug;
        model.server->applicationDidResume(c.t);
        model.server->startGame();
        settle();
        // startGame() sends one sign-in of its own outside debug mode, hence the added 1:
        // "applicationStart" gives 0 + 1 and "applicationResume" 1 + 1. In debug mode neither call
        // sends anything.
        EXPECT_EQ(backend->count(), c.debug ? 0u : c.sent + 1) << c.t;
    }
    GLOBALS.debugMode = false;
    EXPECT_EQ(ship().id(), "2");
    EXPECT_EQ(engine::getString(*userFile(), "login"), "me");

    // A token the backend no longer knows is dropped from the device.
    backend->script[kGetA] = {400, R"({"code": 209, "error": "Invalid session token"})"};
    model.server->parse().setSessionToken("r:old");
    model.server->startGame();
    settle();
    EXPECT_EQ(model.server->parse().sessionToken(), "");
    EXPECT_FALSE(userFile()->contains("sessionToken"));
    // Only the token is lost. The account id stays, so the device still counts as registered.
    EXPECT_TRUE(model.server->isUserRegistered());
}

TEST_F(ManagerServerTest, AResumeBeforeAGameIsLoadedSendsNothing)
{
    GameModel& model = GameModel::instance();
    model.applicationStart();
    ASSERT_FALSE(model.getShip());
    // The device is registered, so the absent ship is the only reason left for the resume to stay
    // silent.
    engine::prefs::setString("app", "objectId", "A1");
    model.server = std::make_shared<ManagerServer>(model.objects.get(), settings);
    model.server->applicationDidResume("applicationResume");
    settle();
    EXPECT_EQ(backend->count(), 0u);
}

TEST_F(ManagerServerTest, AnAnswerBegunBeforeARemovalIsDropped)
{
    GameModel& model = game();
    engine::prefs::setString("app", "objectId", "A1");
    auto server = service(model.objects.get());
    // The copy holds ship "4", above the local "1", so a late answer that was still merged would
    // show in the ship.
    backend->script[kGetA] = {200, R"({"objectId": "A1", "login": "me", "gameData": {"sh": ["4"]}})"};
    backend->gated = kGetA;
    std::optional<AccountResult> login;
    server->doLogin({"A1", [&](const AccountResult& r) { login = r; }});
    // The removal is answered first: no backend is set up for it, so it fails at once.
    engine::http::setTransport(nullptr);
    std::optional<bool> removed;
    server->removeAccount([&](bool ok, const std::string&) { removed = ok; });
    engine::http::pump();
    // Pumps until the removal's callback has run. waitForAnswers() would not do here, because the
    // gated sign-in is still out and would hold it until the timeout.
    while (!removed) {
        engine::http::pump();
    }
    EXPECT_FALSE(*removed);
    EXPECT_FALSE(server->isUserRegistered());
    backend->open();
    ASSERT_TRUE(engine::http::waitForAnswers(5s));
    engine::http::pump();
    ASSERT_TRUE(login);
    // The sign-in's callback is still called, with a failure, so whoever waits for it is not left
    // hanging.
    EXPECT_FALSE(login->success);
    EXPECT_FALSE(server->isUserRegistered()) << "the late answer restores nothing";
    EXPECT_FALSE(userFile());
    EXPECT_EQ(ship().id(), "1");
}

TEST_F(ManagerServerTest, RemovalForgetsTheAccountWhateverTheAnswer)
{
    for (const bool answered : {true, false}) {
        ManagerObjects objects;
        objects.saveObject(
            SaveObjectParams{"user", Record{{"objectId", "A1"}, {"login", "me"}, {"sessionToken", "t"}}});
        // The id is put in both places because both must be cleared: with only the file gone, the
        // next service would take the account back from the preference.
        engine::prefs::setString("app", "objectId", "A1");
        backend->script.clear();
        // In the second round the DELETE has no script and so gets no answer. The caller is told
        // of the failure, but the device must end up just as empty.
        if (answered) {
            backend->script[kDeleteA] = {200, "{}"};
        }
        auto server = service(&objects);
        std::optional<bool> removed;
        std::string error;
        server->removeAccount([&](bool ok, const std::string& why) {
            removed = ok;
            error = why;
        });
        settle();
        ASSERT_TRUE(removed);
        EXPECT_EQ(*removed, answered);
        EXPECT_EQ(error, answered ? "" : "network error");
        // The DELETE still has to carry the old token, although the service no longer holds one
        // afterwards.
        EXPECT_EQ(header(backend->requests.back(), "X-Parse-Session-Token"), "t");
        EXPECT_FALSE(server->isUserRegistered());
        EXPECT_EQ(server->userLogin(), "");
        EXPECT_FALSE(userFile());
        EXPECT_FALSE(engine::prefs::getString("app", "objectId"));
        EXPECT_EQ(server->parse().sessionToken(), "");
    }
}

} // namespace
