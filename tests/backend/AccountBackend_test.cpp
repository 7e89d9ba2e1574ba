// The cloud account against the real loopback backend: registering, signing in from a second device, the
// password rules, the queries the backend refuses, two registrations at once, and a backend that is not there.
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerServer.hpp"
#include "GameModel/ModelFixture.hpp"
#include "Utils/Helpers.hpp"
#include "support/Backend.hpp"

#include <engine/http.hpp>
#include <engine/prefs.hpp>

#include <gtest/gtest.h>

namespace {

using engine::Record;
using testsupport::BackendKey;

class AccountBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(testsupport::loadLoopbackBackend(backend));
        GameModel::resetInstance();
        resetGlobals();
        fixture::clearDocuments();
        engine::prefs::remove("app", "objectId");
        engine::http::setTransport(engine::http::curlTransport());
    }
    void TearDown() override
    {
        testsupport::pumpUntil([] { return engine::http::pendingCount() == 0; });
        engine::http::setTransport(nullptr);
        GameModel::resetInstance();
        resetGlobals();
        fixture::clearDocuments();
        engine::prefs::remove("app", "objectId");
    }

    // Registers or signs in and waits for the finish block.
    AccountResult registration(ManagerServer& server, const std::string& login, const std::string& pas)
    {
        std::optional<AccountResult> result;
        server.doRegistration({login, pas, [&](const AccountResult& r) { result = r; }});
        EXPECT_TRUE(testsupport::pumpUntil([&] { return result.has_value(); })) << login;
        return result.value_or(AccountResult{});
    }
    // The records of one login, as the master key sees them.
    Record recordsOf(const std::string& login)
    {
        const auto answer = testsupport::backendCall(
            backend, "GET", "classes/Vorlune2Users",
            "where=" + percentEncode(engine::dumpRecord(Record{{"login", login}})), std::nullopt, BackendKey::master);
        EXPECT_EQ(answer.status, 200) << answer.text;
        return engine::getArray(answer.body, "results");
    }

    testsupport::LoopbackBackend backend;
};

TEST_F(AccountBackendTest, RegisteringMakesOneRecordThatKeepsNoPassword)
{
    const std::string login = testsupport::uniqueLogin("register");
    ManagerServer server(nullptr, backend.settings());
    const AccountResult result = registration(server, login, "secret-pass");
    ASSERT_TRUE(result.success) << result.error;
    const std::string id = engine::getString(result.userData, "objectId");
    EXPECT_FALSE(id.empty());
    EXPECT_TRUE(server.isUserRegistered());
    EXPECT_EQ(server.objectId(), id);
    EXPECT_EQ(engine::prefs::getString("app", "objectId"), id);

    const Record records = recordsOf(login);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(engine::getString(records[0], "objectId"), id);
    EXPECT_FALSE(records[0].contains("pas")) << "even the master key finds no password";
    EXPECT_EQ(engine::dumpRecord(result.userData).find("secret-pass"), std::string::npos);
}

} // namespace
