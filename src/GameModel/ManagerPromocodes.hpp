#pragma once
// Gift codes: what a code's `presents` give, and the claim that deletes the code's record on the backend and
// grants the gift exactly once, also when the backend's answer comes late or never. A claim is saved with the
// ship before its deletion leaves and removed in the same write that saves the gift; one whose answer never came
// stays saved, in doubt, and is sent again on a press and once at the next start.

#include "BusinessLayer/GameObjects/GameObject.hpp"

#include <engine/record.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using engine::Record;

struct ChangeShipParams;
struct ParseRequestResult;

// A code's gift as the catalogue builds it.
struct PromocodeGift {
    enum class Form { None, Minerals, Ship, Units };
    struct Unit {
        std::string family;
        std::string id;
        // Null when the catalogue lacks the family or the id.
        GameObjectPtr unit;
    };
    Form form = Form::None;
    double minerals = 0;
    std::string shipId;
    GameObjectPtr ship;
    std::vector<Unit> units;
    // Why the gift cannot be claimed: "" when it can, "shop_ship.disabledbuy" for a ship not above the current
    // model, "unknown" for a ship or unit the catalogue lacks.
    std::string blocked;
    bool claimable() const { return form != Form::None && blocked.empty(); }
};

// Reads `presents`: {"resources": {"minerals": n}}, {"units": {"ships": {"id"}}} or {"units": {family: {"id"},
// ...}}. Anything else is Form::None, with one console line.
PromocodeGift readPromocodeGift(const Record& presents);

enum class ClaimOutcome {
    // The record is deleted and the gift saved.
    Granted,
    // The backend answered with an error to a claim never in doubt: claimed elsewhere; nothing granted.
    Refused,
    // Nothing reached the backend (no connection, or the claim could not be saved first); nothing granted.
    NotSent,
    // The deletion may have been carried out but no answer told: the claim stays saved and is sent again.
    InDoubt,
};

class ManagerPromocodes {
public:
    // The field of the ships save that holds the pending claims [{code, presents}].
    static constexpr const char* kSaveField = "promocodeClaims";
    static constexpr long kDefaultClaimTimeoutMs = 120000;

    // Hands a granted ship to the screen that shows it; false when it could not take it (then changeShip runs).
    using ShipHandler = std::function<bool(const ChangeShipParams&)>;
    using Watcher = std::function<void(ClaimOutcome)>;

    // How long a claim's deletion may wait for its answer, beyond the busy indicator's 30 s.
    long claimTimeoutMs = kDefaultClaimTimeoutMs;

    // Takes the pending claims of a ships save (all of them in doubt: nobody knows whether they left).
    void loadClaims(const Record& shipsFile);
    // Sends every claim in doubt once more.
    void startGame();

    // Saves the claim with the ship and sends the deletion; false when nothing was sent (a claim of the code
    // runs, the gift cannot be claimed, or the save failed). The watcher hears the outcome; it is kept until then.
    bool claim(const std::string& code, const Record& presents, ShipHandler ship = {}, Watcher watcher = {});
    // A claim of the code waits for its answer.
    bool isRunning(const std::string& code) const;
    // A claim of the code is saved whose deletion may or may not have happened.
    bool isInDoubt(const std::string& code) const;

    bool hasClaims() const { return !claims_.empty(); }
    Record claimsForSave() const;

private:
    struct Claim {
        std::string code;
        Record presents;
        bool inDoubt = false;
        bool running = false;
        uint64_t attempt = 0;
        ShipHandler ship;
        Watcher watcher;
    };

    Claim* find(const std::string& code);
    const Claim* find(const std::string& code) const;
    void send(Claim& claim);
    void answered(const std::string& code, uint64_t attempt, const ParseRequestResult& result);
    // Grants the gift and drops the claim, saved by one write.
    void grant(const std::string& code);
    // Drops the claim and saves.
    void forget(const std::string& code);

    std::vector<Claim> claims_;
    uint64_t attempts_ = 0;
    // Answers look at the manager only while it lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
