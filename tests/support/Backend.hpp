#pragma once
// The loopback test backend of the tests labelled `backend`. scripts/backend.sh starts it (CTest's fixture
// `backend` does so before the first of those tests and stops it after the last) and writes its address and keys
// to backend.json {baseUrl, appId, restKey, masterKey}: the file $VORLUNE_TEST_BACKEND_FILE names, else the
// build's own <build>/backend/backend.json. Each test uses logins of its own: the backend is shared.

#include "support/ScopedEnv.hpp"

#include <engine/backend_settings.hpp>
#include <engine/files.hpp>
#include <engine/http.hpp>
#include <engine/record.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <optional>
#include <random>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

struct LoopbackBackend {
    std::string baseUrl;
    std::string appId;
    std::string restKey;
    // Reaches every class; for tests that seed or inspect records.
    std::string masterKey;

    engine::BackendSettings settings() const { return {baseUrl, appId, restKey}; }
};

// While it lives, the game's own client talks to `baseUrl` (the backend's own unless given) with the backend's
// keys, through the VORLUNE_BACKEND_* variables a player's game reads; then the settings are what they were.
class BackendSettingsScope {
public:
    explicit BackendSettingsScope(const LoopbackBackend& backend) : BackendSettingsScope(backend, backend.baseUrl) {}
    BackendSettingsScope(const LoopbackBackend& backend, const std::string& baseUrl)
    {
        vars_.emplace(baseUrl, backend);
        engine::reloadBackendSettings();
    }
    ~BackendSettingsScope()
    {
        vars_.reset();
        engine::reloadBackendSettings();
    }
    BackendSettingsScope(const BackendSettingsScope&) = delete;
    BackendSettingsScope& operator=(const BackendSettingsScope&) = delete;

private:
    struct Vars {
        Vars(const std::string& baseUrl, const LoopbackBackend& backend)
            : url("VORLUNE_BACKEND_URL", baseUrl.c_str()), appId("VORLUNE_BACKEND_APP_ID", backend.appId.c_str()),
              restKey("VORLUNE_BACKEND_REST_KEY", backend.restKey.c_str())
        {
        }
        ScopedEnv url;
        ScopedEnv appId;
        ScopedEnv restKey;
    };
    std::optional<Vars> vars_;
};

inline std::string loopbackBackendFile()
{
    if (const char* file = std::getenv("VORLUNE_TEST_BACKEND_FILE"); file != nullptr && *file != '\0') {
        return file;
    }
#ifdef VORLUNE_TEST_BACKEND_FILE
    return VORLUNE_TEST_BACKEND_FILE;
#else
    return {};
#endif
}

// The running backend, or nothing when none runs.
inline std::optional<LoopbackBackend> readLoopbackBackend()
{
    const std::string file = loopbackBackendFile();
    const std::optional<std::string> text = file.empty() ? std::nullopt : engine::readFile(file);
    const std::optional<engine::Record> record = text ? engine::parseRecord(*text) : std::nullopt;
    if (!record || !record->is_object()) {
        return std::nullopt;
    }
    LoopbackBackend backend;
    backend.baseUrl = engine::getString(*record, "baseUrl");
    backend.appId = engine::getString(*record, "appId");
    backend.restKey = engine::getString(*record, "restKey");
    backend.masterKey = engine::getString(*record, "masterKey");
    if (backend.baseUrl.empty() || backend.appId.empty()) {
        return std::nullopt;
    }
    return backend;
}

// Reads the running backend into `out`; fails the test with one line when none runs. Call it under
// ASSERT_NO_FATAL_FAILURE.
inline void loadLoopbackBackend(LoopbackBackend& out)
{
    const std::optional<LoopbackBackend> backend = readLoopbackBackend();
    ASSERT_TRUE(backend) << "no loopback backend runs (" << loopbackBackendFile()
                         << "): start it with scripts/backend.sh start, or run ctest -L backend";
    out = *backend;
}

// A login no other test, of this run or an earlier one, uses.
inline std::string uniqueLogin(const std::string& stem)
{
    // Not the game's generator: tests seed that one.
    static const char* const digits = "0123456789abcdef";
    std::random_device device;
    std::string tag;
    for (int i = 0; i < 12; ++i) {
        tag += digits[device() % 16];
    }
    return stem + "-" + std::to_string(::getpid()) + "-" + tag + "@test.vorlune";
}

// The address of a backend that is not there: a loopback port nobody listens on.
inline std::string closedBaseUrl()
{
    int port = 9;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return "http://127.0.0.1:" + std::to_string(port) + "/1";
}

// Runs the engine's answers until `done` holds or the time is up; true when it holds.
template <typename Done> bool pumpUntil(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        engine::http::waitForAnswers(std::chrono::milliseconds(20));
        engine::http::pump();
    }
    return true;
}

// Game frames until `done` holds, the answers coming from a real server in real time; true when it holds.
template <typename Done> bool framesUntil(engine::testing::TestDriver& driver, Done done)
{
    return pumpUntil([&] {
        driver.frames(1);
        return done();
    });
}

enum class BackendKey { rest, master, none };

// One request straight to the backend, waited for, with the application id and the chosen key. `query` is sent
// as it stands (already encoded).
inline engine::http::Response backendCall(const LoopbackBackend& backend, const std::string& method,
                                          const std::string& path, const std::string& query = "",
                                          const std::optional<engine::Record>& body = std::nullopt,
                                          BackendKey key = BackendKey::rest)
{
    engine::http::Request request;
    request.method = method;
    request.url = backend.baseUrl + "/" + path + (query.empty() ? "" : "?" + query);
    request.headers = {{"X-Parse-Application-Id", backend.appId}, {"Content-Type", "application/json"}};
    if (key == BackendKey::rest) {
        request.headers.emplace_back("X-Parse-REST-API-Key", backend.restKey);
    } else if (key == BackendKey::master) {
        request.headers.emplace_back("X-Parse-Master-Key", backend.masterKey);
    }
    if (body) {
        request.body = engine::dumpRecord(*body);
    }
    std::optional<engine::http::Response> answer;
    engine::http::setTransport(engine::http::curlTransport());
    engine::http::request(std::move(request), [&answer](const engine::http::Response& r) { answer = r; });
    pumpUntil([&answer] { return answer.has_value(); });
    return answer ? *answer : engine::http::Response{};
}

} // namespace testsupport
