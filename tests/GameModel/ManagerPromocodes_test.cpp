// Gift-code claims on a replaced transport: each outcome of the deletion with the ship saved after it, writes that
// fail between the steps, the start's retry, and the gift forms as the catalogue builds them.
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerPromocodes.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameModel/ModelFixture.hpp"

#include <engine/files.hpp>
#include <engine/http.hpp>
#include <engine/log.hpp>
#include <engine/prefs.hpp>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <mutex>
#include <set>

namespace {

using namespace std::chrono_literals;
using engine::Record;

enum class Reply { Ok, NotFound, OtherError, NotSent, NoAnswer };

// Answers each DELETE of a code with the next scripted reply and counts them; past the script, as the backend
// does: Ok while the record is there, NotFound once a deletion reached it.
class CodeBackend : public engine::http::Transport {
public:
    engine::http::Response perform(const engine::http::Request& request, const std::atomic<bool>&) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        const std::string code = request.url.substr(request.url.rfind('/') + 1);
        ++deletes[code];
        timeouts.push_back(request.timeoutMs);
        Reply reply = gone.count(code) ? Reply::NotFound : Reply::Ok;
        if (auto& queue = script[code]; !queue.empty()) {
            reply = queue.front();
            queue.pop_front();
        }
        if (reply == Reply::Ok || reply == Reply::NoAnswer) {
            gone.insert(code);
        }
        engine::http::Response response;
        switch (reply) {
        case Reply::Ok:
            response.status = 200;
            response.text = "{}";
            break;
        case Reply::NotFound:
            response.status = 404;
            response.text = R"({"code": 101, "error": "Object not found."})";
            break;
        case Reply::OtherError:
            response.status = 500;
            response.text = R"({"code": 1, "error": "Internal server error."})";
            break;
        case Reply::NotSent:
            response.error = "Couldn't connect to server";
            response.notSent = true;
            break;
        case Reply::NoAnswer:
            response.error = "Operation timed out";
            break;
        }
        return response;
    }
    int count(const std::string& code)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return deletes[code];
    }
    std::mutex mutex;
    std::map<std::string, std::deque<Reply>> script;
    std::map<std::string, int> deletes;
    std::set<std::string> gone;
    std::vector<long> timeouts;
};

const Record kTwoUnits{{"units", {{"soldiers", {{"id", "34"}}}, {"pandalorec", {{"id", "3"}}}}}};

class PromocodesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameModel::resetInstance();
        resetGlobals();
        fixture::clearDocuments();
        backend = std::make_shared<CodeBackend>();
        engine::http::setTransport(backend);
        logSink = engine::setLogSink([this](std::string_view line) { lines.emplace_back(line); });
        GameModel& model = GameModel::instance();
        model.applicationStart();
        model.startGame({true});
        model.tutorial->finishTutorial();
        model.saveShip();
    }
    void TearDown() override
    {
        engine::setWriteHook({});
        engine::http::waitForAnswers(5s);
        engine::http::pump();
        engine::setLogSink(logSink);
        engine::http::setTransport(nullptr);
        GameModel::resetInstance();
        resetGlobals();
        fixture::clearDocuments();
    }
    static void settle()
    {
        ASSERT_TRUE(engine::http::waitForAnswers(5s));
        engine::http::pump();
    }
    static ManagerPromocodes& codes() { return *GameModel::instance().promocodes; }
    static size_t livePartners()
    {
        auto* ship = dynamic_cast<GameShip*>(GameModel::instance().getShip().get());
        const ObjectList* list = ship && ship->stock() ? ship->stock()->listNamed("partners") : nullptr;
        return list ? list->size() : 0;
    }
    // What the ships save holds: the partners of the saved ship and the saved claims.
    static size_t savedPartners()
    {
        GameShipsData ships = GameModel::instance().objects->gameShips();
        auto* ship = dynamic_cast<GameShip*>(ships.ships[ships.currentId].get());
        const ObjectList* list = ship && ship->stock() ? ship->stock()->listNamed("partners") : nullptr;
        return list ? list->size() : 0;
    }
    static Record savedClaims()
    {
        const std::optional<Record> file = fixture::readSave("GameShips");
        return file ? engine::getArray(*file, ManagerPromocodes::kSaveField) : Record::array();
    }
    // The game stops here and is started again from its files.
    static void restart()
    {
        GameModel::resetInstance();
        GameModel& model = GameModel::instance();
        model.applicationStart();
        model.startGame();
    }
    std::vector<ClaimOutcome> claimWatched(const std::string& code, const Record& presents = kTwoUnits)
    {
        std::vector<ClaimOutcome> outcomes;
        const bool sent = codes().claim(code, presents, {}, [&outcomes](ClaimOutcome o) { outcomes.push_back(o); });
        if (sent) {
            settle();
        }
        return outcomes;
    }

    std::shared_ptr<CodeBackend> backend;
    engine::LogSink logSink;
    std::vector<std::string> lines;
};

// Each answer to the deletion, and the presses after a claim in doubt: what is granted, and what the ship save
// holds after each step.
TEST_F(PromocodesTest, EachAnswerToTheClaimGrantsOnceOrNothing)
{
    struct Case {
        const char* name;
        std::vector<Reply> replies;
        std::vector<ClaimOutcome> outcomes;
        size_t partnersAdded;
        bool stillSaved;
    };
    const std::vector<Case> cases{
        {"2xx", {Reply::Ok}, {ClaimOutcome::Granted}, 2, false},
        {"error answer", {Reply::NotFound}, {ClaimOutcome::Refused}, 0, false},
        {"not sent", {Reply::NotSent}, {ClaimOutcome::NotSent}, 0, false},
        {"in doubt", {Reply::NoAnswer}, {ClaimOutcome::InDoubt}, 0, true},
        {"in doubt, then 2xx", {Reply::NoAnswer, Reply::Ok}, {ClaimOutcome::InDoubt, ClaimOutcome::Granted}, 2, false},
        {"in doubt, then gone",
         {Reply::NoAnswer, Reply::NotFound},
         {ClaimOutcome::InDoubt, ClaimOutcome::Granted},
         2,
         false},
        {"in doubt twice", {Reply::NoAnswer, Reply::NoAnswer}, {ClaimOutcome::InDoubt, ClaimOutcome::InDoubt}, 0, true},
        {"in doubt, then not sent",
         {Reply::NoAnswer, Reply::NotSent},
         {ClaimOutcome::InDoubt, ClaimOutcome::InDoubt},
         0,
         true},
        {"in doubt, then another error",
         {Reply::NoAnswer, Reply::OtherError},
         {ClaimOutcome::InDoubt, ClaimOutcome::InDoubt},
         0,
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string code = "CODE" + std::to_string(++n);
        backend->script[code] = {c.replies.begin(), c.replies.end()};
        const size_t before = livePartners();
        std::vector<ClaimOutcome> outcomes;
        for (size_t press = 0; press < c.replies.size(); ++press) {
            for (ClaimOutcome o : claimWatched(code)) {
                outcomes.push_back(o);
            }
        }
        EXPECT_EQ(outcomes, c.outcomes) << c.name;
        EXPECT_EQ(backend->count(code), static_cast<int>(c.replies.size())) << c.name;
        EXPECT_EQ(livePartners(), before + c.partnersAdded) << c.name;
        EXPECT_EQ(savedPartners(), before + c.partnersAdded) << c.name;
        EXPECT_EQ(codes().isInDoubt(code), c.stillSaved) << c.name;
        const Record saved = savedClaims();
        const bool inFile = std::any_of(saved.begin(), saved.end(),
                                        [&](const Record& claim) { return engine::getString(claim, "code") == code; });
        EXPECT_EQ(inFile, c.stillSaved) << c.name;
        // After a grant the code is spent: another claim of it finds the record gone and adds nothing.
        if (c.partnersAdded > 0) {
            EXPECT_EQ(claimWatched(code), std::vector<ClaimOutcome>{ClaimOutcome::Refused}) << c.name;
            EXPECT_EQ(livePartners(), before + c.partnersAdded) << c.name;
            EXPECT_EQ(savedPartners(), before + c.partnersAdded) << c.name;
        }
    }
    EXPECT_EQ(backend->timeouts.front(), ManagerPromocodes::kDefaultClaimTimeoutMs);
}

// The claim is on disk before its deletion leaves; a claim in doubt survives the end of the game and the next
// start sends it once, granting once.
TEST_F(PromocodesTest, AClaimInDoubtIsSentOnceMoreAtTheNextStart)
{
    backend->script["LATE"] = {Reply::NoAnswer, Reply::NoAnswer, Reply::NotFound};
    const size_t before = livePartners();
    EXPECT_EQ(claimWatched("LATE"), std::vector<ClaimOutcome>{ClaimOutcome::InDoubt});
    ASSERT_EQ(savedClaims().size(), 1u);
    EXPECT_EQ(savedClaims()[0], (Record{{"code", "LATE"}, {"presents", kTwoUnits}}));

    restart();
    settle();
    EXPECT_EQ(backend->count("LATE"), 2) << "one retry at the start";
    EXPECT_TRUE(codes().isInDoubt("LATE"));
    EXPECT_EQ(livePartners(), before);

    restart();
    settle();
    EXPECT_EQ(backend->count("LATE"), 3);
    EXPECT_FALSE(codes().isInDoubt("LATE"));
    EXPECT_EQ(livePartners(), before + 2);
    EXPECT_TRUE(savedClaims().empty());
    restart();
    settle();
    EXPECT_EQ(backend->count("LATE"), 3);
    EXPECT_EQ(livePartners(), before + 2);
}

// A write refused at any step leaves the claim or the gift on disk, never both and never neither: a refused
// claim write sends nothing; a refused grant write is granted once, by the next start's retry.
TEST_F(PromocodesTest, AFailingWriteBetweenTheStepsNeverLosesOrDoublesTheGift)
{
    const size_t before = livePartners();
    int refused = 0;
    auto refuseShips = [&refused](int count) {
        engine::setWriteHook([&refused, count](const std::filesystem::path& path) {
            if (path.filename() == "GameShips" && refused < count) {
                ++refused;
                return false;
            }
            return true;
        });
    };

    refuseShips(1);
    EXPECT_TRUE(claimWatched("W1").empty());
    EXPECT_EQ(backend->count("W1"), 0) << "never sent unsaved";
    EXPECT_FALSE(codes().isRunning("W1"));
    EXPECT_EQ(livePartners(), before);

    // The claim is saved; the write of the grant fails and the game stops before any other save.
    engine::setWriteHook({});
    backend->script["W2"] = {Reply::Ok, Reply::NotFound};
    ASSERT_TRUE(codes().claim("W2", kTwoUnits));
    refused = 0;
    refuseShips(1);
    settle();
    engine::setWriteHook({});
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(livePartners(), before + 2);
    EXPECT_EQ(savedPartners(), before);
    EXPECT_EQ(savedClaims().size(), 1u);

    restart();
    settle();
    EXPECT_EQ(backend->count("W2"), 2);
    EXPECT_EQ(livePartners(), before + 2) << "granted once, by the retry";
    EXPECT_TRUE(savedClaims().empty());
}

// The forms as the catalogue builds them, and what a claim of each grants.
TEST_F(PromocodesTest, TheGiftFormsAndTheirGrants)
{
    GameModel& model = GameModel::instance();
    const std::string shipBefore = model.getShip()->id();
    ASSERT_EQ(shipBefore, "1");

    // Minerals are no main resource: the record goes and no balance changes.
    const Record minerals{{"resources", {{"minerals", 50}}}};
    const PromocodeGift mineralsGift = readPromocodeGift(minerals);
    EXPECT_EQ(mineralsGift.form, PromocodeGift::Form::Minerals);
    EXPECT_TRUE(mineralsGift.claimable());
    const auto balances = model.mainResources;
    EXPECT_EQ(claimWatched("MIN", minerals), std::vector<ClaimOutcome>{ClaimOutcome::Granted});
    EXPECT_EQ(backend->count("MIN"), 1);
    for (const auto& [name, value] : balances) {
        EXPECT_EQ(model.mainResources.at(name).rawValue(), value.rawValue()) << name;
    }

    // A higher ship goes to the screen's handler once; the handler that cannot take it leaves it to changeShip.
    const Record ship3{{"units", {{"ships", {{"id", "3"}}}}}};
    const PromocodeGift shipGift = readPromocodeGift(ship3);
    ASSERT_EQ(shipGift.form, PromocodeGift::Form::Ship);
    EXPECT_TRUE(shipGift.claimable());
    ASSERT_TRUE(shipGift.ship);
    int handed = 0;
    ASSERT_TRUE(codes().claim("SHIP3", ship3, [&](const ChangeShipParams& params) {
        ++handed;
        GameModel::instance().changeShip(params);
        return true;
    }));
    settle();
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(model.getShip()->id(), "3");
    const Record ship4{{"units", {{"ships", {{"id", "4"}}}}}};
    ASSERT_TRUE(codes().claim("SHIP4", ship4, [&](const ChangeShipParams&) { return false; }));
    settle();
    EXPECT_EQ(model.getShip()->id(), "4");
    EXPECT_EQ(savedClaims().size(), 0u);

    // A ship not above the current model would downgrade it: not claimable, nothing sent.
    const PromocodeGift lower = readPromocodeGift(ship3);
    EXPECT_EQ(lower.blocked, "shop_ship.disabledbuy");
    EXPECT_FALSE(codes().claim("LOWER", ship3));
    EXPECT_EQ(backend->count("LOWER"), 0);

    // Soldier and pandalorec: two partners and two pop-ups.
    const PromocodeGift units = readPromocodeGift(kTwoUnits);
    ASSERT_EQ(units.form, PromocodeGift::Form::Units);
    ASSERT_EQ(units.units.size(), 2u);
    EXPECT_TRUE(units.units[0].unit && units.units[1].unit);
    EXPECT_TRUE(units.claimable());
}

// Records that name what the catalogue lacks, or hold values of the wrong types: nothing claimable, one console
// line each, no crash and nothing sent.
TEST_F(PromocodesTest, UnknownAndMalformedPresentsAreNeverClaimed)
{
    const std::vector<std::pair<Record, PromocodeGift::Form>> cases{
        {Record{{"units", {{"ships", {{"id", "99"}}}}}}, PromocodeGift::Form::Ship},
        {Record{{"units", {{"soldiers", {{"id", "9999"}}}}}}, PromocodeGift::Form::Units},
        {Record{{"units", {{"dragons", {{"id", "1"}}}}}}, PromocodeGift::Form::Units},
        {Record{{"units", {{"soldiers", {{"id", Record::array({34})}}}}}}, PromocodeGift::Form::Units},
        {Record{{"units", {{"soldiers", "34"}}}}, PromocodeGift::Form::Units},
        {Record{{"resources", {{"minerals", "50"}}}}, PromocodeGift::Form::None},
        {Record{{"resources", {{"minerals", 2.5}}}}, PromocodeGift::Form::None},
        {Record{{"resources", {{"metals", 5}}}}, PromocodeGift::Form::None},
        {Record{{"units", 5}}, PromocodeGift::Form::None},
        {Record{{"units", Record::object()}}, PromocodeGift::Form::None},
        {Record{{"other", 1}}, PromocodeGift::Form::None},
        {Record("units"), PromocodeGift::Form::None},
        {Record(), PromocodeGift::Form::None},
    };
    int n = 0;
    for (const auto& [presents, form] : cases) {
        const std::string code = "BAD" + std::to_string(++n);
        lines.clear();
        const PromocodeGift gift = readPromocodeGift(presents);
        EXPECT_EQ(gift.form, form) << engine::dumpRecord(presents);
        EXPECT_FALSE(gift.claimable()) << engine::dumpRecord(presents);
        EXPECT_GE(lines.size(), 1u) << engine::dumpRecord(presents);
        EXPECT_FALSE(codes().claim(code, presents));
        EXPECT_EQ(backend->count(code), 0);
    }
    EXPECT_FALSE(codes().hasClaims());
}

} // namespace
