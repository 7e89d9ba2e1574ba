/*
 * Exercises the HTTP request queue, the libcurl transport and the backend settings. A request is
 * carried out by the installed transport on a worker thread; its answer then waits until pump()
 * runs the callback on the calling thread, which is why the tests call waitForAnswers() before
 * pump(). Fixture tests install a fake transport, while the curl tests talk to small loopback
 * servers that run on threads of their own. Transport and settings are shared by the whole
 * process, so tests put back a null transport, or remove backend.json and reload, before they end.
 */
#include "support/DeepJson.hpp"
#include "support/ScopedEnv.hpp"

#include <engine/backend_settings.hpp>
#include <engine/files.hpp>
#include <engine/http.hpp>
#include <engine/log.hpp>

#include "../../../engine/src/core/curl_library.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
namespace http = engine::http;
using namespace std::chrono_literals;

namespace {

// Answers every request with a scripted response and remembers what it was asked, and on which thread.
class FakeTransport : public http::Transport {
public:
    // Runs on a worker thread. The request is recorded before the throw, so a failing one is
    // remembered too. Tests read the two vectors without the lock, which works because they first
    // wait for the answers.
    http::Response perform(const http::Request& request, const std::atomic<bool>&) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request);
        threads.push_back(std::this_thread::get_id());
        // The exception's text comes back to the caller as the error of the response, here "socket
        // exploded".
        if (request.url == "throw") {
            throw std::runtime_error("socket exploded");
        }
        http::Response r;
        r.status = status;
        r.text = text;
        r.error = error;
        return r;
    }
    std::mutex mutex;
    std::vector<http::Request> requests;
    // Filled under the same lock as requests, so entry i is the thread that carried out
    // requests[i].
    std::vector<std::thread::id> threads;
    // The scripted answer. Tests set these three fields before they send, because perform() reads
    // them on another thread and the tests write them without the lock.
    long status = 200;
    std::string text = "{}";
    std::string error;
};

// Puts a fresh fake in place for each test, so recorded requests and scripted answers do not carry
// over.
class Http : public testing::Test {
protected:
    void SetUp() override
    {
        fake = std::make_shared<FakeTransport>();
        http::setTransport(fake);
    }
    // Drains what the test body left in flight before the fake is taken out, such as a last
    // request sent with a null callback. Otherwise its answer would still be pending when the next
    // test counts its own.
    void TearDown() override
    {
        ASSERT_TRUE(http::waitForAnswers(5s));
        http::pump();
        http::setTransport(nullptr);
    }
    // Delivers what is in flight now. A request sent by one of the callbacks it runs needs another
    // settle().
    void settle()
    {
        ASSERT_TRUE(http::waitForAnswers(5s));
        http::pump();
    }
    std::shared_ptr<FakeTransport> fake;
};

} // namespace

TEST_F(Http, AnswerArrivesOnceOnThePumpingThread)
{
    fake->text = R"({"objectId": "abc", "n": 3})";
    int calls = 0;
    http::Response got;
    std::thread::id callbackThread;
    // The fields are method, address, headers and body; the curl tests add a fifth, the time limit
    // in milliseconds.
    http::request({"POST", "https://example.test/classes/Users", {{"Content-Type", "application/json"}}, "{\"a\":1}"},
                  [&](const http::Response& r) {
                      ++calls;
                      got = r;
                      callbackThread = std::this_thread::get_id();
                  });
    EXPECT_EQ(calls, 0);
    // The worker may have finished by now, so this holds on each run only because an answer not
    // yet pumped still counts as pending.
    EXPECT_EQ(http::pendingCount(), 1u);
    ASSERT_TRUE(http::waitForAnswers(5s));
    EXPECT_EQ(calls, 0) << "answers wait for the frame loop";
    // The second pump shows that a delivered answer leaves the queue: calls must be 1, not 2.
    http::pump();
    http::pump();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(http::pendingCount(), 0u);
    EXPECT_TRUE(got.success);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(engine::getString(got.body, "objectId"), "abc");
    EXPECT_EQ(callbackThread, std::this_thread::get_id());

    // Stops here if nothing was recorded, since the next lines index the first entry.
    ASSERT_EQ(fake->requests.size(), 1u);
    EXPECT_EQ(fake->requests[0].method, "POST");
    EXPECT_EQ(fake->requests[0].body, "{\"a\":1}");
    ASSERT_EQ(fake->requests[0].headers.size(), 1u);
    EXPECT_NE(fake->threads[0], std::this_thread::get_id());
}

TEST_F(Http, OutcomesOfStatusesErrorsAndBodies)
{
    // Success follows the status: 200, 201 and 204 pass, while 404, 500 and 0 fail. A line is
    // logged just where a successful answer has text that is not JSON, so "not json" with 200
    // gives one line, but the HTML page with 500 and the empty text with 204 give none.
    const struct {
        long status;
        std::string text;
        const char* error;
        bool success;
        bool bodyIsObject;
        size_t logLines;
    } cases[] = {
        {201, R"({"ok": 1})", "", true, true, 0},
        {404, R"({"code": 101, "error": "Object not found."})", "", false, true, 0},
        {500, "<html>oops</html>", "", false, false, 0},
        {200, "not json", "", true, false, 1},
        {204, "", "", true, false, 0},
        {0, "", "Could not resolve host", false, false, 0},
        // A hostile answer nested past the reader's limit is no JSON.
        {200, objectWithNested("results", 100000), "", true, false, 1},
    };
    for (const auto& c : cases) {
        fake->status = c.status;
        fake->text = c.text;
        fake->error = c.error;
        // Lives for one round of the loop, so the line count belongs to this case alone.
        engine::LogCapture log;
        http::Response got;
        // The query may hold what the player typed: a line names the method and the path only.
        http::request({"GET", "https://example.test/1/x?where=%7B%22pas%22%3A%22hunter2%22%7D#frag", {}, ""},
                      [&](const http::Response& r) { got = r; });
        settle();
        // The space after /1/x matters: it proves that the logged path ends before "?where=".
        // Cases that log nothing skip this loop, and the count below checks them.
        for (const std::string& line : log.lines()) {
            EXPECT_NE(line.find("GET /1/x "), std::string::npos) << line;
            EXPECT_EQ(line.find_first_of("?#%"), std::string::npos) << line;
        }
        EXPECT_EQ(got.success, c.success) << c.status << " " << c.text.substr(0, 40);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.body.is_object(), c.bodyIsObject) << c.text.substr(0, 40);
        // The raw text is kept even when it could not be parsed, so a caller can still look at it.
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.error, c.error);
        EXPECT_EQ(log.lines().size(), c.logLines) << c.text.substr(0, 40);
    }
}

TEST_F(Http, FailingTransportAndCallbacksDoNotEscape)
{
    engine::LogCapture log;
    std::vector<std::string> order;
    // Fails twice: the transport throws on the worker, which becomes r.error, and then the
    // callback throws inside pump().
    http::request({"GET", "throw", {}, ""}, [&](const http::Response& r) {
        order.push_back("transport:" + r.error);
        throw std::runtime_error("callback bug");
    });
    http::request({"GET", "https://example.test/second", {}, ""}, [&](const http::Response& r) {
        order.push_back("second");
        // A request sent from a callback is answered at a later pump.
        http::request({"GET", "https://example.test/third", {}, ""},
                      [&](const http::Response&) { order.push_back("third"); });
        EXPECT_TRUE(r.success);
    });
    ASSERT_TRUE(http::waitForAnswers(5s));
    EXPECT_NO_THROW(http::pump());
    // Both answers were ready, so one pump delivers them in sending order, and the exception from
    // the first callback does not cost the second its turn. "third" must be absent even if the
    // fake has answered it already.
    EXPECT_EQ(order, (std::vector<std::string>{"transport:socket exploded", "second"}));
    settle();
    EXPECT_EQ(order.size(), 3u);
    // The one line is about the callback. The transport's exception is not logged, as it already
    // reached the caller in the response.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("callback bug"), std::string::npos);

    // An empty callback is allowed.
    http::request({"GET", "https://example.test/none", {}, ""}, nullptr);
}

TEST(HttpNotConfigured, FailsOnTheNextPump)
{
    ScopedEnv url("VORLUNE_BACKEND_URL", nullptr);
    ScopedEnv app("VORLUNE_BACKEND_APP_ID", nullptr);
    // A null transport leaves the choice to the settings. Both variables and the file are cleared
    // before the reload, so it finds no source to read from.
    http::setTransport(nullptr);
    engine::removeFile(engine::documentsDir() / "backend.json");
    engine::reloadBackendSettings();
    ASSERT_FALSE(engine::backendSettings().configured());

    int calls = 0;
    http::Response got;
    http::request({"GET", "https://example.test/", {}, ""}, [&](const http::Response& r) {
        ++calls;
        got = r;
    });
    // Even a failure known at once is not reported from inside request(); the callback waits for
    // pump() as with a real answer.
    EXPECT_EQ(calls, 0);
    http::pump();
    http::pump();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(got.success);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.error, "not configured");
}

TEST(BackendSettings, FileEnvironmentAndSecrecy)
{
    // The settings come from this file, and environment variables override it field by field. A
    // change to either shows after reloadBackendSettings(), so each step below reloads before it
    // checks.
    const fs::path file = engine::documentsDir() / "backend.json";
    ScopedEnv url("VORLUNE_BACKEND_URL", nullptr);
    ScopedEnv app("VORLUNE_BACKEND_APP_ID", nullptr);
    ScopedEnv key("VORLUNE_BACKEND_REST_KEY", nullptr);

    engine::removeFile(file);
    engine::reloadBackendSettings();
    EXPECT_FALSE(engine::backendSettings().configured());
    EXPECT_EQ(engine::backendSettings().baseUrl, "");

    ASSERT_TRUE(engine::writeFileAtomic(
        file, R"({"baseUrl": "https://api.example.test/parse", "appId": "app1", "restKey": "s3cret"})"));
    engine::reloadBackendSettings();
    EXPECT_TRUE(engine::backendSettings().configured());
    EXPECT_EQ(engine::backendSettings().appId, "app1");
    EXPECT_EQ(engine::backendSettings().restKey, "s3cret");

    {
        // Overrides the address and the key but not the application id, so appId must still be
        // "app1" from the file while restKey turns from "s3cret" to "other".
        ScopedEnv url2("VORLUNE_BACKEND_URL", "http://127.0.0.1:1337/parse");
        ScopedEnv key2("VORLUNE_BACKEND_REST_KEY", "other");
        engine::reloadBackendSettings();
        EXPECT_EQ(engine::backendSettings().baseUrl, "http://127.0.0.1:1337/parse");
        EXPECT_EQ(engine::backendSettings().appId, "app1");
        EXPECT_EQ(engine::backendSettings().restKey, "other");
    }

    // A damaged file is one console line, which never shows the key.
    ASSERT_TRUE(engine::writeFileAtomic(file, R"({"baseUrl": "https://x", "restKey": "s3cret")"));
    // The text just written lacks its closing brace. The key is the last thing before the point
    // where parsing fails, which is the part a parser's message would be likely to quote.
    engine::LogCapture log;
    engine::reloadBackendSettings();
    EXPECT_FALSE(engine::backendSettings().configured());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].find("s3cret"), std::string::npos);

    // An address alone is not enough.
    ASSERT_TRUE(engine::writeFileAtomic(file, R"({"baseUrl": "https://x"})"));
    engine::reloadBackendSettings();
    EXPECT_FALSE(engine::backendSettings().configured());
    // Leaves no file behind and reloads, so later tests do not start with these settings.
    engine::removeFile(file);
    engine::reloadBackendSettings();
}

namespace {

// A one-request HTTP server on 127.0.0.1 that records the raw request and answers with a fixed JSON body.
class OneShotServer {
public:
    // The socket is bound and listening before the constructor returns, so a client may connect at
    // once: the connection waits in the backlog until the thread accepts it.
    explicit OneShotServer(std::string body = R"({"results": [{"objectId": "x1"}]})") : body_(std::move(body))
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so tests do not collide with other programs;
        // getsockname() below reads back which one it was.
        addr.sin_port = 0;
        // The calls are chained with ||, so bind() runs just when socket() worked, and listen()
        // just when bind() did.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 1) != 0) {
            throw std::runtime_error("no local socket");
        }
        // accept() and recv() give up after a while, so a broken client cannot hang the test.
        timeval wait{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, because serve() uses the socket and the body at once.
        thread_ = std::thread([this] { serve(); });
    }
    // The join comes first, as serve() still uses the socket. If no client ever came, it waits
    // until accept() times out after ten seconds.
    ~OneShotServer()
    {
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    // Written by the server thread until the request is complete. Tests read it after the client
    // has its answer, which is sent later than the last write.
    std::string received;

private:
    void serve()
    {
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        timeval wait{10, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buffer[4096];
        // TCP may deliver the request in pieces, so the loop collects until the blank line and
        // then as many body bytes as Content-Length names. For the body {"model": 3} that is
        // headerEnd + 4 + 12 bytes in all. A closed connection or a timeout ends it early.
        for (;;) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            received.append(buffer, static_cast<size_t>(n));
            const size_t headerEnd = received.find("\r\n\r\n");
            if (headerEnd == std::string::npos) {
                continue;
            }
            // Without the header, or with the text found just in the body, the length stays 0 and
            // the request ends at the blank line, as for a GET.
            size_t length = 0;
            const size_t at = received.find("Content-Length: ");
            if (at != std::string::npos && at < headerEnd) {
                // "Content-Length: " has 16 characters, so the number starts at at + 16; stoul()
                // stops at the carriage return behind it.
                length = std::stoul(received.substr(at + 16));
            }
            if (received.size() >= headerEnd + 4 + length) {
                break;
            }
        }
        // Status 201 differs from the usual 200, so a test can tell that the status was really
        // read from the answer.
        const std::string answer = "HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: " +
                                   std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
        // The client may hang up part way (an answer it refuses); the rest is dropped.
        ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
        ::close(client);
    }

    std::string body_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

} // namespace

TEST(HttpCurl, SendsMethodHeadersAndBodyAndDecodesTheAnswer)
{
    OneShotServer server;
    // Goes through the real libcurl transport, so the checks below cover the bytes on the wire and
    // not just the fields of the request.
    http::setTransport(http::curlTransport());
    http::Response got;
    http::request({"PUT",
                   "http://127.0.0.1:" + std::to_string(server.port()) + "/classes/Users/x1",
                   {{"X-App-Id", "app1"}, {"Content-Type", "application/json"}},
                   R"({"model": 3})",
                   10000},
                  [&](const http::Response& r) { got = r; });
    // The wait is longer than the request's own limit of 10000 ms, so a stuck transfer ends as a
    // failed response rather than as a failed wait.
    ASSERT_TRUE(http::waitForAnswers(15s));
    http::pump();
    http::setTransport(nullptr);

    EXPECT_TRUE(got.success) << got.error;
    EXPECT_EQ(got.status, 201);
    EXPECT_EQ(got.body["results"][0]["objectId"], "x1");
    // rfind() with position 0 looks just at the start, so the request line must be the very first
    // thing sent.
    EXPECT_EQ(server.received.rfind("PUT /classes/Users/x1 HTTP/1.1\r\n", 0), 0u) << server.received;
    EXPECT_NE(server.received.find("X-App-Id: app1\r\n"), std::string::npos);
    // The body is 12 bytes long, so this also shows that nothing follows it.
    EXPECT_EQ(server.received.substr(server.received.size() - 12), R"({"model": 3})");
}

TEST(HttpCurl, LoadsLibcurlOnceOrRefusesTheLibraryNamingWhatIsMissing)
{
    struct Case {
        const char* file;
        const char* error; // null: the library loads
    };
    // Three outcomes: the real library loads; a file that does not exist is named in the error;
    // and libc opens well but has no curl_global_init, so the error names that function.
    for (const Case& c :
         {Case{http::kCurlLibrary, nullptr}, Case{"libvorlune-no-such-curl.so.4", "libvorlune-no-such-curl.so.4"},
          Case{"libc.so.6", "curl_global_init"}}) {
        SCOPED_TRACE(c.file);
        std::string error;
        // The error text is filled in on failure, when the result is null. On success the table
        // stays owned by the loader, and callers just borrow the pointer.
        const http::Curl* curl = http::loadCurl(c.file, error);
        if (c.error != nullptr) {
            EXPECT_EQ(curl, nullptr);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_NE(curl, nullptr) << error;
        // The table is filled in order: its last entry set means every one before it is too.
        EXPECT_NE(curl->slistFreeAll, nullptr);
        EXPECT_EQ(http::loadCurl(c.file, error), curl) << "loaded once and kept";
    }
}

TEST(HttpCurl, WithoutLibcurlEveryTransferFailsAsNeverSentAndOneLineSaysTheGameIsOffline)
{
    engine::LogCapture log;
    http::setTransport(http::curlTransportFrom("libvorlune-no-such-curl.so.4"));
    std::vector<http::Response> got;
    // Three requests, so the test can tell a notice given once from one given per request.
    for (int i = 0; i < 3; ++i) {
        http::request({"GET", "http://127.0.0.1:1/classes/Users", {}, "", 5000},
                      [&](const http::Response& r) { got.push_back(r); });
    }
    ASSERT_TRUE(http::waitForAnswers(15s));
    http::pump();
    http::setTransport(nullptr);
    ASSERT_EQ(got.size(), 3u);
    for (const auto& r : got) {
        EXPECT_FALSE(r.success);
        // Nothing could have left the machine, so a caller may repeat the request without fear of
        // doing it twice.
        EXPECT_TRUE(r.notSent);
        EXPECT_NE(r.error.find("libvorlune-no-such-curl.so.4"), std::string::npos) << r.error;
    }
    // The three callers each get the reason in their response, but the log gets a single line for
    // them together.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("offline"), std::string::npos) << log.lines()[0];
}

TEST(HttpCurl, RefusesOtherSchemesAndReportsTransportErrors)
{
    http::setTransport(http::curlTransport());
    std::vector<http::Response> got;
    // The first address names a local file, which must be refused because of its scheme. The
    // second is a plain http address at which the connection fails.
    for (const char* url : {"file:///etc/passwd", "http://127.0.0.1:1/nothing-listens"}) {
        http::request({"GET", url, {}, "", 5000}, [&](const http::Response& r) { got.push_back(r); });
    }
    ASSERT_TRUE(http::waitForAnswers(15s));
    http::pump();
    http::setTransport(nullptr);
    ASSERT_EQ(got.size(), 2u);
    for (const auto& r : got) {
        EXPECT_FALSE(r.success);
        // Status 0 means that no HTTP answer came, so the reason is in error. The empty text shows
        // that no file content was handed over either.
        EXPECT_EQ(r.status, 0);
        EXPECT_FALSE(r.error.empty());
        EXPECT_TRUE(r.text.empty());
    }
}

TEST(HttpCurl, AnAnswerPastTheLimitFailsCleanly)
{
    // A valid JSON array with one string of 20 MiB, 20971524 bytes with brackets and quotes. Being
    // well formed, it can be turned down for its length alone.
    OneShotServer server("[\"" + std::string(20 * 1024 * 1024, 'x') + "\"]");
    http::setTransport(http::curlTransport());
    http::Response got;
    http::request({"GET", "http://127.0.0.1:" + std::to_string(server.port()) + "/classes/Big/x", {}, "", 20000},
                  [&](const http::Response& r) { got = r; });
    // Waits longer than the 20000 ms given to the request, which leaves time for the large
    // transfer.
    ASSERT_TRUE(http::waitForAnswers(30s));
    http::pump();
    http::setTransport(nullptr);
    EXPECT_FALSE(got.success);
    EXPECT_NE(got.error.find("longer than"), std::string::npos) << got.error;
    // What had arrived before the limit is dropped, not passed on cut short, and the body is never
    // parsed.
    EXPECT_TRUE(got.text.empty());
    EXPECT_TRUE(got.body.is_null());
}

TEST_F(Http, HeadersWithLineBreaksAndRefusedRequestsAreNeverSent)
{
    std::vector<http::Response> got;
    auto keep = [&](const http::Response& r) { got.push_back(r); };
    // Written out as it stands, this value would end its line and add X-Evil as a second header.
    // The next request puts the line break in the name, since both halves are checked.
    http::request({"GET", "http://127.0.0.1/x", {{"X-Key", "a\r\nX-Evil: 1"}}, "", 5000}, keep);
    http::request({"GET", "http://127.0.0.1/x", {{"X-Key\n", "a"}}, "", 5000}, keep);
    // Reports a failure that the caller found before it had a request to send. It takes the same
    // path as an answer, so the callback waits for pump().
    http::refuse("no plain id", keep);
    EXPECT_TRUE(got.empty());
    settle();
    ASSERT_EQ(got.size(), 3u);
    for (const auto& r : got) {
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.status, 0);
    }
    // Answers come in sending order, so the third belongs to refuse(), and its text arrives
    // unchanged.
    EXPECT_EQ(got[2].error, "no plain id");
    for (const auto& r : got) {
        EXPECT_TRUE(r.notSent) << "refused here, so surely never sent";
    }
    // The check comes before the transport is called, so the rule holds for whichever transport is
    // installed.
    EXPECT_TRUE(fake->requests.empty());
}

namespace {

// Holds every request whose address ends in "/hold" until released; answers the others at once.
class HoldingTransport : public http::Transport {
public:
    // The wait gives up the lock, so release() can take it meanwhile. After ten seconds the
    // request is answered even if release() is never called.
    http::Response perform(const http::Request& request, const std::atomic<bool>& stopping) override
    {
        if (request.url.ends_with("/hold")) {
            std::unique_lock<std::mutex> lock(mutex);
            released.wait_for(lock, 10s, [&] { return open || stopping.load(); });
        }
        http::Response r;
        r.status = 200;
        r.text = "{}";
        return r;
    }
    // The flag is set under the mutex, so a waiter cannot check it, miss the change and then sleep
    // through the notification. It stays set, so a request that arrives later does not wait.
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        released.notify_all();
    }
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
};

// Accepts one connection, reads the request and then hangs up without a word, or stays silent until it goes.
class MuteServer {
public:
    // With hangUp the connection is closed right after the request was read; without it the server
    // keeps the connection open and says nothing, so the client runs into its own time limit.
    explicit MuteServer(bool hangUp) : hangUp_(hangUp)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 1) != 0) {
            throw std::runtime_error("no local socket");
        }
        timeval wait{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            char buffer[4096];
            std::string got;
            // Reads up to the blank line that ends the headers, which may take several recv()
            // calls. A body is not waited for, as the requests sent here have none.
            while (got.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    break;
                }
                got.append(buffer, static_cast<size_t>(n));
            }
            // Set before the connection is closed or held, so it is already true when the client
            // sees the hang-up.
            received = !got.empty();
            if (!hangUp_) {
                // Stays silent until the client gives up and closes.
                ::recv(client, buffer, sizeof buffer, 0);
            }
            ::close(client);
        });
    }
    // Waits for the thread, which ends once the client has closed its side or a timeout has
    // passed, and closes the listening socket after that.
    ~MuteServer()
    {
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    // Atomic because the server thread sets it while the test reads it from its own thread.
    std::atomic<bool> received{false};

private:
    bool hangUp_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

} // namespace

// A transfer that hangs holds its own thread: a later request is answered meanwhile.
TEST(HttpWorker, AHungTransferDoesNotHoldTheNext)
{
    auto holding = std::make_shared<HoldingTransport>();
    http::setTransport(holding);
    std::vector<std::string> order;
    http::request({"GET", "https://example.test/hold", {}, "", 30000},
                  [&](const http::Response&) { order.push_back("held"); });
    http::request({"GET", "https://example.test/quick", {}, "", 30000},
                  [&](const http::Response&) { order.push_back("quick"); });
    const auto until = std::chrono::steady_clock::now() + 5s;
    // Pumps in a loop because waitForAnswers() would also wait for the held request. The five
    // seconds stay below the ten of the hold, so the held one cannot finish by itself first.
    while (order.empty() && std::chrono::steady_clock::now() < until) {
        http::pump();
        std::this_thread::sleep_for(5ms);
    }
    // Has to come before the wait, which would otherwise run out while the held request is still
    // blocked.
    holding->release();
    ASSERT_TRUE(http::waitForAnswers(5s));
    http::pump();
    http::setTransport(nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"quick", "held"}));
}

// A refused connect surely sent nothing; a request that reached a server whose answer is late or cut off may
// have been carried out there.
TEST(HttpCurl, TellsARefusedConnectFromALostOrLateAnswer)
{
    http::setTransport(http::curlTransport());
    // Each server takes one connection, so the late and the cut request need one of their own.
    MuteServer late(false);
    MuteServer cut(true);
    // Keyed by name, because the three requests end at different times and the order of their
    // answers is not fixed.
    std::map<std::string, http::Response> got;
    const auto start = std::chrono::steady_clock::now();
    http::request({"DELETE", "http://127.0.0.1:1/classes/Codes/a", {}, "", 5000},
                  [&](const http::Response& r) { got["refused"] = r; });
    // The limit of 400 ms ends this transfer, as the server never answers.
    http::request({"DELETE", "http://127.0.0.1:" + std::to_string(late.port()) + "/classes/Codes/b", {}, "", 400},
                  [&](const http::Response& r) { got["late"] = r; });
    http::request({"DELETE", "http://127.0.0.1:" + std::to_string(cut.port()) + "/classes/Codes/c", {}, "", 5000},
                  [&](const http::Response& r) { got["cut"] = r; });
    ASSERT_TRUE(http::waitForAnswers(15s));
    http::pump();
    http::setTransport(nullptr);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got["refused"].notSent) << got["refused"].error;
    for (const char* lost : {"late", "cut"}) {
        EXPECT_FALSE(got[lost].success) << lost;
        EXPECT_FALSE(got[lost].error.empty()) << lost;
        EXPECT_FALSE(got[lost].notSent) << lost << ": " << got[lost].error;
    }
    // Proves that both requests really arrived, so the notSent checks above are about lost answers
    // and not about failed connects.
    EXPECT_TRUE(late.received);
    EXPECT_TRUE(cut.received);
    // The late one ended at its own deadline, far below the default.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(BackendSettings, UnsafeSettingsAreRefusedWithOneLine)
{
    const fs::path file = engine::documentsDir() / "backend.json";
    engine::removeFile(file);
    ScopedEnv app("VORLUNE_BACKEND_APP_ID", "app1");
    const struct {
        const char* url;
        const char* key;
        bool used;
    } cases[] = {
        {"https://api.example.test/parse", "s3cret", true},
        {"HTTPS://api.example.test/parse", "s3cret", true},
        {"http://127.0.0.1:1337/parse", "s3cret", true},
        {"http://127.8.9.10/parse", "s3cret", true},
        {"http://localhost:1337/parse", "s3cret", true},
        {"http://[::1]:1337/parse", "s3cret", true},
        {"http://api.example.test/parse", "", true},
        {"http://api.example.test/parse", "s3cret", false},
        {"http://127.0.0.1@api.example.test/parse", "s3cret", false},
        {"http://127.0.0.1.example.test/parse", "s3cret", false},
        {"ftp://127.0.0.1/parse", "s3cret", false},
        {"https://api.example.test/parse", "s3cret\r\nX-Evil: 1", false},
        {"https://api.example.test/parse", "s3cret\n", false},
        {"https://api.example.test/parse\r\nX-Evil: 1", "s3cret", false},
    };
    for (const auto& c : cases) {
        ScopedEnv url("VORLUNE_BACKEND_URL", c.url);
        ScopedEnv key("VORLUNE_BACKEND_REST_KEY", c.key);
        // Made anew for each case and before the reload, so it holds just the lines of this one.
        engine::LogCapture log;
        engine::reloadBackendSettings();
        EXPECT_EQ(engine::backendSettings().configured(), c.used) << c.url << " " << c.key;
        if (c.used) {
            EXPECT_TRUE(log.lines().empty());
            EXPECT_EQ(engine::backendSettings().restKey, c.key);
        } else {
            // The single line tells of the refusal without showing the key, and the key is dropped
            // from the settings as well.
            ASSERT_EQ(log.lines().size(), 1u) << c.url;
            EXPECT_EQ(log.lines()[0].find("s3cret"), std::string::npos) << log.lines()[0];
            EXPECT_TRUE(engine::backendSettings().restKey.empty());
        }
    }
    // An application id with a line break from the file is refused the same way.
    ASSERT_TRUE(engine::writeFileAtomic(file, R"({"baseUrl": "https://x.test", "appId": "a\r\nX: 1"})"));
    {
        // Hides the "app1" set above, which would override the file. The JSON escapes \r\n in the
        // file become a real line break once parsed.
        ScopedEnv noApp("VORLUNE_BACKEND_APP_ID", nullptr);
        engine::LogCapture log;
        engine::reloadBackendSettings();
        EXPECT_FALSE(engine::backendSettings().configured());
        EXPECT_EQ(log.lines().size(), 1u);
    }
    engine::removeFile(file);
    engine::reloadBackendSettings();
}
