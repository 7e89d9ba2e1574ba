/*
 * Builds each backend request from the settings and the held session token, and turns each
 * response into a ParseAnswer. A response passes through judge first, then may replace or drop the
 * token, and reaches the caller's reply last. Token changes need a living client, but the reply
 * does not.
 */
#include "GameModel/ParseClient.hpp"

#include <engine/http.hpp>
#include <engine/log.hpp>

namespace {

// The backend's code for a session token it no longer knows.
constexpr long kInvalidSessionToken = 209;

} // namespace

ParseClient::ParseClient(engine::BackendSettings settings) : settings_(std::move(settings)) {}

// The checks run in order, and the first that applies decides. Status 200 with an "error" field is
// a failure; status 400 with error "x" and code 209 gives "x" and 209; status 500 with an empty
// record keeps "network error" and code 0, but data is filled.
ParseAnswer ParseClient::judge(long status, const std::string& transportError, const engine::Record& body)
{
    ParseAnswer answer;
    answer.error = "network error";
    if (!transportError.empty() || status == 0) {
        return answer;
    }
    if (!body.is_object()) {
        return answer;
    }
    answer.data = body;
    if (const engine::Record* error = engine::findField(body, "error")) {
        answer.error = error->is_string() ? error->get<std::string>() : engine::dumpRecord(*error);
        answer.code = static_cast<long>(engine::getInt(body, "code"));
        return answer;
    }
    if (status < 200 || status >= 300) {
        return answer;
    }
    answer.success = true;
    answer.error.clear();
    return answer;
}

void ParseClient::send(const std::string& method, const std::string& path, const std::string& query,
                       const std::optional<engine::Record>& body, Reply reply, long timeoutMs)
{
    std::string base = settings_.baseUrl;
    if (!base.empty() && base.back() != '/') {
        base += '/';
    }
    engine::http::Request request;
    request.method = method;
    request.timeoutMs = timeoutMs;
    request.url = base + path + (query.empty() ? "" : "?" + query);
    request.headers = {{"X-Parse-Application-Id", settings_.appId},
                       {"X-Parse-REST-API-Key", settings_.restKey},
                       {"Content-Type", "application/json"},
                       {"Accept", "application/json"}};
    if (!sessionToken_.empty()) {
        request.headers.emplace_back("X-Parse-Session-Token", sessionToken_);
    }
    if (body) {
        request.body = engine::dumpRecord(*body);
    }
    // The token as it was sent, to compare with the one held when the answer comes. If A was sent
    // and B has been set since, a refusal of A must not drop B.
    const std::string sentToken = sessionToken_;
    // An answer after the client is gone still reaches its caller.
    ParseClient* self = this;
    std::weak_ptr<int> alive = alive_;
    engine::http::request(std::move(request), [self, alive, sentToken,
                                               reply = std::move(reply)](const engine::http::Response& response) {
        ParseAnswer answer = judge(response.status, response.error, response.body);
        answer.notSent = response.notSent;
        // self may dangle once alive has expired, so it is used only inside this branch; judge is
        // static and needs no client.
        if (!alive.expired()) {
            if (answer.success) {
                const std::string token = engine::getString(answer.data, "sessionToken");
                if (!token.empty()) {
                    self->sessionToken_ = token;
                }
            } else if (answer.code == kInvalidSessionToken && !sentToken.empty() && self->sessionToken_ == sentToken) {
                // Cleared before the handler runs, so a token the handler sets is not wiped
                // afterwards.
                self->sessionToken_.clear();
                if (self->onTokenRefused_) {
                    self->onTokenRefused_();
                }
            }
        }
        // Comes after the token update, so a reply that sends the next request already uses the
        // new token.
        if (reply) {
            reply(answer);
        }
    });
}

void ParseClient::refuse(const std::string& error, Reply reply)
{
    engine::http::refuse(error, [reply = std::move(reply)](const engine::http::Response&) {
        // The response is ignored: the caller gets the fixed "network error", not the text passed
        // to refuse.
        ParseAnswer answer;
        answer.error = "network error";
        answer.notSent = true;
        if (reply) {
            reply(answer);
        }
    });
}
