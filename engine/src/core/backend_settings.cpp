#include <engine/backend_settings.hpp>

#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/record.hpp>

#include <cstdlib>
#include <optional>

namespace engine {

namespace {

std::optional<BackendSettings>& cached()
{
    static std::optional<BackendSettings> settings;
    return settings;
}

void overrideFromEnv(std::string& field, const char* name)
{
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
        field = value;
    }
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
    overrideFromEnv(settings.baseUrl, "VORLUNE_BACKEND_URL");
    overrideFromEnv(settings.appId, "VORLUNE_BACKEND_APP_ID");
    overrideFromEnv(settings.restKey, "VORLUNE_BACKEND_REST_KEY");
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
    cached() = load();
}

} // namespace engine
