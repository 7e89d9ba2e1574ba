#pragma once
// Where the optional cloud backend lives: backend.json {baseUrl, appId, restKey} in the documents folder, each
// field overridden by $VORLUNE_BACKEND_URL, $VORLUNE_BACKEND_APP_ID, $VORLUNE_BACKEND_REST_KEY. None by default.

#include <string>

namespace engine {

struct BackendSettings {
    std::string baseUrl;
    std::string appId;
    // Secret: never written to the console.
    std::string restKey;
    // The game talks to the backend only with an address and an application id.
    bool configured() const { return !baseUrl.empty() && !appId.empty(); }
};

// The settings, read once from the file and the environment.
const BackendSettings& backendSettings();
// Reads them again (after a test changed the file or the environment).
void reloadBackendSettings();

} // namespace engine
