/*
 * Decides what the space scene does after a dialogue or the tile game closes. handleSpaceResult
 * picks a handler by the view that closed. For a dialogue, the flags and name of its transition
 * are reduced to one SpaceOutcome through ordered tables, and a switch carries that outcome out.
 * Views, panels and battles are asked of the SpaceResultHost, while the player's place is read
 * from and written to the shared GameModel. Landing battles first pass through a confirmation
 * view, whose answer arrives later in a callback that holds the host weakly.
 */
#include "GameViews/SpaceScene/SpaceResults.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GenGalaxy/GeneratedPlanet.hpp"
#include "Utils/Constants.hpp"

#include <engine/log.hpp>
#include <engine/native.hpp>
#include <engine/prefs.hpp>

#include <utility>
#include <vector>

namespace {

// Both names work in two directions: as views opened from here and as the fromView values
// handleSpaceResult compares with.
constexpr const char* kDialogView = "GameViews.DialogView";
constexpr const char* kPlitkaView = "GameViews.PlitkaView";

// Any one true flag of a row is enough for its outcome.
struct Row {
    std::vector<const char*> flags;
    SpaceOutcome outcome;
};

// The transition table, first match wins.
const std::vector<Row>& rows()
{
    // Row order is part of the behaviour: a record with both "finish" and "plitka" true gives
    // finish, so moving a row changes the result for records that carry several flags.
    static const std::vector<Row> table = {
        {{"pvpGoLater"}, SpaceOutcome::goLater},
        {{"pvpToBombs"}, SpaceOutcome::toBombs},
        {{"baseDiedSoldiers"}, SpaceOutcome::baseDiedSoldiers},
        {{"pvpToDesant", "pvpToBattle"}, SpaceOutcome::toBattle},
        {{"pvpBattleAbordaz"}, SpaceOutcome::abordaz},
        {{"finish"}, SpaceOutcome::finish},
        {{"plitka"}, SpaceOutcome::plitka},
        {{"spaceBattleAbordaz", "spaceBattlePlatform", "spaceBattlePomp", "spaceBattleAnubis"},
         SpaceOutcome::spaceBattle},
        {{"spaceAbordazDeviation"}, SpaceOutcome::abordazDeviation},
        {{"spaceAbordazDied", "spaceAbordazDied_47", "spaceForpostDied", "dialogDied"}, SpaceOutcome::died},
        {{"spaceBattleForpost", "spaceBattleFreeze"}, SpaceOutcome::landingBattle},
        {{"spaceForpostDeviation", "spacePompDeviation", "spaceFreezeDeviation"}, SpaceOutcome::deviation},
        {{"spaceDoLand"}, SpaceOutcome::doLand},
        {{"writeUs"}, SpaceOutcome::writeUs},
        {{"cancelRate"}, SpaceOutcome::cancelRate},
        {{"rateStore"}, SpaceOutcome::rateStore},
        {{"snoozeRate"}, SpaceOutcome::snoozeRate},
    };
    return table;
}

// Kept apart from rows() because spaceOutcomeFor tests the transition's name between the two
// tables.
const std::vector<Row>& rowsAfterAsteroid()
{
    static const std::vector<Row> table = {
        {{"spacePompFinishSuccess"}, SpaceOutcome::pompFinishSuccess},
        {{"toEarth"}, SpaceOutcome::toEarth},
        {{"spaceReturnAndEvent"}, SpaceOutcome::returnAndEvent},
    };
    return table;
}

// An empty result means no flag was true, which lets the caller go on to its next test instead of
// settling for none.
std::optional<SpaceOutcome> firstOf(const std::vector<Row>& table, const Record& data)
{
    for (const Row& row : table) {
        for (const char* flag : row.flags) {
            if (engine::getBool(data, flag)) {
                return row.outcome;
            }
        }
    }
    return std::nullopt;
}

// The pointer form of any_cast gives null for an empty any or another type, where the reference
// form would throw. The held type must be exactly shared_ptr<GameEvent>; a shared_ptr to a derived
// class would not match.
std::shared_ptr<GameEvent> gameEventOf(const std::any& event)
{
    const auto* held = std::any_cast<std::shared_ptr<GameEvent>>(&event);
    return held ? *held : nullptr;
}

// Null for a null planet or one of another class. The raw pointer owns nothing, so the caller must
// keep its SpaceBodyPtr for as long as it uses the result.
GeneratedPlanet* generatedPlanet(const SpaceBodyPtr& planet)
{
    return dynamic_cast<GeneratedPlanet*>(planet.get());
}

// Null both when there is no galaxy cursor and when the cursor stands at no planet.
SpaceBodyPtr currentPlanet()
{
    const std::shared_ptr<GalaxyObjects> cursor = GameModel::instance().getGalaxy();
    return cursor ? cursor->planet : nullptr;
}

// The location is changed before the refresh, so the host refreshes with the planet already gone
// from it.
void leave(const SpaceResultHostPtr& host)
{
    clearSpacePlanet();
    host->refresh();
}

// The army of the current planet, which only the generated system's planets have; elsewhere one console line and
// the planet is left.
std::optional<Record> armyOfCurrentPlanet(const SpaceResultHostPtr& host, const Record& options, const char* what)
{
    // Held in a local so the object behind the raw pointer below stays alive until its army is
    // generated.
    const SpaceBodyPtr planet = currentPlanet();
    GeneratedPlanet* generated = generatedPlanet(planet);
    if (!generated) {
        engine::logLine(std::string("SpaceScene: ") + what + " at " +
                        (planet ? "planet " + planet->id() + ", which has no army" : "no planet") +
                        "; the planet is left");
        // The planet is left here, so a caller that gets nullopt has only to stop.
        leave(host);
        return std::nullopt;
    }
    return generated->generateArmyParams(options);
}

// A battle event made from a template's record, added and started.
std::shared_ptr<GameEvent> startBattleEvent(const std::string& type, const Record& found)
{
    ManagerEvents* events = GameModel::instance().events.get();
    if (!events) {
        return nullptr;
    }
    // The found record goes in whole as "params", and its "initParams" field is also passed on its
    // own.
    const std::shared_ptr<GameEvent> event =
        events->newEvent(Record{{"t", type}, {"params", found}, {"initParams", engine::field(found, "initParams")}});
    events->addEvent(event);
    event->start();
    return event;
}

// The battle the dialogue's circumstances call for: the player's location with the event's record over it.
std::shared_ptr<GameEvent> probeBattle(const Record& eventData, bool anubis)
{
    GameModel& game = GameModel::instance();
    if (!game.events) {
        return nullptr;
    }
    Record circs = game.spaceLocation();
    // The merge below writes by key, so a location that is not an object is replaced with an empty
    // one.
    if (!circs.is_object()) {
        circs = Record::object();
    }
    if (eventData.is_object()) {
        for (const auto& [key, value] : eventData.items()) {
            // The event's values win: with planetId "2" in the location and "5" in the event, the
            // search runs with "5".
            circs[key] = value;
        }
    }
    // Set after the merge, so a value of the same name in the event's data cannot override it.
    if (anubis) {
        circs["spaceBattleAnubis"] = true;
    }
    // The circumstances sit two levels deep: the query's "circs" holds a record whose own "circs"
    // is the merged one.
    const std::optional<Record> found = game.events->checkCircsForEvent(
        Record{{"t", "battle"}, {"params", Record::object()}, {"circs", Record{{"circs", circs}}}});
    if (!found || !found->is_array() || found->empty()) {
        engine::logLine("SpaceScene: no battle fits the dialogue's circumstances; the dialogue just ends");
        return nullptr;
    }
    // Of several fitting templates, the first is taken.
    return startBattleEvent("battle", found->front());
}

// A dialogue may close without an event, so null is accepted and ignored.
void markNotSuccess(const std::shared_ptr<GameEvent>& event)
{
    if (event) {
        event->data()["finishedNotSuccess"] = true;
    }
}

// Writing to support, refusing and going to the store all set this mark; snoozing does not.
void setRated()
{
    engine::prefs::setString("app", "rated", "yes");
}

// The crew of the spacesuits list: born values back, armour and life 0, into the trophies, and the ship at home.
void sendCrewHome(const SpaceResultHostPtr& host)
{
    GameModel& game = GameModel::instance();
    game.setSpaceLocation(Record{{"planetSystemId", "1"}, {"planetId", "2"}, {"holeIds", true}, {"holeId", "1"}});
    // Follows setSpaceLocation, so the galaxy is updated from the home location and not from the
    // place where the crew fell.
    game.updateGalaxy();
    const auto ship = std::dynamic_pointer_cast<GameShip>(game.getShip());
    // A missing ship, stock or list skips only the move of the crew; the home planet's view still
    // opens at the end.
    GameModuleStock* stock = ship ? ship->stock() : nullptr;
    ObjectList* crew = stock ? stock->listNamed("spacesuits") : nullptr;
    if (crew) {
        const ResourceType* spacesuits = ResourceTypes::type("stock", "spacesuits");
        const ResourceType* trophies = ResourceTypes::type("stock", "trophies");
        // Empties the list in one step and walks the old content separately, so no unit stays in
        // both lists. Null entries are dropped on the way.
        const ObjectList moved = std::exchange(*crew, {});
        for (const GameObjectPtr& unit : moved) {
            if (!unit) {
                continue;
            }
            // Types are compared by address, so this relies on ResourceTypes::type giving the same
            // pointer for the same name. Units of another type keep their values, apart from the
            // two zeroed below.
            if (unit->unitType() == spacesuits) {
                unit->setBornParams();
            }
            // Comes after setBornParams, so restored values cannot overwrite the zeros. An option
            // the unit does not have is skipped rather than added.
            for (const char* option : {"armor", "life"}) {
                const ResourceType* type = ResourceTypes::type("features", option);
                if (unit->hasCurrentOption(type)) {
                    unit->setCurrentValueForOption(Record(0), type);
                }
            }
            stock->addObjectForOption(unit, trophies);
        }
    }
    gameui::ShowViewParams planet;
    planet.view = "GameViews.PlanetView";
    planet.isModal = false;
    planet.time = 200;
    planet.data.record = Record{{"showSubview", "house"}};
    host->showView(std::move(planet));
}

void pompFinishSuccess(const SpaceResultHostPtr& host)
{
    GameModel& game = GameModel::instance();
    const SpaceBodyPtr planet = currentPlanet();
    // get_if gives null for a null pointer as well as for another alternative, so one check covers
    // a planet without this map of pumps.
    const auto* pomps = planet ? std::get_if<std::map<std::string, GameObjectPtr>>(planet->pomps()) : nullptr;
    if (pomps && !pomps->empty()) {
        const ResourceType* researched = ResourceTypes::type("features", "researched");
        for (const auto& [id, pomp] : *pomps) {
            if (pomp) {
                // Each pump goes up by one, so a second success at the same planet counts again.
                pomp->incCurrentValueForOption(1, researched);
            }
        }
        game.savePlanetSystem();
    }
    Record location = game.spaceLocation();
    // Only the hole is dropped; planetId stays, so the player remains at the planet, unlike with
    // leave().
    location.erase("holeId");
    game.setSpaceLocation(location);
    game.updateGalaxy();
    host->refresh();
}

void returnAndEvent(const SpaceResultHostPtr& host, const Record& data, const std::shared_ptr<GameEvent>& dialogEvent)
{
    GameModel& game = GameModel::instance();
    if (!game.events) {
        return;
    }
    const std::string type = engine::getString(data, "eventType");
    Record args{{"planetSystemId", engine::field(data, "psId")},
                {"eventType", type},
                {"eventKey", engine::field(data, "eventKey")}};
    if (dialogEvent) {
        args["fromType"] = dialogEvent->type();
    }
    const std::optional<Record> found = game.events->getEventByParams(args);
    if (!found) {
        engine::logLine("SpaceScene: there is no " + type + " event \"" + engine::getString(data, "eventKey") +
                        "\" in planet system " + engine::getId(data, "psId") + "; the dialogue just ends");
        return;
    }
    const std::shared_ptr<GameEvent> event = startBattleEvent(type, *found);
    // An event of any type is started, but only a battle has a view to open here.
    if (event && type == "battle") {
        host->showView(viewWithEvent("GameViews.BattleView", false, event));
    }
}

void handleDialog(const SpaceResultHostPtr& host, const gameui::ViewResult& result)
{
    // Returns before the gas-giant handling too, so a dialogue without transition data neither
    // removes its quest nor leaves the planet.
    if (!result.transitionData || !result.transitionData->_data) {
        engine::logLine("SpaceScene: a dialogue closed without a transition; nothing follows");
        return;
    }
    const Record& data = *result.transitionData->_data;
    const std::shared_ptr<GameEvent> event = gameEventOf(result.gameEvent);
    // An empty object stands in for a missing event, so the reads below need no null check of
    // their own.
    const Record eventData = event ? event->data() : Record::object();
    const bool gasQuest = result.dialogId == "e";
    const SpaceOutcome outcome = spaceOutcomeFor(*result.transitionData);
    switch (outcome) {
    case SpaceOutcome::goLater:
        leave(host);
        break;
    case SpaceOutcome::toBombs:
        // The empty event leaves "gameEvent" out of the view's data, and "convertion" is not set;
        // the plitka outcome opens the same view with both.
        host->showView(viewWithEvent(kPlitkaView, true, {}));
        break;
    case SpaceOutcome::baseDiedSoldiers:
        sendCrewHome(host);
        break;
    case SpaceOutcome::toBattle:
        // An empty army means armyOfCurrentPlanet has already left the planet, so nothing more is
        // done.
        if (const auto army = armyOfCurrentPlanet(host, Record::object(), "a landing battle")) {
            openBattleConfirmation(host, *army, Record{{"text", ""}, {"enemies", engine::getRecord(*army, "enemies")}});
        }
        break;
    case SpaceOutcome::abordaz:
        if (const auto army = armyOfCurrentPlanet(host, Record{{"abordaz", true}}, "a boarding battle")) {
            // Boarding goes straight to the host, without the confirmation a landing battle gets.
            host->doPvpAbordaz(*army);
        }
        break;
    case SpaceOutcome::finish:
        host->configurePanels();
        if (gasQuest) {
            // The quest is found by the current planet and the cell stored in the event, so it is
            // removed before the leave() at the end of this function clears the planet.
            host->removeGasGigantQuest(currentPlanet(), engine::getId(eventData, "cellPosition"));
        }
        break;
    case SpaceOutcome::plitka: {
        if (gasQuest) {
            host->removeGasGigantQuest(currentPlanet(), engine::getId(eventData, "cellPosition"));
            // Leaves before the game is opened; the check at the end excludes this outcome so that
            // the planet is not left a second time over the open game.
            leave(host);
        }
        gameui::ShowViewParams game = viewWithEvent(kPlitkaView, true, result.gameEvent);
        game.data.record["convertion"] = true;
        host->showView(std::move(game));
        break;
    }
    case SpaceOutcome::spaceBattle:
        if (const auto battle = probeBattle(eventData, engine::getBool(data, "spaceBattleAnubis"))) {
            host->showView(viewWithEvent("GameViews.BattleView", false, battle));
        }
        break;
    case SpaceOutcome::abordazDeviation:
        host->configurePanels();
        markNotSuccess(event);
        if (GameModel::instance().events) {
            GameModel::instance().events->saveEvents();
        }
        break;
    case SpaceOutcome::died:
        // Four flags lead to this outcome, but only this one marks the event:
        // "spaceAbordazDied_47" alone costs the crew and leaves the event unmarked.
        if (engine::getBool(data, "spaceAbordazDied")) {
            markNotSuccess(event);
        }
        host->crewDied();
        break;
    case SpaceOutcome::landingBattle:
        if (const auto battle = probeBattle(eventData, false)) {
            gameui::ShowViewParams landing = viewWithEvent("GameViews.ShuttleLandingView", false, battle);
            // A callback that does nothing; the toEarth landing leaves this field unset.
            landing.data.showLandAnimation = [] {};
            host->showView(std::move(landing));
        }
        break;
    case SpaceOutcome::deviation:
    case SpaceOutcome::snoozeRate:
        host->configurePanels();
        break;
    case SpaceOutcome::doLand:
        if (event) {
            event->finish();
        }
        break;
    case SpaceOutcome::writeUs:
        host->configurePanels();
        setRated();
        engine::native().openUrl(vkSupportString);
        break;
    case SpaceOutcome::cancelRate:
        host->configurePanels();
        setRated();
        break;
    case SpaceOutcome::rateStore:
        host->configurePanels();
        setRated();
        engine::native().openUrl(reviewLink);
        break;
    case SpaceOutcome::asteroid:
        if (ManagerEvents* events = GameModel::instance().events.get()) {
            // This quest is created and handed to the view without being added to the manager or
            // started here, unlike the events of startBattleEvent.
            host->showView(
                viewWithEvent(kDialogView, true,
                              events->newEvent(Record{{"t", "quest"}, {"dialogId", "0"}, {"conversationId", "2"}})));
        }
        break;
    case SpaceOutcome::pompFinishSuccess:
        pompFinishSuccess(host);
        break;
    case SpaceOutcome::toEarth: {
        gameui::ShowViewParams landing = viewWithEvent("GameViews.ShuttleLandingView", false, result.gameEvent);
        host->showView(std::move(landing));
        break;
    }
    case SpaceOutcome::returnAndEvent:
        returnAndEvent(host, data, event);
        break;
    case SpaceOutcome::none:
        break;
    }
    // A gas-giant quest ends back on the system map, unless it sent the crew home or already left.
    if (gasQuest && outcome != SpaceOutcome::plitka && outcome != SpaceOutcome::baseDiedSoldiers &&
        outcome != SpaceOutcome::goLater) {
        // Outcome none gets here too, so a gas-giant quest whose transition matched nothing still
        // leaves the planet.
        leave(host);
    }
}

void handlePlitka(const SpaceResultHostPtr& host, const gameui::ViewResult& result)
{
    const SpaceBodyPtr planet = currentPlanet();
    // With no planet the result is dropped quietly; a planet without an army is logged and left by
    // armyOfCurrentPlanet.
    if (!planet) {
        return;
    }
    const auto army = armyOfCurrentPlanet(host, Record::object(), "the tile-flip game's battle");
    if (!army) {
        return;
    }
    Record withHandicaps = *army;
    // The handicaps won in the game go into two records: the army, which is what the battle gets,
    // and the data the confirmation view is given.
    const Record handicaps = engine::getRecord(result.params, "receivedBattleData");
    withHandicaps["receivedBattleData"] = handicaps;
    openBattleConfirmation(
        host, withHandicaps,
        Record{{"text", ""}, {"enemies", engine::getRecord(*army, "enemies")}, {"receivedBattleData", handicaps}});
}

} // namespace

// Tests the main table, then the name, then the second table. A transition named "asteroid" with
// "toEarth" true gives asteroid, but with "finish" true it gives finish. Missing data counts as an
// empty record, so the name alone can still decide.
SpaceOutcome spaceOutcomeFor(const Resource& transition)
{
    const Record data = transition._data ? *transition._data : Record::object();
    if (const auto outcome = firstOf(rows(), data)) {
        return *outcome;
    }
    if (transition.name() == "asteroid") {
        return SpaceOutcome::asteroid;
    }
    return firstOf(rowsAfterAsteroid(), data).value_or(SpaceOutcome::none);
}

gameui::ShowViewParams viewWithEvent(const std::string& view, bool isModal, const std::any& event)
{
    gameui::ShowViewParams params;
    params.view = view;
    params.isModal = isModal;
    // An empty any adds no key at all. An any that holds a null pointer does have a value, so it
    // is stored.
    if (event.has_value()) {
        params.data.objects["gameEvent"] = event;
    }
    return params;
}

// Works on a copy and writes it back whole, so the system and the other keys of the location stay
// as they were.
void clearSpacePlanet()
{
    GameModel& game = GameModel::instance();
    Record location = game.spaceLocation();
    location.erase("planetId");
    game.setSpaceLocation(location);
}

void openBattleConfirmation(const SpaceResultHostPtr& host, const Record& army, const Record& battleData)
{
    gameui::ShowViewParams confirm;
    confirm.view = "GameViews.ConfirmationView";
    confirm.isModal = true;
    confirm.data.record = Record{{"category", "battle"}, {"battleData", battleData}};
    // The callback runs after this function has returned, perhaps when the scene is gone. A weak
    // reference makes a late answer do nothing and keeps the callback from holding the host alive;
    // the army is captured by value for the same delay.
    std::weak_ptr<SpaceResultHost> weak = host;
    confirm.data.buttonCallback = [weak, army](const Record& action) {
        const SpaceResultHostPtr live = weak.lock();
        if (!live) {
            return;
        }
        if (engine::getString(action, "action") == "battle") {
            live->doLandToPvp(army);
        } else {
            // Every answer other than "battle" counts as a refusal and leaves the planet.
            leave(live);
        }
    };
    host->showView(std::move(confirm));
}

// Results of other views, and calls with no host, are ignored.
void handleSpaceResult(const SpaceResultHostPtr& host, const gameui::ViewResult& result)
{
    if (!host) {
        return;
    }
    if (result.fromView == kDialogView) {
        handleDialog(host, result);
    } else if (result.fromView == kPlitkaView) {
        handlePlitka(host, result);
    }
}
