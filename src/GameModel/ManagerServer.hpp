#pragma once
// The cloud account. For now it only knows the account kept on the device and the backend settings; logging
// in and applying the cloud copy come with the online services.

#include <engine/backend_settings.hpp>
#include <engine/record.hpp>

#include <optional>
#include <string>

using engine::Record;

class ManagerObjects;

class ManagerServer {
public:
    // Reads the saved account `user` through the objects manager, else the preference "objectId".
    explicit ManagerServer(ManagerObjects* objects);

    void startGame() {}
    void applicationDidResume(const std::string& t) { (void)t; }

    // An account id is known and the debug switch is off.
    bool isRegistered() const;
    const std::string& objectId() const { return objectId_; }
    const std::optional<Record>& user() const { return user_; }
    const engine::BackendSettings& backendSettings() const { return engine::backendSettings(); }

private:
    std::optional<Record> user_;
    std::string objectId_;
};
