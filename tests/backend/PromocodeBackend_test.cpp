// Gift codes against the real loopback backend: the lookup and claim of each form, codes with reserved
// characters, a code claimed twice, the game's claim racing a raw deletion, a deletion whose answer comes after
// the claim's deadline, and a backend that is not there. Each test seeds codes of its own over the master key.
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerPromocodes.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "GameModel/ModelFixture.hpp"
#include "Utils/Helpers.hpp"
#include "support/AccountGame.hpp"
#include "support/Backend.hpp"

#include <engine/backend_settings.hpp>
#include <engine/http.hpp>
#include <engine/log.hpp>
#include <engine/prefs.hpp>

#include <gtest/gtest.h>

#include <random>

namespace {

using engine::Record;
using testsupport::BackendKey;

const Record kTwoUnits{{"units", {{"soldiers", {{"id", "34"}}}, {"pandalorec", {{"id", "3"}}}}}};
const Record kShip3{{"units", {{"ships", {{"id", "3"}}}}}};
const Record kMinerals{{"resources", {{"minerals", 50}}}};

class PromocodeBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(testsupport::loadLoopbackBackend(backend));
        useBackend(backend.baseUrl);
        freshDevice();
    }
    void TearDown() override
    {
        testsupport::pumpUntil([] { return engine::http::pendingCount() == 0; });
        engine::http::setTransport(nullptr);
        freshDevice();
        settings.reset();
    }
    // The game's client talks to this address with the backend's keys.
    void useBackend(const std::string& baseUrl)
    {
        settings.reset();
        settings.emplace(backend, baseUrl);
    }
    static void freshDevice()
    {
        GameModel::resetInstance();
        resetGlobals();
        fixture::clearDocuments();
        engine::prefs::remove("app", "objectId");
    }
    // The game stops and is resumed from its files.
    static GameModel& resume()
    {
        GameModel::resetInstance();
        GameModel& model = GameModel::instance();
        model.applicationStart();
        model.startGame();
        return model;
    }
    static ManagerPromocodes& codes() { return *GameModel::instance().promocodes; }
    static size_t partners() { return accountgame::partners().size(); }

    // A code no other test or run uses, with `extra` in it.
    static std::string uniqueCode(const std::string& extra = "")
    {
        std::random_device device;
        std::string tag;
        for (int i = 0; i < 10; ++i) {
            tag += "0123456789abcdef"[device() % 16];
        }
        return "code-" + std::to_string(::getpid()) + "-" + tag + extra;
    }
    void seed(const std::string& code, const Record& presents, long answerDelayMs = 0) const
    {
        Record body{{"objectId", code}, {"presents", presents}};
        if (answerDelayMs > 0) {
            body["answerDelayMs"] = answerDelayMs;
        }
        const auto answer =
            testsupport::backendCall(backend, "POST", "classes/Vorlune2Promocodes", "", body, BackendKey::master);
        ASSERT_EQ(answer.status, 201) << answer.text;
    }
    bool exists(const std::string& code) const
    {
        const auto answer = testsupport::backendCall(
            backend, "GET", "classes/Vorlune2Promocodes/" + percentEncode(code), "", std::nullopt, BackendKey::master);
        return answer.status == 200;
    }
    static ParseRequestResult lookUp(const std::string& code)
    {
        std::optional<ParseRequestResult> result;
        GameModel::instance().times->getParseRequest(
            {"Vorlune2Promocodes", code, [&](const ParseRequestResult& r) { result = r; }});
        EXPECT_TRUE(testsupport::pumpUntil([&] { return result.has_value(); }));
        return result.value_or(ParseRequestResult{});
    }
    static std::vector<ClaimOutcome> claim(const std::string& code, const Record& presents)
    {
        std::vector<ClaimOutcome> outcomes;
        if (!codes().claim(code, presents, {}, [&](ClaimOutcome o) { outcomes.push_back(o); })) {
            return outcomes;
        }
        EXPECT_TRUE(testsupport::pumpUntil([&] { return !outcomes.empty(); }, std::chrono::seconds(30)));
        return outcomes;
    }

    testsupport::LoopbackBackend backend;
    std::optional<testsupport::BackendSettingsScope> settings;
};

TEST_F(PromocodeBackendTest, EachFormIsFoundClaimedAndGone)
{
    accountgame::newGame();
    const std::string units = uniqueCode("-units");
    const std::string ship = uniqueCode("-ship");
    const std::string minerals = uniqueCode("-minerals");
    seed(units, kTwoUnits);
    seed(ship, kShip3);
    seed(minerals, kMinerals);

    for (const auto& [code, presents] : {std::pair{units, kTwoUnits}, {ship, kShip3}, {minerals, kMinerals}}) {
        const ParseRequestResult found = lookUp(code);
        ASSERT_TRUE(found.value) << code << " " << found.error;
        EXPECT_EQ(engine::getString(found.data, "objectId"), code);
        EXPECT_EQ(engine::getRecord(found.data, "presents"), presents);
    }
    const size_t before = partners();
    const auto balances = GameModel::instance().mainResources;
    EXPECT_EQ(claim(units, kTwoUnits), std::vector<ClaimOutcome>{ClaimOutcome::Granted});
    EXPECT_EQ(claim(ship, kShip3), std::vector<ClaimOutcome>{ClaimOutcome::Granted});
    EXPECT_EQ(claim(minerals, kMinerals), std::vector<ClaimOutcome>{ClaimOutcome::Granted});
    for (const std::string& code : {units, ship, minerals}) {
        EXPECT_FALSE(exists(code)) << code;
        EXPECT_FALSE(lookUp(code).value) << code;
    }
    for (const auto& [name, value] : balances) {
        EXPECT_EQ(GameModel::instance().mainResources.at(name).rawValue(), value.rawValue()) << name;
    }

    resume();
    EXPECT_EQ(partners(), before + 2);
    EXPECT_EQ(accountgame::ship().id(), "3");
    EXPECT_FALSE(codes().hasClaims());
}

// A code with reserved characters names its own record and no other; claimed again it gives nothing.
TEST_F(PromocodeBackendTest, ReservedCharactersReachOneRecordAndASpentCodeGivesNothing)
{
    accountgame::newGame();
    const std::string stem = uniqueCode();
    const std::string odd = stem + "/x?y#z %2E..";
    seed(stem, kMinerals);
    seed(odd, kTwoUnits);
    const ParseRequestResult found = lookUp(odd);
    ASSERT_TRUE(found.value) << found.error;
    EXPECT_EQ(engine::getRecord(found.data, "presents"), kTwoUnits);

    const size_t before = partners();
    EXPECT_EQ(claim(odd, kTwoUnits), std::vector<ClaimOutcome>{ClaimOutcome::Granted});
    EXPECT_FALSE(exists(odd));
    EXPECT_TRUE(exists(stem)) << "the record beside it stays";
    EXPECT_EQ(claim(odd, kTwoUnits), std::vector<ClaimOutcome>{ClaimOutcome::Refused});
    EXPECT_EQ(partners(), before + 2);
    EXPECT_FALSE(codes().hasClaims());
}

// The game's claim and a raw deletion of the same code at once: one of them succeeds, and the game grants
// exactly when its own did.
TEST_F(PromocodeBackendTest, AClaimRacingAnotherDeletionGrantsOnlyWhenItsOwnSucceeded)
{
    accountgame::newGame();
    const Record soldier{{"units", {{"soldiers", {{"id", "34"}}}}}};
    int granted = 0;
    for (int round = 0; round < 20; ++round) {
        const std::string code = uniqueCode("-race");
        seed(code, soldier);
        const size_t before = partners();
        std::vector<ClaimOutcome> outcomes;
        ASSERT_TRUE(codes().claim(code, soldier, {}, [&](ClaimOutcome o) { outcomes.push_back(o); }));
        const auto raw =
            testsupport::backendCall(backend, "DELETE", "classes/Vorlune2Promocodes/" + percentEncode(code));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !outcomes.empty(); }));
        ASSERT_EQ(outcomes.size(), 1u);
        const bool mine = outcomes[0] == ClaimOutcome::Granted;
        EXPECT_NE(mine, raw.status == 200) << code << " " << raw.text;
        EXPECT_EQ(partners(), before + (mine ? 1 : 0)) << code;
        EXPECT_TRUE(mine || outcomes[0] == ClaimOutcome::Refused) << code;
        granted += mine ? 1 : 0;
    }
    EXPECT_FALSE(codes().hasClaims());
    std::cout << "the game won " << granted << " of 20 races\n";
}

// The record goes but its answer comes after the claim's deadline: the claim is in doubt and stays saved; the next
// press grants once, and in another run the next start does.
TEST_F(PromocodeBackendTest, ALateAnswerLeavesTheClaimInDoubtUntilARetryGrantsIt)
{
    accountgame::newGame();
    const std::string pressed = uniqueCode("-late");
    const std::string restarted = uniqueCode("-late2");
    seed(pressed, kTwoUnits, 1500);
    seed(restarted, kTwoUnits, 1500);
    codes().claimTimeoutMs = 500;
    const size_t before = partners();

    EXPECT_EQ(claim(pressed, kTwoUnits), std::vector<ClaimOutcome>{ClaimOutcome::InDoubt});
    EXPECT_TRUE(codes().isInDoubt(pressed));
    EXPECT_FALSE(exists(pressed));
    EXPECT_EQ(partners(), before);
    EXPECT_EQ(claim(pressed, kTwoUnits), std::vector<ClaimOutcome>{ClaimOutcome::Granted});
    EXPECT_EQ(partners(), before + 2);

    EXPECT_EQ(claim(restarted, kTwoUnits), std::vector<ClaimOutcome>{ClaimOutcome::InDoubt});
    EXPECT_FALSE(exists(restarted));
    resume();
    ASSERT_TRUE(testsupport::pumpUntil([] { return !GameModel::instance().promocodes->hasClaims(); }));
    EXPECT_EQ(partners(), before + 4);
    resume();
    testsupport::pumpUntil([] { return engine::http::pendingCount() == 0; });
    EXPECT_EQ(partners(), before + 4) << "granted once";
}

// A late answer inside the claim's deadline is applied when it comes.
TEST_F(PromocodeBackendTest, ALateAnswerInsideTheDeadlineIsGrantedOnce)
{
    accountgame::newGame();
    const std::string code = uniqueCode("-slow");
    seed(code, kTwoUnits, 1500);
    const size_t before = partners();
    EXPECT_EQ(claim(code, kTwoUnits), std::vector<ClaimOutcome>{ClaimOutcome::Granted});
    EXPECT_EQ(partners(), before + 2);
    EXPECT_FALSE(codes().hasClaims());
}

// No server at the address: nothing is found, and a claim spends nothing and stays nowhere.
TEST_F(PromocodeBackendTest, WithoutAServerNothingChanges)
{
    const std::string code = uniqueCode("-offline");
    seed(code, kTwoUnits);
    useBackend(testsupport::closedBaseUrl());
    accountgame::newGame();
    const ParseRequestResult found = lookUp(code);
    EXPECT_FALSE(found.value);
    EXPECT_TRUE(found.notSent) << found.error;
    const size_t before = partners();
    EXPECT_EQ(claim(code, kTwoUnits), std::vector<ClaimOutcome>{ClaimOutcome::NotSent});
    EXPECT_EQ(partners(), before);
    EXPECT_FALSE(codes().hasClaims());
    EXPECT_TRUE(exists(code));
}

} // namespace
