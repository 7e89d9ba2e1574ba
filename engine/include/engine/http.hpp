#pragma once
// HTTP(S) requests carried out on worker threads, several at once. Every request gets exactly one answer, handed to its
// callback on the main thread by pump(), which the frame loop calls once per frame.

#include <engine/record.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::http {

// The most of an answer held in memory; a longer one fails as a transport error.
inline constexpr size_t kMaxAnswerBytes = 8 * 1024 * 1024;

struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The whole transfer ends after this long; the connect alone after at most 15 s.
    long timeoutMs = 30000;
};

struct Response {
    // True when an answer came with a 2xx status.
    bool success = false;
    // The HTTP status; 0 when no answer came.
    long status = 0;
    // The answer decoded as JSON; null when it is empty or no JSON.
    Record body;
    // The answer as received.
    std::string text;
    // Why no answer came (the transport's message, or "not configured").
    std::string error;
    // Set with an error when the request surely never left (no connection could be made, or it was refused
    // here); an error without it may have reached the server, its answer late or lost.
    bool notSent = false;
};

// The transfers carried out at the same time; more wait for a free one.
inline constexpr size_t kWorkerThreads = 4;

// Carries out one request on a worker thread; fills status, text and error. `stopping` turns true when the
// program ends, and a long transfer should then give up.
class Transport {
public:
    virtual ~Transport() = default;
    virtual Response perform(const Request& request, const std::atomic<bool>& stopping) = 0;
};

// The libcurl transport (HTTP and HTTPS only, certificates checked); libcurl loads on its first transfer.
std::shared_ptr<Transport> curlTransport();

// Replaces the transport (tests). With none set, requests go through libcurl when the backend is configured
// (backend_settings.hpp), and otherwise fail as "not configured".
void setTransport(std::shared_ptr<Transport> transport);

using Callback = std::function<void(const Response&)>;

// Sends a request; onDone runs once, in a later pump(), never inside this call.
void request(Request request, Callback onDone);

// Answers onDone in a later pump() with a failure whose error is `error`, sending nothing: for a request that
// must not leave (an unsafe address or header).
void refuse(std::string error, Callback onDone);

// Runs the callbacks of every answer that has arrived. An exception from a callback is written to the console
// and dropped.
void pump();

// Requests sent whose callbacks have not run yet.
size_t pendingCount();

// Blocks until every request sent has its answer waiting for pump(), or the time is up; true when all arrived.
bool waitForAnswers(std::chrono::milliseconds timeout);

} // namespace engine::http
