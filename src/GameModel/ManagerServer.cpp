/*
 * Keeps the device's knowledge of a cloud account (record id, login, session token) and carries a
 * small copy of the game between the device and the backend. The constructor restores the identity
 * from the saved file or the preference; a login then fetches the record by id, while a
 * registration looks for it by login and password and creates it if nothing matches. Both store
 * the identity first and then merge the record's gameData into the running game; configGameData
 * builds the copy that goes the other way when an account is created. Answers arrive later, so
 * each callback tests alive_ before it touches the service and epoch_ before it changes the
 * account.
 */
#include "GameModel/ManagerServer.hpp"

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Helpers.hpp"

#include <engine/log.hpp>
#include <engine/prefs.hpp>

#include <set>

namespace {

const char* const kUsers = "classes/Vorlune2Users";

// Null when no game exists, when the game has no ship, or when its ship is not a GameShip. The
// pointer is borrowed from the game, so fetch it again after anything that can change the ship.
GameShip* currentShip()
{
    GameModel* model = GameModel::existing();
    return model ? dynamic_cast<GameShip*>(model->getShip().get()) : nullptr;
}

// Callers may leave the block empty, as startGame does. An operation overtaken by a newer one ends
// with a default result: success false and an empty error.
template <typename Fn> void finish(const Fn& block, const AccountResult& result)
{
    if (block) {
        block(result);
    }
}

} // namespace

ManagerServer::ManagerServer(ManagerObjects* objects, const engine::BackendSettings& settings)
    : objects_(objects), settings_(settings), parse_(std::make_unique<ParseClient>(settings))
{
    // Without an objects manager there is no file to read, and the identity can still come from
    // the preference below.
    std::optional<Record> saved =
        objects ? objects->loadObject(LoadObjectParams{"user", std::nullopt, false}) : std::nullopt;
    if (saved && !saved->is_object()) {
        engine::logLine("ManagerServer: the file user holds no account record and is ignored");
        saved.reset();
    }
    if (saved) {
        userData_ = *saved;
        // Older files kept the password on the device.
        if (userData_.erase("pas") > 0 && objects_) {
            objects_->saveObject(SaveObjectParams{"user", userData_});
        }
    }
    objectId_ = engine::getString(userData_, "objectId");
    // The file wins over the preference. A preference of one character or less is not taken as an
    // id. The id taken here lives only in memory until storeUserData next runs.
    if (objectId_.empty()) {
        const std::string preference = engine::prefs::getString("app", "objectId").value_or("");
        if (preference.size() > 1) {
            objectId_ = preference;
            userData_["objectId"] = preference;
        }
    }
    // The restored token goes to the client before any request leaves, so the first login already
    // runs under the saved session.
    const std::string token = engine::getString(userData_, "sessionToken");
    if (!token.empty()) {
        parse_->setSessionToken(token);
    }
    std::weak_ptr<int> alive = alive_;
    // The client calls this when the backend rejects the token. Only the token is dropped:
    // objectId_ stays, so the user still counts as registered.
    parse_->setOnTokenRefused([this, alive] {
        if (alive.expired()) {
            return;
        }
        engine::logLine("ManagerServer: the backend no longer knows the session; it is dropped");
        forgetToken();
    });
}

ManagerObjects* ManagerServer::objects() const
{
    // A new game replaces the game's objects manager, and answers may come after that.
    GameModel* model = GameModel::existing();
    if (model && model->server.get() == this) {
        return model->objects.get();
    }
    return objects_;
}

void ManagerServer::forgetToken()
{
    // The erase runs first, so the token leaves memory even when nothing is written. The file is
    // rewritten only for an account with a login, the same condition under which storeUserData
    // writes it.
    if (userData_.erase("sessionToken") > 0 && objects() && !engine::getString(userData_, "login").empty()) {
        objects()->saveObject(SaveObjectParams{"user", userData_});
    }
}

bool ManagerServer::isUserRegistered() const
{
    return !GLOBALS.debugMode && !objectId_.empty();
}

std::string ManagerServer::userLogin() const
{
    const std::string login = engine::getString(userData_, "login");
    return login.empty() ? objectId_ : login;
}

void ManagerServer::startGame()
{
    if (isUserRegistered()) {
        doLogin({objectId_, nullptr});
    }
}

void ManagerServer::applicationDidResume(const std::string& t)
{
    // Other event names are ignored. A ship is required because the login's answer is merged into
    // the current one.
    if (t == "applicationResume" && currentShip() && isUserRegistered()) {
        doLogin({objectId_, nullptr});
    }
}

// Replaces the whole identity instead of patching it, so fields of the former account do not
// survive. The preference keeps the id even for an account without a login; the file is written
// only when there is one.
void ManagerServer::storeUserData(const std::string& objectId, const std::string& login, const Record& answer)
{
    Record next = Record::object();
    if (!objectId.empty()) {
        next["objectId"] = objectId;
    }
    if (!login.empty()) {
        next["login"] = login;
    }
    std::string token = engine::getString(answer, "sessionToken");
    // An answer need not name a token. The client's present one is then carried over, otherwise
    // rebuilding the record would lose a session that still holds.
    if (token.empty()) {
        token = parse_->sessionToken();
    }
    if (!token.empty()) {
        next["sessionToken"] = token;
    }
    userData_ = std::move(next);
    objectId_ = objectId;
    if (!objectId.empty()) {
        engine::prefs::setString("app", "objectId", objectId);
    }
    if (!login.empty() && objects()) {
        objects()->saveObject(SaveObjectParams{"user", userData_});
    }
}

void ManagerServer::doRegistration(RegistrationParams params)
{
    // A call turned away here never runs its finish block, so callers should check
    // isRegistrationPending before they wait for one.
    if (params.login.empty() || params.pas.empty() || registrationPending_) {
        return;
    }
    registrationPending_ = true;
    // Raising the counter makes answers to earlier operations stale. If epoch_ goes from 4 to 5
    // here and a removal raises it to 6, this registration's answer compares 5 with 6 and changes
    // nothing.
    const uint64_t epoch = ++epoch_;
    std::weak_ptr<int> alive = alive_;
    // Built by the JSON encoder and encoded as one query value, so no typed text can add a condition.
    const std::string where =
        "where=" + percentEncode(engine::dumpRecord(Record{{"login", params.login}, {"pas", params.pas}}));
    auto finishBlock = std::move(params.finishBlock);
    const std::string login = params.login;
    const std::string pas = std::move(params.pas);
    parse_->send(
        "GET", kUsers, where, std::nullopt, [this, alive, epoch, login, pas, finishBlock](const ParseAnswer& found) {
            // This test must come first: epoch_ and the other members can be read only while the
            // service lives.
            if (alive.expired()) {
                return;
            }
            if (epoch != epoch_) {
                // Every way out of this callback lowers the flag except the one that goes on to
                // create the account. Missing one would block later registrations for as long as
                // the service lives.
                registrationPending_ = false;
                finish(finishBlock, {});
                return;
            }
            if (!found.success) {
                registrationPending_ = false;
                finish(finishBlock, {false, Record(), found.error});
                return;
            }
            const Record results = engine::getArray(found.data, "results");
            // A match is a sign-in: the existing record is adopted and its game copy merged, and
            // nothing is created.
            if (!results.empty() && results.front().is_object()) {
                const Record record = results.front();
                registrationPending_ = false;
                storeUserData(engine::getString(record, "objectId"), login, record);
                processGameData(engine::getRecord(record, "gameData", Record()));
                finish(finishBlock, {true, record, {}});
                return;
            }
            // A new record starts with the current game's copy, so its answer needs no merge. The
            // pending flag stays up across this second request.
            const Record body{{"login", login}, {"pas", pas}, {"gameData", configGameData()}};
            parse_->send("POST", kUsers, "", body, [this, alive, epoch, login, finishBlock](const ParseAnswer& made) {
                if (alive.expired()) {
                    return;
                }
                // Lowered before the finish block runs, so the block may itself start another
                // registration.
                registrationPending_ = false;
                if (epoch != epoch_) {
                    finish(finishBlock, {});
                    return;
                }
                if (!made.success) {
                    finish(finishBlock, {false, Record(), made.error});
                    return;
                }
                const std::string objectId = engine::getString(made.data, "objectId");
                if (objectId.empty()) {
                    engine::logLine("ManagerServer: the backend created an account but named no record id");
                } else {
                    storeUserData(objectId, login, made.data);
                }
                finish(finishBlock, {true, made.data, {}});
            });
        });
}

void ManagerServer::doLogin(LoginParams params)
{
    if (params.objectId.empty()) {
        return;
    }
    // The id becomes part of the request path, so one that fails the check is refused before a
    // request is built.
    if (!isPlainId(params.objectId)) {
        parse_->refuse("the record id is no plain id",
                       [finishBlock = std::move(params.finishBlock)](const ParseAnswer& answer) {
                           finish(finishBlock, {false, Record(), answer.error});
                       });
        return;
    }
    // A login remembers the counter without raising it, so it does not cancel a registration in
    // flight, while a registration or removal started later makes this login's answer stale.
    const uint64_t epoch = epoch_;
    std::weak_ptr<int> alive = alive_;
    parse_->send("GET", std::string(kUsers) + "/" + percentEncode(params.objectId), "", std::nullopt,
                 [this, alive, epoch, finishBlock = std::move(params.finishBlock)](const ParseAnswer& answer) {
                     if (alive.expired()) {
                         return;
                     }
                     if (epoch != epoch_) {
                         finish(finishBlock, {});
                         return;
                     }
                     if (!answer.success) {
                         finish(finishBlock, {false, Record(), answer.error});
                         return;
                     }
                     const std::string objectId = engine::getString(answer.data, "objectId");
                     // A successful answer without a record id is reported as a failure and leaves
                     // the stored account as it was.
                     if (objectId.empty()) {
                         finish(finishBlock, {false, Record(), "user not found"});
                         return;
                     }
                     // The order matters to the caller: identity first, then the merge, then the
                     // finish block, which therefore sees the updated account and game.
                     storeUserData(objectId, engine::getString(answer.data, "login"), answer.data);
                     processGameData(engine::getRecord(answer.data, "gameData", Record()));
                     finish(finishBlock, {true, answer.data, {}});
                 });
}

void ManagerServer::removeAccount(RemovalFinish finishBlock)
{
    // Raised before the request leaves, so a login or registration still in flight cannot bring
    // the account back after it has been forgotten.
    const uint64_t epoch = ++epoch_;
    std::weak_ptr<int> alive = alive_;
    auto forget = [this, alive, epoch, finishBlock](const ParseAnswer& answer) {
        if (alive.expired()) {
            return;
        }
        // A registration begun after this removal owns the account now.
        if (epoch == epoch_) {
            // Preference, file and memory go together. If the preference stayed, the next start
            // would read the id from it and sign in again.
            engine::prefs::remove("app", "objectId");
            removeFile("user");
            userData_ = Record::object();
            objectId_.clear();
            parse_->setSessionToken({});
        }
        if (finishBlock) {
            finishBlock(answer.success, answer.error);
        }
    };
    // Nothing is sent for an id that fails the check, which would otherwise end up in the path of
    // a deletion. The same callback is handed over, so the device side is handled in one place.
    if (!isPlainId(objectId_)) {
        parse_->refuse("the record id is no plain id", std::move(forget));
        return;
    }
    parse_->send("DELETE", std::string(kUsers) + "/" + percentEncode(objectId_), "", std::nullopt, std::move(forget));
}

// The merge only adds or raises: a lower cloud ship or a partner absent from the cloud takes
// nothing from the local game. Without a game, a ship or an objects manager it does nothing.
void ManagerServer::processGameData(const Record& gameData)
{
    GameModel* model = GameModel::existing();
    if (!gameData.is_object() || !model || !currentShip() || !objects()) {
        return;
    }
    bool changed = false;
    const Record sh = engine::getArray(gameData, "sh");
    if (!sh.empty()) {
        const std::string cloudId = engine::asString(sh.front());
        const std::optional<double> cloud = engine::textToNumber(cloudId);
        const std::optional<double> local = engine::textToNumber(currentShip()->id());
        // Compared as numbers, because as text "10" would sort before "9": with local 9 and cloud
        // 10 the ship changes, with equal ids it stays. An id that is no number on either side
        // also leaves the ship alone.
        if (cloud && local && *cloud > *local) {
            std::vector<GameObjectPtr> built =
                objects()->gameUnits(GameUnitsParams{Record::array({Record{{"id", cloudId}}}), "shopships"});
            if (!built.empty()) {
                model->changeShip({cloudId, built.front()});
                changed = true;
            }
        }
    }
    // Fetched again because changeShip above may have replaced the ship, and partners must go into
    // the stock of the one in use.
    GameShip* ship = currentShip();
    GameModuleStock* stock = ship ? ship->stock() : nullptr;
    if (stock) {
        // Partners are matched by their unique id, not their model id, so two partners of the same
        // model stay distinct.
        std::set<std::string> known;
        if (const ObjectList* partners = stock->listNamed("partners")) {
            for (const GameObjectPtr& unit : *partners) {
                if (unit) {
                    known.insert(unit->uniqId());
                }
            }
        }
        const Record pa = engine::getArray(gameData, "pa");
        std::vector<Record> missing;
        for (const Record& entry : pa) {
            if (entry.is_object() && !known.count(engine::getString(entry, "uniq"))) {
                missing.push_back(entry);
            }
        }
        changed = changed || !missing.empty();
        for (const Record& entry : missing) {
            const std::string uniq = engine::getString(entry, "uniq");
            std::vector<GameObjectPtr> built = objects()->gameUnits(GameUnitsParams{
                Record::array({Record{{"id", engine::getId(entry, "id")}}}), engine::getString(entry, "class")});
            // An entry without a unique id is passed over, since a later merge could not recognise
            // the unit and would add it again.
            if (built.empty() || uniq.empty()) {
                continue;
            }
            // The built unit takes the cloud's unique id before it enters the stock, so the next
            // sign-in finds it in known and adds no second copy.
            built.front()->baseObject().setUniqId(uniq);
            stock->addObjectForOption(built.front(), ResourceTypes::type("stock", "partners"));
            known.insert(uniq);
        }
    }
    // One save covers both the ship and the partners; a merge that found nothing new writes
    // nothing.
    if (changed) {
        model->saveShip();
    }
}

// The counterpart of processGameData, with the same keys: sh holds the ship's id, pa one entry per
// partner. Without a ship both arrays are present but empty.
Record ManagerServer::configGameData() const
{
    Record data{{"pa", Record::array()}, {"sh", Record::array()}};
    GameShip* ship = currentShip();
    if (!ship) {
        return data;
    }
    data["sh"].push_back(ship->id());
    const ObjectList* partners = ship->stock() ? ship->stock()->listNamed("partners") : nullptr;
    for (const GameObjectPtr& unit : partners ? *partners : ObjectList{}) {
        // The type's name is stored as class, which the merge needs to build the unit again, so a
        // partner without a type is left out.
        if (unit && isUnitImmortal(*unit) && unit->unitType()) {
            data["pa"].push_back(
                Record{{"id", unit->id()}, {"uniq", unit->uniqId()}, {"class", unit->unitType()->name}});
        }
    }
    return data;
}
