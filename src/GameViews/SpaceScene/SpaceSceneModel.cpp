/*
 * Runs the space map: it reloads and shows the current system, starts and follows trips, lands on
 * holes and pumps, and picks the battles and quests of planets. Each move becomes an event from
 * buildSpaceEvent that carries its destination under results.space. A flight is registered and
 * reports progress through a timer callback until the map is rebuilt, while a landing is finished
 * on the spot. The galaxy object from the game model is the shared cursor: reloading the galaxy
 * comes before reading the current system or planet from it. Without a galaxy or an event manager,
 * most methods return empty answers or do nothing.
 */
#include "GameViews/SpaceScene/SpaceSceneModel.hpp"

#include "BusinessLayer/GameObjects/GameGalaxy.hpp"
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetSystem.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "Utils/Helpers.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <algorithm>
#include <cmath>

namespace {

// A null result means the type table has no such feature, so names must match its keys exactly.
const ResourceType* feature(const char* name)
{
    return ResourceTypes::type("features", name);
}

// An option the object does not have reads as 0, so "never set" and "set to zero" look the same to
// callers.
double optionValue(GameObject& object, const char* name)
{
    Resource* value = object.getCurrentObjectForOption(feature(name));
    return value ? engine::asNumber(value->getValue()) : 0;
}

// Only the text "-1" counts as the removal mark; a numeric -1 is an ordinary value here.
bool isRemovedId(const Record& value)
{
    return value.is_string() && value.get<std::string>() == "-1";
}

// Lays an idData record over the location: "-1" removes the key, anything else replaces it.
void mergeIdData(Record& location, const Record& idData)
{
    if (!idData.is_object()) {
        return;
    }
    for (const auto& [key, value] : idData.items()) {
        if (isRemovedId(value)) {
            location.erase(key);
        } else {
            location[key] = value;
        }
    }
}

// The entries of a capacity list in their order (a keyed list in key order).
std::vector<GameObjectPtr> entriesOf(const CapacityContents* contents)
{
    std::vector<GameObjectPtr> entries;
    if (!contents) {
        return entries;
    }
    if (const auto* keyed = std::get_if<std::map<std::string, GameObjectPtr>>(contents)) {
        for (const auto& [key, entry] : *keyed) {
            entries.push_back(entry);
        }
    } else if (const auto* list = std::get_if<std::vector<GameObjectPtr>>(contents)) {
        entries = *list;
    }
    return entries;
}

// Only the keyed form can be searched: a plain list gives null even when it holds entries, unlike
// in entriesOf.
GameObjectPtr keyedEntry(const CapacityContents* contents, const std::string& key)
{
    const auto* keyed = contents ? std::get_if<std::map<std::string, GameObjectPtr>>(contents) : nullptr;
    if (!keyed) {
        return nullptr;
    }
    const auto found = keyed->find(key);
    return found == keyed->end() ? nullptr : found->second;
}

// Uses the model only if there is one already, so a null answer covers both no game and a game
// without an event manager.
ManagerEvents* eventsManager()
{
    GameModel* model = GameModel::existing();
    return model ? model->events.get() : nullptr;
}

} // namespace

// The model has to be owned by a shared_ptr from the start, because checkForActiveProgressEvent
// takes weak_from_this() for its callbacks; without an owner those callbacks would find no model
// and do nothing.
std::shared_ptr<SpaceSceneModel> SpaceSceneModel::create(gameui::SceneParams params)
{
    return std::shared_ptr<SpaceSceneModel>(new SpaceSceneModel(std::move(params)));
}

std::shared_ptr<GalaxyObjects> SpaceSceneModel::galaxy() const
{
    return GameModel::instance().getGalaxy();
}

CurrentSpaceBodies SpaceSceneModel::currentSpaceBodies() const
{
    const std::shared_ptr<GalaxyObjects> cursor = galaxy();
    if (!cursor) {
        return {};
    }
    return {cursor->planetSystem, cursor->planet};
}

// Without an argument the galaxy is first reloaded from the stored location; with one, the view is
// rebuilt from the cursor as it stands.
void SpaceSceneModel::updateViews(const std::optional<Record>& arg)
{
    if (!arg) {
        const Record location = GameModel::instance().updateGalaxy();
        const std::shared_ptr<GalaxyObjects> cursor = galaxy();
        const std::string systemId = engine::getId(location, "planetSystemId");
        const std::string planetId = engine::getId(location, "planetId");
        // An id that leads to no object is only logged, and the view is still shown with whatever
        // could be resolved. A planetId of "-1" means no planet and is not reported.
        if (cursor && !systemId.empty() && !cursor->planetSystem) {
            engine::logLine("SpaceScene: the stored location names no planet system: " + systemId);
        } else if (cursor && !planetId.empty() && planetId != "-1" && !cursor->planet) {
            engine::logLine("SpaceScene: the stored location names no planet of its system: " + planetId);
        }
    }
    SpaceViewData data;
    if (const std::shared_ptr<GalaxyObjects> cursor = galaxy()) {
        if (cursor->planetSystems) {
            data.planetSystems = *cursor->planetSystems;
        }
        // Planets are listed only together with a current system; otherwise the view gets the
        // systems alone.
        if (cursor->planetSystem) {
            data.planetSystem = cursor->planetSystem;
            if (cursor->planets) {
                for (const auto& [id, planet] : *cursor->planets) {
                    data.planets.push_back(planet);
                }
            }
        }
    }
    currentView = "PlanetSystemView";
    if (showView) {
        // The data lives on this stack frame, so the receiver must copy what it needs before the
        // call returns.
        showView(currentView, &data);
    }
}

// The trip is picked up before the scene appears, so one that was started or ended elsewhere is
// handled on entry.
void SpaceSceneModel::sceneShowCallBack(const std::string& phase)
{
    if (phase == "will") {
        checkForActiveProgressEvent();
    }
}

// Detaches the callback so a running trip no longer reports to this scene. The event itself goes
// on; the next checkForActiveProgressEvent hooks it again.
void SpaceSceneModel::finishView()
{
    if (const std::shared_ptr<GameEvent> event = hooked_.lock()) {
        event->_timerCallBack = nullptr;
    }
    hooked_.reset();
}

// Saves the galaxy after arrival in a system with no planet chosen: results.space of
// {planetSystemId: "2"} saves, while one that also has a planetId does not. The cursor must
// already hold the current system, so callers reload or notify first.
void SpaceSceneModel::applyGalaxySaveRule(const Record& eventData)
{
    const Record destination = engine::getRecord(engine::getRecord(eventData, "results"), "space");
    const std::shared_ptr<GalaxyObjects> cursor = galaxy();
    if (engine::hasField(destination, "planetSystemId") && !engine::hasField(destination, "planetId") && cursor &&
        cursor->planetSystem) {
        GameModel::instance().saveGalaxy();
    }
}

void SpaceSceneModel::checkForActiveProgressEvent()
{
    ManagerEvents* events = eventsManager();
    if (!events) {
        return;
    }
    const std::shared_ptr<GameEvent> event = events->dataForView("SpaceScene").flyEvent;
    if (!event) {
        return;
    }
    // A trip that ran out while nobody was watching gets no animation: its results are handled at
    // once and then the save rule is applied.
    if (event->finished()) {
        events->checkFinishedEventsAndNotify();
        applyGalaxySaveRule(event->data());
        return;
    }
    hooked_ = event;
    const bool blackhole = engine::getBool(event->data(), "blackhole");
    const std::string targetPlanetId =
        engine::getId(engine::getRecord(engine::getRecord(event->data(), "results"), "space"), "planetId");
    // The event owns this callback, so both the model and the event are captured weakly. A strong
    // reference to the event would make it keep itself alive.
    std::weak_ptr<SpaceSceneModel> weak = weak_from_this();
    std::weak_ptr<GameEvent> weakEvent = event;
    event->_timerCallBack = [weak, weakEvent, blackhole, targetPlanetId](EventProgressMessage& message) {
        const std::shared_ptr<SpaceSceneModel> model = weak.lock();
        if (!model) {
            return;
        }
        // A black hole jump reports only its start and finish, whereas a normal flight passes on
        // every tick.
        const bool edge = message.start || message.finish;
        if (blackhole && !edge) {
            return;
        }
        FlyProgressMessage out;
        out.start = message.start;
        out.progress = message.progress;
        out.progressEvent = message.progressEvent;
        out.finish = message.finish;
        out.blackhole = blackhole;
        // The target is looked up at the two ends of a flight only, and in the cursor's present
        // planets, so it stays null when the destination names no planet of the current system.
        if (!blackhole && edge && !targetPlanetId.empty()) {
            const std::shared_ptr<GalaxyObjects> cursor = model->galaxy();
            if (cursor && cursor->planets) {
                if (auto found = cursor->planets->find(targetPlanetId); found != cursor->planets->end()) {
                    out.targetObject = found->second;
                }
            }
        }
        if (message.finish) {
            // The data is copied now because the animation may end after the event is gone.
            Record data = Record::object();
            if (const std::shared_ptr<GameEvent> ended = weakEvent.lock()) {
                data = ended->data();
            }
            out.endFinishAnimation = [weak, data] {
                if (const std::shared_ptr<SpaceSceneModel> self = weak.lock()) {
                    // The reload goes first: the save rule reads the current system from the
                    // cursor, which updateViews brings up to date.
                    self->updateViews();
                    self->applyGalaxySaveRule(data);
                }
            };
        }
        if (model->spaceSceneModelShowFlyProgress) {
            model->spaceSceneModelShowFlyProgress(out);
        }
    };
    // Started only after the callback is in place, so the first message is not lost.
    event->start();
}

// Builds the event without registering it; doFly adds it to the manager and land finishes it
// directly.
std::shared_ptr<GameEvent> SpaceSceneModel::buildSpaceEvent(const SpaceTripRequest& request)
{
    GameModel& game = GameModel::instance();
    ManagerEvents* events = game.events.get();
    if (!events) {
        return nullptr;
    }
    const std::shared_ptr<GalaxyObjects> cursor = galaxy();
    const std::string type = request.t.value_or("fly");

    Record data = Record::object();
    data["t"] = type;
    data["finished"] = false;
    // A landing has no times because it does not last. Other trips take their length from the
    // "seconds" entry of the price, or 0 when there is none, and a jump overrides that with its
    // own constant.
    if (type != "landing") {
        double seconds = 0;
        if (request.tripPrice) {
            if (auto entry = request.tripPrice->find("seconds"); entry != request.tripPrice->end()) {
                seconds = engine::asNumber(entry->second.getValue());
            }
        }
        if (request.blackhole) {
            seconds = kJumpSeconds;
        }
        data["times"] = Record{{"startTime", ManagerTimes::ostime()}, {"progressTime", seconds}};
    }

    // The destination starts as the stored location, so a target needs to name only the ids that
    // change.
    Record destination = game.spaceLocation();
    if (request.targetSpaceBody) {
        mergeIdData(destination, request.targetSpaceBody->idData());
    }
    // Set after the merge, since the target's idData could otherwise remove or replace the key.
    if (request.toHoles) {
        destination["holeIds"] = true;
    }
    // A jump discards the merged destination and names the far system alone, falling back to "1"
    // when there is no current system to ask.
    if (request.blackhole) {
        const std::string to = cursor && cursor->planetSystem ? cursor->planetSystem->toBlackHoleId() : "1";
        destination = Record{{"planetSystemId", to}};
        if (game.analytics) {
            game.analytics->logGA({"level", Record{{"eventId", "level:firstRaid"}}});
        }
    }
    // Holds for a jump, and for a flight whose target removes the planet: {planetSystemId: "3",
    // planetId: "-1"} merges to the system id alone. The stored location is emptied so no old
    // planet or hole stays in it during the trip.
    if (destination.size() == 1 && destination.contains("planetSystemId")) {
        game.setSpaceLocation(Record::object());
    }
    data["results"] = Record{{"space", destination}};
    Record circs = Record::object();
    for (const auto& [key, value] : destination.items()) {
        circs[key] = value;
    }
    data["circs"] = Record{{"circs", std::move(circs)}};
    data["blackhole"] = request.blackhole;

    // The top-level ids come from the cursor and so tell where the trip begins; the destination is
    // kept apart under results. An id marked "-1" is left out.
    if (cursor && cursor->planetSystem) {
        const Record ids = cursor->planetSystem->idData();
        if (const Record* id = engine::findField(ids, "planetSystemId"); id && !isRemovedId(*id)) {
            data["planetSystemId"] = *id;
        }
    }
    if (cursor && cursor->planet) {
        const Record ids = cursor->planet->idData();
        if (const Record* id = engine::findField(ids, "planetId"); id && !isRemovedId(*id)) {
            data["planetId"] = *id;
        }
    }
    return events->newEvent(std::move(data));
}

// An event that has finished but is still with the manager does not count as running.
bool SpaceSceneModel::tripRunning() const
{
    const ManagerEvents* events = eventsManager();
    const std::shared_ptr<GameEvent> event = events ? events->dataForView("SpaceScene").flyEvent : nullptr;
    return event && !event->finished();
}

// Refuses a second trip, takes payment, and only then creates and registers the event and hooks
// the scene to it.
void SpaceSceneModel::doFly(SpaceTripRequest request)
{
    if (tripRunning()) {
        engine::logLine("SpaceSceneModel: a trip is running; the second one is refused");
        return;
    }
    GameModel& game = GameModel::instance();
    if (request.tripPrice) {
        // Duration travels in the same map as the price, so it is removed from a copy before the
        // rest is charged as resources.
        TripPrice costs = *request.tripPrice;
        costs.erase("seconds");
        const ResourceChangeResult paid = game.incMainResources(costs);
        // A failed payment ends the call before the ship is saved or an event exists; the player
        // is shown the resource that ran short.
        if (!paid.value) {
            ResultInfo info;
            info.title = LOC("main.notEnoughtResource");
            info.resources.push_back(Resource::newWithData(paid.resourceType, Record::object()));
            postResultEvent("showBattleViewResult", info);
            return;
        }
    }
    game.saveShip();
    // The paid price is replaced by the flight time alone, which buildSpaceEvent reads. Any
    // "seconds" the caller passed is therefore not used.
    TripPrice price;
    price["seconds"] = Resource::newWithData(feature("seconds"), Record{{"value", kFlySeconds}});
    request.tripPrice = std::move(price);
    const std::shared_ptr<GameEvent> event = buildSpaceEvent(request);
    if (!event || !game.events) {
        return;
    }
    game.events->addEvent(event);
    checkForActiveProgressEvent();
}

void SpaceSceneModel::openView(const std::string& view, bool isModal, const std::shared_ptr<GameEvent>& event,
                               bool showLandAnimation)
{
    if (!gameModelShowView) {
        return;
    }
    gameui::ShowViewParams params;
    params.view = view;
    params.isModal = isModal;
    // The reader must cast to exactly std::shared_ptr<GameEvent>; the pointer may be null when no
    // event could be made.
    params.data.objects["gameEvent"] = event;
    if (showLandAnimation) {
        // The callback does nothing when called; setting it is what marks the view as one with a
        // landing animation.
        params.data.showLandAnimation = [] {};
    }
    gameModelShowView(std::move(params));
}

// Asks the manager which events fit arrival at this planet and opens the first as a dialogue. In
// every other outcome onNone runs, if given, so the caller can carry on.
void SpaceSceneModel::openPlanetInfoWindow(const SpaceBodyPtr& planet, const std::function<void()>& onNone)
{
    ManagerEvents* events = eventsManager();
    std::optional<Record> answer;
    if (events && planet) {
        Record probe = {{"t", "researchPlanet"}, {"circs", {{"to", {{"planetId", planet->id()}}}}}};
        answer = events->checkCircsForEvent(probe);
    }
    const Record* first = answer && answer->is_array() && !answer->empty() ? &answer->front() : nullptr;
    if (!first || !first->is_object()) {
        if (onNone) {
            onNone();
        }
        return;
    }
    // This quest dialogue is held back unless the ship's stock contains an egg among its elements.
    // No ship, no stock or no such element type all count as having no egg.
    if (engine::getString(*first, "t") == "quest" && engine::getId(*first, "dialogId") == "35") {
        bool egg = false;
        const ResourceType* eggType = ResourceTypes::type("elements", "egg");
        const auto* ship = dynamic_cast<const GameShip*>(GameModel::instance().getShip().get());
        GameModuleStock* stock = ship ? ship->stock() : nullptr;
        if (const ObjectList* elements = stock && eggType ? stock->listNamed("elements") : nullptr) {
            egg = std::any_of(elements->begin(), elements->end(),
                              [&](const GameObjectPtr& unit) { return unit && unit->id() == eggType->name; });
        }
        if (!egg) {
            if (onNone) {
                onNone();
            }
            return;
        }
    }
    // The answer is non-null only if the manager was found, so events can be used here without
    // another check.
    const std::shared_ptr<GameEvent> event = events->newEvent(*first);
    events->addEvent(event);
    event->start();
    openView("GameViews.DialogView", true, event);
}

// Absent text gives an empty string; without a galaxy the text is built with an empty set of
// locales.
std::string SpaceSceneModel::localizationForKey(const std::optional<std::string>& text) const
{
    if (!text) {
        return "";
    }
    const std::shared_ptr<GalaxyObjects> cursor = galaxy();
    return constructLocalizedData(*text, cursor ? cursor->locales : Record::object());
}

// Makes a landing event and finishes it immediately, with no timer or registration. A null target
// keeps the ids of the stored location and still sets holeIds. Saving is left to the caller.
std::shared_ptr<GameEvent> SpaceSceneModel::land(const SpaceBodyPtr& target)
{
    SpaceTripRequest request;
    request.targetSpaceBody = target;
    request.toHoles = true;
    request.t = "landing";
    const std::shared_ptr<GameEvent> event = buildSpaceEvent(request);
    if (event) {
        event->finish();
    }
    return event;
}

void SpaceSceneModel::doLandToHole(const GameObjectPtr& hole)
{
    const auto body = std::dynamic_pointer_cast<GameSpaceBody>(hole);
    if (!body) {
        engine::logLine("SpaceSceneModel: a landing without a hole is ignored");
        return;
    }
    const std::shared_ptr<GameEvent> event = land(body);
    GameModel& game = GameModel::instance();
    // The visit is counted on both the hole and its planet before savePlanetSystem, so the new
    // counts are part of what is saved; the galaxy is reloaded after that.
    body->incCurrentValueForOption(1, feature("visits"));
    if (const std::shared_ptr<GalaxyObjects> cursor = galaxy(); cursor && cursor->planet) {
        cursor->planet->incCurrentValueForOption(1, feature("visits"));
    }
    game.savePlanetSystem();
    game.updateGalaxy();
    openView("GameViews.ShuttleLandingView", false, event, true);
}

// Wraps the parameters in a started battle event for the screen to read, or returns null without a
// manager.
std::shared_ptr<GameEvent> SpaceSceneModel::battleEvent(const Record& eventParams)
{
    ManagerEvents* events = eventsManager();
    if (!events) {
        return nullptr;
    }
    const std::shared_ptr<GameEvent> event = events->newEvent(Record{{"t", "battle"}, {"params", eventParams}});
    event->start();
    return event;
}

// Lands on hole "1" of the current planet, or on no particular hole if the planet has none under
// that key. The landing screen receives the battle event, not the landing's own.
void SpaceSceneModel::doLandToPvp(const Record& eventParams)
{
    const std::shared_ptr<GalaxyObjects> cursor = galaxy();
    SpaceBodyPtr hole;
    if (cursor && cursor->planet) {
        hole = std::dynamic_pointer_cast<GameSpaceBody>(keyedEntry(cursor->planet->holes(), "1"));
    }
    land(hole);
    GameModel::instance().savePlanetSystem();
    GameModel::instance().updateGalaxy();
    openView("GameViews.ShuttleLandingView", false, battleEvent(eventParams), true);
}

// Goes straight to the battle: no landing takes place, so the location and visit counts stay
// unchanged.
void SpaceSceneModel::doPvpAbordaz(const Record& eventParams)
{
    openView("GameViews.BattleView", false, battleEvent(eventParams));
}

// Same steps as doLandToHole, but no screen is opened afterwards.
void SpaceSceneModel::doSelectPomp(const GameObjectPtr& pomp)
{
    const auto body = std::dynamic_pointer_cast<GameSpaceBody>(pomp);
    if (!body) {
        engine::logLine("SpaceSceneModel: a move onto no pump is ignored");
        return;
    }
    land(body);
    body->incCurrentValueForOption(1, feature("visits"));
    if (const std::shared_ptr<GalaxyObjects> cursor = galaxy(); cursor && cursor->planet) {
        cursor->planet->incCurrentValueForOption(1, feature("visits"));
    }
    GameModel::instance().savePlanetSystem();
    GameModel::instance().updateGalaxy();
}

// Picks a random pump that is not yet researched, with the battle stored on its cell. The answer
// may be empty, or hold a pump without battle data, so callers must check both.
PompBattle SpaceSceneModel::generatePompBattle(const SpaceBodyPtr& planet)
{
    PompBattle answer;
    if (!planet) {
        return answer;
    }
    const std::vector<GameObjectPtr> pomps = entriesOf(planet->pomps());
    if (pomps.empty()) {
        return answer;
    }
    auto unresearched = [&] {
        std::vector<GameObjectPtr> open;
        for (const GameObjectPtr& pomp : pomps) {
            if (pomp && optionValue(*pomp, "researched") == 0) {
                open.push_back(pomp);
            }
        }
        return open;
    };
    std::vector<GameObjectPtr> open = unresearched();
    // Once every pump is researched, all are reset to 0 and a new round begins. The list is still
    // empty after that only if it holds nothing but null entries.
    if (open.empty()) {
        for (const GameObjectPtr& pomp : pomps) {
            if (pomp) {
                pomp->setCurrentValueForOption(Record(0), feature("researched"));
            }
        }
        open = unresearched();
    }
    if (open.empty()) {
        return answer;
    }
    // The draw is 1-based and the vector 0-based: with three open pumps, draws 1 to 3 give indexes
    // 0 to 2.
    answer.pomp = open[static_cast<size_t>(engine::random(1, static_cast<int64_t>(open.size())) - 1)];
    // The pump's id doubles as the key of its cell. It is turned into a number and back so it
    // matches the way cell keys are written; an id that is not a number finds no cell.
    const std::optional<double> cellNumber = engine::textToNumber(answer.pomp->id());
    const GameObjectPtr cell =
        cellNumber ? keyedEntry(planet->cells(), engine::numberToText(*cellNumber)) : GameObjectPtr();
    if (!cell) {
        engine::logLine("SpaceSceneModel: pump " + answer.pomp->id() + " names no cell of planet " + planet->id());
        return answer;
    }
    answer.battleData = engine::getRecord(cell->customParams(), "battleData");
    return answer;
}

// Hands out the planet's quests in a shuffled order, one per call, going round again at the end.
// The order and position live in the planet's customParams, so each call changes the planet;
// nothing is saved here. "4" is the answer when there is no planet or the list is empty.
GasGigantQuest SpaceSceneModel::getGasGigantQuest(const SpaceBodyPtr& planet)
{
    GasGigantQuest answer;
    answer.questId = "4";
    if (!planet) {
        return answer;
    }
    Record& params = planet->customParams();
    Record* rotation = params.contains("gasQests") && params["gasQests"].is_object() ? &params["gasQests"] : nullptr;
    if (!rotation) {
        Record ids = Record::array();
        for (int i = 1; i <= 8; ++i) {
            ids.push_back(std::to_string(i));
        }
        // A Fisher-Yates shuffle from the end: each place i swaps with a random place from 1 to i,
        // itself included, which gives every order an equal chance if the draws are even.
        for (size_t i = ids.size(); i >= 2; --i) {
            const auto j = static_cast<size_t>(engine::random(1, static_cast<int64_t>(i)));
            std::swap(ids[i - 1], ids[j - 1]);
        }
        params["gasQests"] = Record{{"questIds", std::move(ids)}, {"questIndex", 0}};
        rotation = &params["gasQests"];
    }
    Record& ids = (*rotation)["questIds"];
    if (!ids.is_array()) {
        ids = Record::array();
    }
    // questIndex is the 1-based place of the last quest given, and 0 means none yet. The first
    // call turns 0 into 1 and reads ids[0]; with eight ids, a call after place 8 gets 9 and wraps
    // to 1.
    int64_t index = engine::getInt(*rotation, "questIndex") + 1;
    if (index > static_cast<int64_t>(ids.size())) {
        index = 1;
    }
    (*rotation)["questIndex"] = index;
    if (!ids.empty()) {
        answer.questId = engine::asString(ids[static_cast<size_t>(index - 1)]);
    }
    return answer;
}

// Takes the first matching quest out of the rotation, comparing ids as text. questIndex is left
// alone; if it passes the end of the shortened list, getGasGigantQuest wraps it to 1. A planet
// whose rotation was never created is left untouched.
void SpaceSceneModel::removeGasGigantQuest(const SpaceBodyPtr& planet, const std::string& questId)
{
    if (!planet) {
        return;
    }
    Record& params = planet->customParams();
    if (!params.contains("gasQests") || !params["gasQests"].is_object()) {
        return;
    }
    Record& ids = params["gasQests"]["questIds"];
    if (!ids.is_array()) {
        return;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        if (engine::asString(ids[i]) == questId) {
            ids.erase(i);
            return;
        }
    }
}

// Prices are negative because they are changes to the player's resources. Each started minute
// counts in full: 61 seconds gives n = 2, so -4 minerals and, for a planet, the alternative of -30
// energy.
SpeedUpPrices SpaceSceneModel::forcePricesAtSeconds(double leftSeconds, bool planet)
{
    const double n = std::ceil(leftSeconds / 60);
    SpeedUpPrices prices;
    // Adding 0.0 turns the negative zero of -2 * 0 into a plain 0 when no time is left.
    prices.main.push_back(Resource::newWithData(feature("minerals"), Record{{"value", -2 * n + 0.0}}));
    if (planet) {
        prices.secondary =
            std::vector<Resource>{Resource::newWithData(feature("energy"), Record{{"value", -15 * n + 0.0}})};
    }
    return prices;
}
