#pragma once
// The backend client: every request to the cloud backend goes through it, with the application's headers and the
// session token it holds, and every answer is judged by one rule.

#include <engine/backend_settings.hpp>
#include <engine/record.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

struct ParseAnswer {
    // The request completed with a 2xx status and its body is a JSON record without an `error` field.
    bool success = false;
    // The answer record (also the error answer's record); null when none came.
    engine::Record data;
    // On failure: the backend's `error` text, else "network error".
    std::string error;
    // The backend's error code, 0 without one.
    long code = 0;
    // The request surely never left; a failure without it may have been carried out by the backend.
    bool notSent = false;
};

class ParseClient {
public:
    using Reply = std::function<void(const ParseAnswer&)>;

    explicit ParseClient(engine::BackendSettings settings = engine::backendSettings());
    ParseClient(const ParseClient&) = delete;
    ParseClient& operator=(const ParseClient&) = delete;

    // Sends method to `<base>/<path>` with an optional query text (already encoded) and an optional JSON body;
    // reply runs once, on the event thread, in a later frame.
    void send(const std::string& method, const std::string& path, const std::string& query,
              const std::optional<engine::Record>& body, Reply reply, long timeoutMs = 30000);
    // Answers reply with a failure in a later frame, sending nothing.
    void refuse(const std::string& error, Reply reply);

    void setSessionToken(std::string token) { sessionToken_ = std::move(token); }
    const std::string& sessionToken() const { return sessionToken_; }
    // Runs when the backend refuses the held token; the token is already dropped.
    void setOnTokenRefused(std::function<void()> handler) { onTokenRefused_ = std::move(handler); }

    // The answer rule, for an answer as the transport gave it.
    static ParseAnswer judge(long status, const std::string& transportError, const engine::Record& body);

private:
    engine::BackendSettings settings_;
    std::string sessionToken_;
    std::function<void()> onTokenRefused_;
    // Answers look at the client only while it lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
