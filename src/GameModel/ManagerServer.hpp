#pragma once
// The optional cloud account: a record of "Vorlune2Users" holding the login and a cloud copy of the ship model
// and the immortal partners. Signing in merges that copy into the local game; without an account nothing is sent.

#include "GameModel/ParseClient.hpp"

#include <engine/backend_settings.hpp>
#include <engine/record.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using engine::Record;

class ManagerObjects;

struct AccountResult {
    bool success = false;
    // The record found, or the creation answer, when there is one.
    Record userData;
    std::string error;
};

using AccountFinish = std::function<void(const AccountResult&)>;
// The removal's outcome: whether the backend deleted the record, and why not.
using RemovalFinish = std::function<void(bool success, const std::string& error)>;

struct RegistrationParams {
    std::string login;
    std::string pas;
    AccountFinish finishBlock;
};

struct LoginParams {
    std::string objectId;
    AccountFinish finishBlock;
};

class ManagerServer {
public:
    // Reads the saved account `user` through the objects manager, else the preference "objectId".
    explicit ManagerServer(ManagerObjects* objects,
                           const engine::BackendSettings& settings = engine::backendSettings());

    // Signs a registered account in silently.
    void startGame();
    void applicationDidSuspend(const std::string& t) { (void)t; }
    // On "applicationResume" with a current ship, signs in as startGame does.
    void applicationDidResume(const std::string& t);

    // An account id is known and the debug switch is off.
    bool isUserRegistered() const;
    bool isRegistered() const { return isUserRegistered(); }
    // The login; else the record id; else "".
    std::string userLogin() const;
    const std::string& objectId() const { return objectId_; }
    // The device's account state {objectId, login, sessionToken?}; never a password.
    const Record& userData() const { return userData_; }
    const engine::BackendSettings& backendSettings() const { return settings_; }
    ParseClient& parse() { return *parse_; }

    // Signs in with login and password, or creates the account when no account has that login. One at a
    // time: a call while one is pending does nothing.
    void doRegistration(RegistrationParams params);
    bool isRegistrationPending() const { return registrationPending_; }
    void doLogin(LoginParams params);
    // Deletes the record and forgets the account on the device whatever the backend answered.
    void removeAccount(RemovalFinish finishBlock);

    // Merges a cloud copy into the current game: a higher ship model, the missing immortal partners.
    void processGameData(const Record& gameData);
    // The cloud copy of the current game {sh, pa}.
    Record configGameData() const;

private:
    void storeUserData(const std::string& objectId, const std::string& login, const Record& answer);
    void forgetToken();
    // The objects manager files and units go through: the running game's while this is its service.
    ManagerObjects* objects() const;

    // The one this service was made with; only for a service that is not the running game's.
    ManagerObjects* objects_ = nullptr;
    engine::BackendSettings settings_;
    std::unique_ptr<ParseClient> parse_;
    Record userData_ = Record::object();
    std::string objectId_;
    bool registrationPending_ = false;
    // Raised by every registration and removal; answers to operations begun before are dropped.
    uint64_t epoch_ = 0;
    // Answers hold the service weakly.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
