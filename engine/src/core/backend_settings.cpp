/*
 * Loads the backend address and keys once and keeps them for later callers. Values come from a
 * JSON file in the documents directory, then non-empty environment variables replace them one by
 * one. The merged result is checked as a whole, and a refused one leaves every setting empty.
 * Reloading repeats all of this and replaces the kept values.
 */
#include <engine/backend_settings.hpp>

#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/record.hpp>

#include <arpa/inet.h>
#include <cctype>
#include <cstdlib>
#include <netinet/in.h>
#include <optional>

namespace engine {

namespace {

// The optional tells "not loaded yet" from "loaded but empty", so missing settings do not cause
// the file to be read on every call.
std::optional<BackendSettings>& cached()
{
    static std::optional<BackendSettings> settings;
    return settings;
}

void overrideFromEnv(std::string& field, const char* name)
{
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset; it cannot blank a value from the file.
    if (value != nullptr && *value != '\0') {
        field = value;
    }
}

bool hasLineBreak(const std::string& value)
{
    return value.find_first_of("\r\n") != std::string::npos;
}

// The host of an http(s) address, lower-cased, without user, port or brackets.
std::string hostOf(std::string_view url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return {};
    }
    std::string_view authority = url.substr(scheme + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        // Inside brackets the colons belong to an IPv6 address, so the port cut below must not
        // run. A missing closing bracket gives an empty host.
        host = host.substr(1, host.find(']') == std::string_view::npos ? 0 : host.find(']') - 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    std::string lower(host);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

// Only the text is lower-cased, so the prefix must be passed in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

bool isLoopbackHost(const std::string& host)
{
    if (host == "localhost") {
        return true;
    }
    // Only numeric addresses parse here and no name is looked up, so any name but "localhost" is
    // not loopback. For IPv4 the first number decides: the whole 127 block counts.
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// Why the settings cannot be used safely, or nothing. The key never appears in the reason.
std::optional<std::string> unsafeSettings(const BackendSettings& settings)
{
    if (hasLineBreak(settings.baseUrl) || hasLineBreak(settings.appId) || hasLineBreak(settings.restKey)) {
        return "a setting holds a line break";
    }
    // The key travels in the clear over http: only to this machine's own test backend.
    if (!settings.restKey.empty() && !startsWithNoCase(settings.baseUrl, "https://") &&
        !(startsWithNoCase(settings.baseUrl, "http://") && isLoopbackHost(hostOf(settings.baseUrl)))) {
        return "the REST key is sent over https only (or over http to this machine)";
    }
    return std::nullopt;
}

BackendSettings load()
{
    BackendSettings settings;
    const auto path = documentsDir() / "backend.json";
    if (const auto text = readFile(path)) {
        const auto record = parseRecord(*text, "", true);
        if (record && record->is_object()) {
            settings.baseUrl = getString(*record, "baseUrl");
            settings.appId = getString(*record, "appId");
            settings.restKey = getString(*record, "restKey");
        } else {
            logLine("backend: " + path.string() + " is damaged and ignored");
        }
    }
    // Runs even when the file is absent or damaged, so the environment alone can supply all
    // settings.
    overrideFromEnv(settings.baseUrl, "VORLUNE_BACKEND_URL");
    overrideFromEnv(settings.appId, "VORLUNE_BACKEND_APP_ID");
    overrideFromEnv(settings.restKey, "VORLUNE_BACKEND_REST_KEY");
    // Checked after the overrides, since an address from one source may be paired with a key from
    // the other.
    if (const auto reason = unsafeSettings(settings)) {
        logLine("backend: the settings are refused: " + *reason);
        return {};
    }
    return settings;
}

} // namespace

const BackendSettings& backendSettings()
{
    if (!cached()) {
        cached() = load();
    }
    return *cached();
}

void reloadBackendSettings()
{
    // Assigns into the same optional, so references handed out earlier by backendSettings() stay
    // valid and show the new values.
    cached() = load();
}

} // namespace engine
