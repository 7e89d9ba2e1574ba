/*
 * Redeems gift codes by deleting the code's record at the backend and granting the gift once the
 * deletion is confirmed. A claim is stored with the ship save first, then sent, and answered()
 * settles it as granted, refused, not sent or in doubt. Claims in doubt stay in claims_ and in the
 * save; after loadClaims has read them, startGame sends them again. grant() and forget() remove a
 * claim, so pointers and references into claims_ do not survive them.
 */
#include "GameModel/ManagerPromocodes.hpp"

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "Utils/Helpers.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Passed to clearParseRequest together with the code, which picks the single record to delete.
const char* const kCodes = "Vorlune2Promocodes";
// The backend's code for a record that is not there.
constexpr long kObjectNotFound = 101;

// Runs a list of one record through the object factory and takes the result. An unknown family or
// id gives an empty list there and nullptr here, which is how readPromocodeGift finds out that the
// catalogue lacks something.
GameObjectPtr buildOne(const std::string& family, const std::string& id)
{
    GameModel* model = GameModel::existing();
    if (!model || !model->objects || family.empty() || id.empty()) {
        return nullptr;
    }
    const auto built = model->objects->gameUnits({Record::array({Record{{"id", id}}}), family});
    return built.empty() ? nullptr : built.front();
}

// Accepts 7 and "7", but not an empty text, 7.5, true or null.
bool isId(const Record& value)
{
    return (value.is_string() && !value.get<std::string>().empty()) || value.is_number_integer() ||
           value.is_number_unsigned();
}

// Returns an empty text for an unusable id; buildOne turns that into nullptr, so the gift ends up
// blocked as unknown.
std::string idOf(const Record& family)
{
    const Record* id = engine::findField(family, "id");
    return id && isId(*id) ? engine::getId(family, "id") : std::string();
}

// The ship model a code names stands above the current one, compared as numbers.
bool isHigherShip(const std::string& id)
{
    GameModel* model = GameModel::existing();
    const GameObjectPtr current = model ? model->getShip() : nullptr;
    const std::optional<double> offered = engine::textToNumber(id);
    const std::optional<double> now = current ? engine::textToNumber(current->id()) : std::nullopt;
    // Compared as text, "10" would stand below "9". If there is no current ship or either id is
    // not a number, the answer is no.
    return offered && now && *offered > *now;
}

PromocodeGift noGift(const Record& presents, const std::string& why)
{
    std::string shown = engine::dumpRecord(presents);
    // The presents come from outside the game, so the log line is cut to 200 characters.
    if (shown.size() > 200) {
        shown = shown.substr(0, 200) + "...";
    }
    engine::logLine("gift code: " + why + ": " + shown);
    return {};
}

} // namespace

// Sorts the presents into one of three forms. {"resources": {"minerals": 50}} gives 50 minerals;
// {"units": {"ships": {"id": "4"}}} gives ship 4; other non-empty units give one unit per family.
// Resources are looked at first: if they are present, units are ignored, and malformed resources
// end in no gift. A blocked gift keeps its form and contents and carries the reason in `blocked`.
PromocodeGift readPromocodeGift(const Record& presents)
{
    if (!presents.is_object()) {
        return noGift(presents, "the presents are no record");
    }
    PromocodeGift gift;
    if (const Record* resources = engine::findField(presents, "resources")) {
        const Record* minerals = resources->is_object() ? engine::findField(*resources, "minerals") : nullptr;
        // A value of 50 or 50.0 passes, while 50.5 or the text "50" is refused.
        if (!minerals || !minerals->is_number() || std::floor(minerals->get<double>()) != minerals->get<double>()) {
            return noGift(presents, "the resources give no whole number of minerals");
        }
        gift.form = PromocodeGift::Form::Minerals;
        gift.minerals = minerals->get<double>();
        return gift;
    }
    const Record* units = engine::findField(presents, "units");
    if (!units || !units->is_object() || units->empty()) {
        return noGift(presents, "the presents hold neither resources nor units");
    }
    // Only a lone "ships" entry is an offer of a new ship, built from the "shopships" family. Next
    // to other families, "ships" is handled as an ordinary unit family.
    if (units->size() == 1 && units->contains("ships")) {
        gift.form = PromocodeGift::Form::Ship;
        gift.shipId = idOf(units->at("ships"));
        gift.ship = buildOne("shopships", gift.shipId);
        if (!gift.ship) {
            engine::logLine("gift code: the catalogue has no ship \"" + gift.shipId.substr(0, 40) + "\"");
            gift.blocked = "unknown";
        } else if (!isHigherShip(gift.shipId)) {
            gift.blocked = "shop_ship.disabledbuy";
        }
        return gift;
    }
    gift.form = PromocodeGift::Form::Units;
    for (const auto& [family, entry] : units->items()) {
        PromocodeGift::Unit unit{family, idOf(entry), nullptr};
        unit.unit = buildOne(family, unit.id);
        if (!unit.unit) {
            engine::logLine("gift code: the catalogue has no unit \"" + unit.id.substr(0, 40) + "\" of \"" +
                            family.substr(0, 40) + "\"");
            // One unknown unit blocks the whole gift, but the loop goes on so that each unknown
            // unit gets its log line.
            gift.blocked = "unknown";
        }
        gift.units.push_back(std::move(unit));
    }
    return gift;
}

// Replaces all claims with the saved ones and sends nothing; startGame does that. Entries without
// a code are skipped, and of two with the same code the first is kept.
void ManagerPromocodes::loadClaims(const Record& shipsFile)
{
    claims_.clear();
    const Record* saved = shipsFile.is_object() ? engine::findField(shipsFile, kSaveField) : nullptr;
    if (!saved || !saved->is_array()) {
        return;
    }
    for (const Record& entry : *saved) {
        const std::string code = entry.is_object() ? engine::getString(entry, "code") : std::string();
        if (code.empty() || find(code)) {
            continue;
        }
        Claim claim;
        claim.code = code;
        claim.presents = engine::getRecord(entry, "presents");
        // Nobody knows whether its deletion left before the game stopped.
        claim.inDoubt = true;
        claims_.push_back(std::move(claim));
    }
}

void ManagerPromocodes::startGame()
{
    // The codes are copied because send() can answer at once and remove claims, which would break
    // a loop over claims_. Each claim is then looked up again.
    std::vector<std::string> codes;
    for (const Claim& claim : claims_) {
        if (claim.inDoubt && !claim.running) {
            codes.push_back(claim.code);
        }
    }
    for (const std::string& code : codes) {
        if (Claim* claim = find(code)) {
            send(*claim);
        }
    }
}

// Returns true when the claim was handed to send(), not when the gift was granted; the outcome
// goes to the watcher, possibly before this returns. False means that nothing was sent: the code
// is empty or already in progress, the gift is not claimable, there is no game model, or the save
// failed.
bool ManagerPromocodes::claim(const std::string& code, const Record& presents, ShipHandler ship, Watcher watcher)
{
    if (code.empty()) {
        return false;
    }
    if (Claim* known = find(code)) {
        if (known->running || !known->inDoubt) {
            // Only a claim in doubt that is not waiting for an answer may be sent again, so a
            // second tap cannot start a parallel request.
            return false;
        }
        // A claim in doubt goes out again with what was saved first.
        known->ship = std::move(ship);
        known->watcher = std::move(watcher);
        send(*known);
        return true;
    }
    if (!readPromocodeGift(presents).claimable()) {
        return false;
    }
    GameModel* model = GameModel::existing();
    if (!model) {
        return false;
    }
    Claim claim;
    claim.code = code;
    claim.presents = presents;
    claim.ship = std::move(ship);
    claim.watcher = std::move(watcher);
    // It has to be in the list before saveShip, so that claimsForSave includes it. If the save
    // fails, it is taken out again.
    claims_.push_back(std::move(claim));
    // Saved before the deletion leaves: a crash from here on leaves the claim to be sent again.
    if (!model->saveShip()) {
        engine::logLine("gift code: the claim could not be saved, so it is not sent");
        claims_.pop_back();
        return false;
    }
    send(claims_.back());
    return true;
}

bool ManagerPromocodes::isRunning(const std::string& code) const
{
    const Claim* claim = find(code);
    return claim && claim->running;
}

bool ManagerPromocodes::isInDoubt(const std::string& code) const
{
    const Claim* claim = find(code);
    return claim && claim->inDoubt;
}

// Only the code and the presents are kept. Handlers cannot be saved, and the doubt flag need not
// be, since loadClaims marks each loaded claim as in doubt.
Record ManagerPromocodes::claimsForSave() const
{
    Record saved = Record::array();
    for (const Claim& claim : claims_) {
        saved.push_back(Record{{"code", claim.code}, {"presents", claim.presents}});
    }
    return saved;
}

// The pointer is good only until claims_ changes, so look the claim up again after anything that
// may add or remove one.
ManagerPromocodes::Claim* ManagerPromocodes::find(const std::string& code)
{
    const auto it = std::find_if(claims_.begin(), claims_.end(), [&](const Claim& c) { return c.code == code; });
    return it == claims_.end() ? nullptr : &*it;
}

const ManagerPromocodes::Claim* ManagerPromocodes::find(const std::string& code) const
{
    return const_cast<ManagerPromocodes*>(this)->find(code);
}

// Starts a numbered attempt. The reply holds the code and the number instead of the claim, which
// may be gone by the time it comes. The reply can also run inside this call and erase the claim,
// so callers must not touch their reference afterwards.
void ManagerPromocodes::send(Claim& claim)
{
    GameModel* model = GameModel::existing();
    claim.running = true;
    claim.attempt = ++attempts_;
    const uint64_t attempt = claim.attempt;
    const std::string code = claim.code;
    std::weak_ptr<int> alive = alive_;
    auto reply = [this, alive, code, attempt](const ParseRequestResult& result) {
        // Once the manager and its alive_ are gone, a late reply ends here without touching
        // `this`.
        if (!alive.expired()) {
            answered(code, attempt, result);
        }
    };
    if (!model || !model->times) {
        ParseRequestResult none;
        // Answers as an unsent request: a new claim is forgotten, while one already in doubt stays
        // in doubt.
        none.notSent = true;
        reply(none);
        return;
    }
    model->times->clearParseRequest({kCodes, code, std::move(reply), claimTimeoutMs});
}

// Settles one attempt, and the order of the tests matters. On a first attempt "not found" means
// the code was already used, so it is refused. If that attempt got no answer, the claim is in
// doubt, and "not found" on the retry means the earlier deletion probably worked, so the gift is
// granted. Any other failure of a claim in doubt leaves it in doubt, because the first deletion
// may still have counted.
void ManagerPromocodes::answered(const std::string& code, uint64_t attempt, const ParseRequestResult& result)
{
    Claim* claim = find(code);
    // An answer to a claim already settled, or to an earlier attempt, changes nothing.
    if (!claim || claim->attempt != attempt || !claim->running) {
        return;
    }
    claim->running = false;
    // Copied because grant() and forget() erase the claim; after them the pointer `claim` must not
    // be used.
    Watcher watcher = claim->watcher;
    ClaimOutcome outcome = ClaimOutcome::InDoubt;
    const bool notFound =
        result.errorAnswer && (result.code == kObjectNotFound || result.error.rfind("Object not found", 0) == 0);
    if (result.value) {
        grant(code);
        outcome = ClaimOutcome::Granted;
    } else if (claim->inDoubt && notFound) {
        // This device sent the deletion before; only a second device claiming the code in that window could
        // have taken it.
        engine::logLine("gift code: the record of a claim in doubt is gone; the gift is granted as this device's");
        grant(code);
        outcome = ClaimOutcome::Granted;
    } else if (claim->inDoubt) {
        outcome = ClaimOutcome::InDoubt;
    } else if (result.errorAnswer) {
        forget(code);
        outcome = ClaimOutcome::Refused;
    } else if (result.notSent) {
        forget(code);
        outcome = ClaimOutcome::NotSent;
    } else {
        // No save is needed here, as the claim was written before it was sent.
        claim->inDoubt = true;
        engine::logLine("gift code: no answer came to a claim; it stays saved and is sent again");
    }
    if (watcher) {
        // Called last, when the claims are settled, so a watcher that asks isRunning or claims
        // again sees the final state.
        watcher(outcome);
    }
}

void ManagerPromocodes::forget(const std::string& code)
{
    std::erase_if(claims_, [&](const Claim& c) { return c.code == code; });
    // Saved at once; otherwise the claim would still be in the file and be sent again as in doubt
    // at the next start.
    if (GameModel* model = GameModel::existing()) {
        model->saveShip();
    }
}

void ManagerPromocodes::grant(const std::string& code)
{
    Claim* claim = find(code);
    GameModel* model = GameModel::existing();
    if (!claim || !model) {
        return;
    }
    // Copied out of the claim because the ship handler and the model run other code before the
    // claim is dropped. The gift is read anew from the saved presents, so the ship is compared
    // with the one flown now, not at the time of claiming.
    const Record presents = claim->presents;
    const ShipHandler handler = claim->ship;
    const PromocodeGift gift = readPromocodeGift(presents);
    // The claim goes in the same write as the gift: the last saveShip below.
    auto dropClaim = [this, &code] { std::erase_if(claims_, [&](const Claim& c) { return c.code == code; }); };
    std::vector<std::string> joined;
    switch (gift.form) {
    case PromocodeGift::Form::Minerals: {
        // Credited only when minerals are a main resource, which in this game they are not.
        const ResourceType* type = ResourceTypes::type("features", "minerals");
        if (type && model->isMainResourceOption(type)) {
            model->incMainResources(
                IncMainResourcesParams{{Resource::newWithData(type, Record{{"value", gift.minerals}})}, {}});
        }
        break;
    }
    case PromocodeGift::Form::Ship: {
        // Granted once: a ship already of that model (a retry after a crash) is not higher and gives nothing.
        if (!gift.ship || !isHigherShip(gift.shipId)) {
            break;
        }
        const ChangeShipParams params{gift.shipId, gift.ship};
        const bool taken = handler && handler(params);
        const GameObjectPtr now = model->getShip();
        // The handler's word is not enough: the current ship must really have the new id. If there
        // is no handler, it declines or the id differs, the model changes the ship directly.
        if (!taken || !now || now->id() != gift.shipId) {
            model->changeShip(params);
        }
        break;
    }
    case PromocodeGift::Form::Units: {
        // Casting a null ship gives null, so a missing ship or one of another class leaves stock
        // null instead of failing.
        auto* ship = dynamic_cast<GameShip*>(model->getShip().get());
        GameModuleStock* stock = ship ? ship->stock() : nullptr;
        for (const PromocodeGift::Unit& entry : gift.units) {
            const GameObjectPtr unit = buildOne(entry.family, entry.id);
            if (!unit || !stock) {
                continue;
            }
            stock->addObjectForOption(unit, ResourceTypes::type("stock", "partners"));
            auto* shown = dynamic_cast<GameUnit*>(unit.get());
            // Names are only collected here; the messages are posted after the save, one for each
            // unit that joined.
            joined.push_back(shown ? shown->name() : "");
        }
        break;
    }
    case PromocodeGift::Form::None:
        break;
    }
    dropClaim();
    if (!model->saveShip()) {
        engine::logLine("gift code: the granted gift could not be saved yet; the next save writes it");
    }
    for (const std::string& name : joined) {
        postResultTitle("showBattleResult", LOC("shop.bouhtnunit") + " " + name + "!");
    }
}
