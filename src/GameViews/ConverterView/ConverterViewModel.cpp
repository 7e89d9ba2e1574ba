/*
 * Decides what the house can offer, what it costs and what comes out of it, and runs the jobs that
 * carry it out. Components from the ship's stock are grouped by class into a pool; the views move
 * them between that pool and three slots, and the stock itself changes when a conversion takes the
 * slotted ones. The selected unit, _container, drives offers, stats and prices. A conversion
 * becomes a game event, and a running event of the selected unit reports through a callback that
 * must be detached before the unit changes or the model goes.
 */
#include "GameViews/ConverterView/ConverterViewModel.hpp"

#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/GameObjects/GameModuleBuildings.hpp"
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "Utils/Helpers.hpp"
#include "Utils/gameui/KitSound.hpp"

#include <engine/log.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

const ResourceType* feature(const char* name)
{
    return ResourceTypes::type("features", name);
}

// Gives null when the game, the ship or its stock is not there, so callers test this one result.
GameModuleStock* shipStock()
{
    GameModel* game = GameModel::existing();
    auto* ship = game ? dynamic_cast<GameShip*>(game->getShip().get()) : nullptr;
    return ship ? ship->stock() : nullptr;
}

// Numbers and strings both come back as text, so ids saved in either form can be compared. A
// missing field or another type gives an empty string.
std::string param(GameObject& object, const char* key)
{
    const Record* value = engine::findField(object.customParams(), key);
    return value && (value->is_string() || value->is_number()) ? engine::asString(*value) : std::string();
}

double number(const Resource* value)
{
    return value ? engine::asNumber(value->getValue()) : 0;
}

// Tells one's own crew from enemies by the absence of drawAsEnemy. It does not look at life: it is
// meant for the trophies list, where both callers use it.
bool ownDeadCrew(const GameObjectPtr& unit)
{
    return unit && unit->unitType() && unit->unitType()->name == "spacesuits" &&
           !engine::hasField(unit->customParams(), "drawAsEnemy");
}

// A unit without a generation counts as the first, which gives the lowest revival price and the
// last place in the sorting.
int64_t generationOf(const GameObjectPtr& unit)
{
    if (const auto* live = dynamic_cast<const GameUnit*>(unit.get())) {
        return live->generation().value_or(1);
    }
    return 1;
}

// Higher generation first, then the display name in byte order.
void sortCrew(std::vector<GameObjectPtr>& units)
{
    std::stable_sort(units.begin(), units.end(), [](const GameObjectPtr& a, const GameObjectPtr& b) {
        const int64_t ga = generationOf(a), gb = generationOf(b);
        return ga != gb ? ga > gb : a->name() < b->name();
    });
}

bool tutorialRunning()
{
    GameModel* game = GameModel::existing();
    return game && game->tutorial && game->tutorial->isActive();
}

double nowSeconds()
{
    return static_cast<double>(ManagerTimes::ostime());
}

// The event comes from the manager if there is one and is built directly otherwise. Registering it
// is a separate step: doConvert adds a birth to the manager's list, doRepairSpacesuit does not add
// its job.
std::shared_ptr<GameEvent> newJob(Record data)
{
    GameModel* game = GameModel::existing();
    return game && game->events ? game->events->newEvent(std::move(data)) : GameEvent::newWithData(std::move(data));
}

} // namespace

const ResourceType* ImplantOffer::unitType() const
{
    return ResourceTypes::type("stock", "components");
}

const std::vector<std::string>& ConverterViewModel::revivalClasses()
{
    static const std::vector<std::string> classes{"9", "10", "11", "15"};
    return classes;
}

// The pointer form of any_cast gives null for a wrong type instead of throwing, so a missing or
// odd "unit" parameter leads to a model without a house.
ConverterViewModel::ConverterViewModel(const gameui::SceneParams& params)
    : ConverterViewModel([&params]() -> GameObjectPtr {
          const auto found = params.objects.find("unit");
          const auto* unit = found != params.objects.end() ? std::any_cast<GameObjectPtr>(&found->second) : nullptr;
          return unit ? *unit : nullptr;
      }())
{
}

ConverterViewModel::ConverterViewModel(GameObjectPtr house) : _house(std::move(house))
{
    updateComponentsBase();
}

// The callbacks capture this model, so they are removed from the selected unit's jobs before it
// goes. The jobs themselves carry on.
ConverterViewModel::~ConverterViewModel()
{
    finishView();
}

// Rebuilds both groupings from the stock. They share the objects with the stock, and a slotted
// component is still in the stock until a conversion takes it, so a rebuild with filled slots
// would offer those components a second time.
void ConverterViewModel::updateComponentsBase()
{
    _components.clear();
    _reagents.clear();
    GameModuleStock* stock = shipStock();
    if (!stock) {
        return;
    }
    for (const auto& [list, groups] : {std::pair{"components", &_components}, std::pair{"reagents", &_reagents}}) {
        if (const ObjectList* objects = stock->listNamed(list)) {
            for (const GameObjectPtr& object : *objects) {
                if (object) {
                    (*groups)[object->id()].push_back(object);
                }
            }
        }
    }
}

// The army is the living crew, plus births on the event list, plus one's own dead. With a maximum
// of 5, three living, one birth and one dead make 5, and 5 < 5 fails, so nobody can be created. A
// missing citadel forbids creation, and the tutorial gets a fixed answer that allows it.
ArmyLimitInfo ConverterViewModel::citadelArmyData() const
{
    if (tutorialRunning()) {
        return {true, 5, 3};
    }
    GameModel* game = GameModel::existing();
    auto* ship = game ? dynamic_cast<GameShip*>(game->getShip().get()) : nullptr;
    GameModuleBuildings* buildings = ship ? ship->buildings() : nullptr;
    const GameObjectPtr citadel = buildings ? buildings->getBuilding("citadel") : nullptr;
    const auto* building = dynamic_cast<const GameBuilding*>(citadel.get());
    if (!building) {
        return {false, 0, 0};
    }
    ArmyLimitInfo info;
    if (const Record* features = building->defaultFeatures()) {
        info.maximum = static_cast<int64_t>(engine::getNumber(*features, "maxarmy"));
    }
    GameModuleStock* stock = ship->stock();
    if (const ObjectList* living = stock ? stock->listNamed("spacesuits") : nullptr) {
        info.current += static_cast<int64_t>(living->size());
    }
    // A birth holds its place in the army before the new crew member appears in the stock, so
    // several births cannot claim the same place.
    if (game->events) {
        for (const std::shared_ptr<GameEvent>& event : game->events->events()) {
            info.current += event && event->type() == "upgradeConverter" ? 1 : 0;
        }
    }
    if (const ObjectList* trophies = stock ? stock->listNamed("trophies") : nullptr) {
        info.current += std::count_if(trophies->begin(), trophies->end(), ownDeadCrew);
    }
    info.canCreate = info.current < info.maximum;
    return info;
}

// Lists embryos, then living crew, then the dead, in one section. Embryos and living crew are
// sorted separately, so neither mixes with the other; the dead keep the order of the stock.
// Without a house or stock the section is still returned, but empty.
std::vector<HouseListSection> ConverterViewModel::objects() const
{
    HouseListSection section;
    GameModuleStock* stock = shipStock();
    if (!_house || !stock) {
        return {section};
    }
    const std::string planetId = param(*_house, "planetId");
    const std::string& houseId = _house->uniqId();
    // Both the planet and the house must match, so a houseUniqId that occurs on two planets does
    // not mix their crews.
    auto ofThisHouse = [&](const GameObjectPtr& unit) {
        return unit && param(*unit, "planetId") == planetId && param(*unit, "houseUniqId") == houseId;
    };
    for (const char* list : {"embrions", "spacesuits"}) {
        std::vector<GameObjectPtr> units;
        if (const ObjectList* objects = stock->listNamed(list)) {
            std::copy_if(objects->begin(), objects->end(), std::back_inserter(units), ofThisHouse);
        }
        sortCrew(units);
        for (GameObjectPtr& unit : units) {
            section.array.push_back({std::move(unit), false});
        }
    }
    if (const ObjectList* trophies = stock->listNamed("trophies")) {
        for (const GameObjectPtr& unit : *trophies) {
            if (ownDeadCrew(unit) && ofThisHouse(unit)) {
                section.array.push_back({unit, false});
            }
        }
    }
    // An entry without a unit and with the flag set stands for the next level of the house;
    // readers of the list must test for it before using the unit.
    if (hasNextLevel()) {
        section.array.push_back({nullptr, true});
    }
    return {section};
}

bool ConverterViewModel::hasNextLevel() const
{
    // the catalogue tells a missing entry itself: it is asked once per house
    if (nextLevelOf_ && nextLevelOf_ == _house) {
        return hasNextLevel_;
    }
    // The house is noted before the checks, so a negative answer is remembered as well and the
    // catalogue is not asked again. Without a house nothing is remembered, as the test above needs
    // a non-null one.
    nextLevelOf_ = _house;
    hasNextLevel_ = false;
    const auto* building = dynamic_cast<const GameBuilding*>(_house.get());
    GameModel* game = GameModel::existing();
    if (!building || !building->nextLevel() || !building->unitType() || !game || !game->objects) {
        return false;
    }
    const std::vector<GameObjectPtr> built = game->objects->gameBuildings(
        {Record::array({Record{{"id", *building->nextLevel()}}}), building->unitType()->name});
    hasNextLevel_ = !built.empty() && built.front();
    return hasNextLevel_;
}

// Decides between birth and revival in both the price and doConvert. Units of another type, such
// as embryos, are never dead here. A crew member without a life value reads as 0 and so counts as
// dead.
bool ConverterViewModel::objectIsDead(const GameObjectPtr& unit)
{
    if (!unit || !unit->unitType() || unit->unitType()->name != "spacesuits") {
        return false;
    }
    return number(unit->getCurrentObjectForOption(feature("life"))) <= 0;
}

std::pair<std::string, bool> ConverterViewModel::animationForObject(const GameObjectPtr& unit)
{
    return objectIsDead(unit) ? std::pair<std::string, bool>{"death", false}
                              : std::pair<std::string, bool>{"idle", true};
}

// The old unit's jobs are detached while _container still points to it; afterwards they could no
// longer be found from here and would go on reporting to a view that shows another unit.
void ConverterViewModel::setContainer(GameObjectPtr unit)
{
    detachJobs(_container);
    _container = std::move(unit);
    _gameType = _container ? std::optional<std::string>(kUpdateGameType) : std::nullopt;
}

// Builds a crew member with the same id and type that doConvert writes as the birth's result, then
// gives it the embryo's parameters. It serves as a preview and is not put into the stock here.
// Null means that something needed was missing, and callers must cope with that.
GameObjectPtr ConverterViewModel::toBornUnit() const
{
    GameModel* game = GameModel::existing();
    if (!_container || !game || !game->objects) {
        return nullptr;
    }
    const std::vector<GameObjectPtr> built =
        game->objects->gameUnits({Record::array({Record{{"id", "1"}}}), "spacesuits"});
    auto crew = built.empty() ? nullptr : std::dynamic_pointer_cast<GameUnitSpacesuit>(built.front());
    if (!crew) {
        return nullptr;
    }
    crew->newBornUnitParamsFromEmbrion(*_container);
    return crew;
}

// Starts from the rounded current value and adds the slotted implants that affect this stat.
// Percentages are taken from the unit's maximum and not from the running sum, so the slot order
// makes no difference. With 80 of 120, an implant of 15 percent adds 120 / 100 * 15 = 18 and a
// flat 5 makes it 103. The sum is not held to the maximum.
double ConverterViewModel::calculateHpUpdate(const CalculateHpParams& params) const
{
    if (!params.option || !params.unit) {
        return 0;
    }
    GameObject& unit = *params.unit;
    double base = std::round(engine::asNumber(unit.createInfoOption(params.option).currentOptionValue()));
    // A dead unit's current life is no use as a start, so life begins from the value kept at
    // birth. The other stats keep their current values.
    if (params.hpUpdateWithBornParams && params.option->name == "life") {
        const Record* born = engine::findField(unit.customParams(), "bornParams");
        if (born && engine::findField(*born, "life")) {
            base = engine::getNumber(*born, "life");
        } else {
            // a crew member saved before born values were kept lives again from its first level
            const std::vector<OptionLevel>* levels = unit.baseObject().levelsForOption("features", "life");
            if (levels && !levels->empty()) {
                base = engine::asNumber((*levels)[0].resource.getValue());
            }
            // This method runs for each refresh of the panel, so the set lets the message through
            // once per unit.
            if (noBornLifeTold_.insert(unit.uniqId()).second) {
                engine::logLine("ConverterViewModel: " + unit.uniqId() + " has no born life; it revives from level 1");
            }
        }
    }
    const double maximum = std::round(number(unit.getMaxObjectForOption(params.option)));
    for (const GameObjectPtr* slot : {&_reagent, &_reagent_2, &_reagent_3}) {
        auto* component = dynamic_cast<GameComponent*>(slot->get());
        const Resource* effect = component ? component->shownFeature() : nullptr;
        if (!effect || effect->name() != params.option->name) {
            continue;
        }
        const double p = number(effect);
        base += component->calculateWithPercent() ? (p == 0 ? 0 : std::round(maximum / 100 * p)) : p;
    }
    return base;
}

// The factor doubles with each generation: 1, 2, 4, 8 for generations 1 to 4. Values below 1 are
// treated as 1, so the factor does not fall under 1.
double ConverterViewModel::revivalFactor(int64_t generation)
{
    return std::pow(2.0, static_cast<double>(std::max<int64_t>(generation, 1) - 1));
}

// Amounts are negative because they are passed on as changes to the resources. An embryo costs 10
// food. A dead crew member of generation 3 has the factor 4 and costs 4 science and 40 food.
std::vector<Resource> ConverterViewModel::convertationPrice() const
{
    if (!_container) {
        return {};
    }
    if (!objectIsDead(_container)) {
        return {Resource::newWithData(feature("food"), Record{{"value", -10}})};
    }
    const double t = revivalFactor(generationOf(_container));
    return {Resource::newWithData(feature("science"), Record{{"value", numberRecord(-t)}}),
            Resource::newWithData(feature("food"), Record{{"value", numberRecord(-10 * t)}})};
}

// Hands out the pool's own vector, so erasing from it changes the pool. An unknown class gets a
// shared empty vector, cleared first so that nothing a previous caller put there shows up; the map
// gains no entry.
std::vector<GameObjectPtr>& ConverterViewModel::components(const std::string& classId)
{
    const auto found = _components.find(classId);
    if (found == _components.end()) {
        noComponents_.clear();
        return noComponents_;
    }
    return found->second;
}

// Turns the pool into offers for the selected unit: choose the permitted classes, then merge equal
// components into one offer with a count. Components in slots have left the pool and are not
// counted. A wrong game type or no container gives an empty list.
std::vector<ImplantOffer> ConverterViewModel::baseReagents(const BaseReagentsParams& params)
{
    std::vector<ImplantOffer> offers;
    if (params.gameType != kUpdateGameType || !_container) {
        return offers;
    }
    std::vector<std::string> classes;
    // A revival takes a fixed set of classes, a birth those named by the embryo's own data.
    // Classes the catalogue lacks are logged and skipped, but if the catalogue cannot be read they
    // pass unchecked.
    if (params.deadSps) {
        classes = revivalClasses();
    } else if (const auto& data = _container->baseObject().convertationData) {
        GameModel* game = GameModel::existing();
        const std::shared_ptr<Record> catalogue =
            game && game->objects ? game->objects->getJsonData(DataFileRef{"Resources/Components_v4"}) : nullptr;
        for (const Record& id : data->updateComponents.is_array() ? data->updateComponents : Record::array()) {
            const std::string classId = id.is_string() || id.is_number() ? engine::asString(id) : std::string();
            if (catalogue && !engine::hasField(engine::field(*catalogue, "objects"), classId)) {
                engine::logLine("ConverterViewModel: the embryo " + _container->id() + " takes \"" + classId +
                                "\", a component class the catalogue lacks");
                continue;
            }
            classes.push_back(classId);
        }
    }
    for (const std::string& classId : classes) {
        const auto group = _components.find(classId);
        if (group == _components.end()) {
            continue;
        }
        std::vector<ImplantOffer> ofClass;
        for (const GameObjectPtr& object : group->second) {
            auto* component = dynamic_cast<GameComponent*>(object.get());
            const Resource* effect = component ? component->shownFeature() : nullptr;
            if (!effect) {
                continue;
            }
            const std::string typeId = component->typeId().value_or("");
            // The first component of a type supplies the offer's effect, picture and icon, and
            // later ones just raise the count: typeIds 2, 2, 5 give two offers with the counts 2
            // and 1. Components without a shown feature have been passed over before this.
            const auto same = std::find_if(ofClass.begin(), ofClass.end(),
                                           [&](const ImplantOffer& offer) { return offer.typeId == typeId; });
            if (same != ofClass.end()) {
                ++same->count;
                continue;
            }
            ImplantOffer offer;
            offer.classId = classId;
            offer.typeId = typeId;
            offer.count = 1;
            offer.feature = *effect;
            offer.medal = number(component->getCurrentObjectForOption(feature("medal")));
            offer.calculateWithPercent = component->calculateWithPercent();
            const ResourceType* type = ResourceTypes::type("features", effect->name());
            // Two classes have a fixed icon that takes precedence over the icon of the feature
            // they change. A feature without view data leaves the icon empty.
            offer.icon = classId == "7"           ? "info-repair"
                         : classId == "18"        ? "info-hill"
                         : type && type->infoView ? type->infoView->icon
                                                  : std::string();
            offer.fileName = component->avatarPath();
            ofClass.push_back(std::move(offer));
        }
        offers.insert(offers.end(), ofClass.begin(), ofClass.end());
    }
    // The ids are text but are compared as numbers, so class "9" comes before "10", which text
    // order would reverse. Text that is not a number sorts as 0.
    auto asNumber = [](const std::string& text) { return engine::textToNumber(text).value_or(0); };
    std::stable_sort(offers.begin(), offers.end(), [&](const ImplantOffer& a, const ImplantOffer& b) {
        const double ca = asNumber(a.classId), cb = asNumber(b.classId);
        return ca != cb ? ca < cb : asNumber(a.typeId) < asNumber(b.typeId);
    });
    return offers;
}

// The order is shared: the panel pairs its rows with these options by index.
std::vector<const ResourceType*> ConverterViewModel::shopUnitInfoOptions()
{
    return {feature("life"), feature("response"), feature("accuracy"), feature("intellect")};
}

// Notes the implants by id and typeId for the job's record. It has to run before
// takeSlottedFromStock, which empties the slots.
Record ConverterViewModel::slottedComponents() const
{
    Record list = Record::array();
    for (const GameObjectPtr* slot : {&_reagent, &_reagent_2, &_reagent_3}) {
        if (*slot) {
            list.push_back(Record{{"id", (*slot)->id()}, {"typeId", (*slot)->typeId().value_or("")}});
        }
    }
    return list;
}

// Spends the slotted implants: each leaves the stock and its slot becomes empty. Whatever depends
// on the slots must be worked out before this call.
void ConverterViewModel::takeSlottedFromStock(GameModuleStock& stock)
{
    ObjectList* list = stock.listNamed("components");
    for (GameObjectPtr* slot : slots()) {
        if (!*slot) {
            continue;
        }
        // the very object the slot holds, else one of its kind
        const auto same = list ? std::find(list->begin(), list->end(), *slot) : ObjectList::iterator{};
        if (list && same != list->end()) {
            list->erase(same);
        } else {
            stock.removeObject(**slot, "components");
        }
        *slot = nullptr;
    }
}

// Carries out the conversion of the selected unit; the price has been charged by the caller. The
// job is finished in the same call, for a birth as for a revival. The callback runs before the
// ship is saved, and it runs before this method returns.
void ConverterViewModel::doConvert(const std::function<void(const ConvertDone&)>& onComplete)
{
    GameModel* game = GameModel::existing();
    GameModuleStock* stock = shipStock();
    // A local copy keeps the unit at hand even if finishing the job leads to another selection.
    const GameObjectPtr unit = _container;
    if (!unit || !game || !stock) {
        return;
    }
    gameui::playInterfaceSound("converterSuccess");
    _didUsedConverter = true;
    const Record components = slottedComponents();
    if (objectIsDead(unit)) {
        doRepairSpacesuit(unit);
    } else {
        // the implants leave the stock before the job's ending saves the ship
        takeSlottedFromStock(*stock);
        // The record names the embryo as the subject and carries the results with it.
        // checkForActiveProgressEvent later reads the components and the born unit back from there
        // for the view.
        Record data{{"t", "upgradeConverter"},
                    {"uniqId", unit->uniqId()},
                    {"unitType", "embrions"},
                    {"times", {{"startTime", nowSeconds()}, {"progressTime", totalProgressTimeForUnit()}}},
                    {"results", {{"components", components}, {"born", {{"id", "1"}, {"unitType", "spacesuits"}}}}},
                    {"finished", false}};
        std::shared_ptr<GameEvent> event = newJob(std::move(data));
        // The event joins the manager's list before it is finished, so the manager already knows
        // it when it ends. The check that follows can then have the finished birth announced.
        if (game->events) {
            game->events->addEvent(event);
        }
        event->finish();
        checkForActiveProgressEvent();
    }
    if (onComplete) {
        onComplete({true});
    }
    game->saveShip();
}

// The final stats are calculated first, while the slots still hold the implants, and written into
// the job as plain values; after that the implants are spent. Life starts from its born value. The
// armor entry has a name but no value.
void ConverterViewModel::doRepairSpacesuit(const GameObjectPtr& unit)
{
    if (!unit) {
        return;
    }
    Record features = Record::array();
    for (const ResourceType* option : shopUnitInfoOptions()) {
        const double value = calculateHpUpdate({option, unit.get(), true});
        features.push_back(Record{{"optionName", option->name}, {"updateValue", numberRecord(value)}});
    }
    features.push_back(Record{{"optionName", "armor"}});
    if (GameModuleStock* stock = shipStock()) {
        takeSlottedFromStock(*stock);
    }
    Record data{{"t", "repairConverter"},
                {"uniqId", unit->uniqId()},
                {"unitType", "spacesuits"},
                {"times", {{"startTime", nowSeconds()}, {"progressTime", totalProgressTimeForUnit()}}},
                {"results", {{"resultFeatures", features}}},
                {"finished", false}};
    newJob(std::move(data))->finish();
}

// The order of the list matters, because callers act on the first job: a birth comes before a
// demount, and that before a repair. A null unit or one without active events gives an empty list.
std::vector<std::shared_ptr<GameEvent>> ConverterViewModel::jobsOf(const GameObjectPtr& unit)
{
    std::vector<std::shared_ptr<GameEvent>> jobs;
    const std::optional<ActiveEvents> active = unit ? unit->checkActiveEvents() : std::nullopt;
    if (!active) {
        return jobs;
    }
    for (const std::shared_ptr<GameEvent>& job :
         {active->upgradeConverterEvent, active->demountConverterEvent, active->repairConverterEvent}) {
        if (job) {
            jobs.push_back(job);
        }
    }
    return jobs;
}

void ConverterViewModel::detachJobs(const GameObjectPtr& unit)
{
    for (const std::shared_ptr<GameEvent>& job : jobsOf(unit)) {
        job->_timerCallBack = nullptr;
    }
}

// Looks at the first job of the selected unit. A finished one is announced, a birth through the
// event manager and other types through converterModelShowCheckButton. A running one gets this
// model's callback and is started.
void ConverterViewModel::checkForActiveProgressEvent()
{
    const std::vector<std::shared_ptr<GameEvent>> jobs = jobsOf(_container);
    if (jobs.empty()) {
        return;
    }
    const std::shared_ptr<GameEvent>& job = jobs.front();
    const std::string type = job->type();
    if (job->finished()) {
        if (type == "upgradeConverter") {
            if (GameModel* game = GameModel::existing(); game && game->events) {
                game->events->checkFinishedEventsAndNotify();
            }
        } else if (converterModelShowCheckButton) {
            converterModelShowCheckButton(job);
        }
        return;
    }
    // The callback may outlive the model, so it checks the alive_ token before touching a member.
    // The job is held weakly because it owns the callback, and a strong pointer would make the two
    // keep each other alive.
    std::weak_ptr<int> alive = alive_;
    std::weak_ptr<GameEvent> weakJob = job;
    job->_timerCallBack = [this, alive, weakJob](EventProgressMessage& message) {
        const std::shared_ptr<GameEvent> event = weakJob.lock();
        if (alive.expired() || !event || !converterModelShowProgress) {
            return;
        }
        ConverterProgress progress{message, event, {}, Record::object()};
        // Implants and the born unit are looked up for start and end messages, not for ticks,
        // where the view needs just the percentage and the time left.
        if (!message.progress) {
            const Record results = engine::getRecord(event->data(), "results");
            GameModel* game = GameModel::existing();
            if (game && game->objects) {
                progress.components = game->objects->gameUnits({engine::getArray(results, "components"), "components"});
            }
            progress.born = engine::getRecord(results, "born");
        }
        converterModelShowProgress(progress);
    };
    // The callback is installed before the start, so the first message finds it in place.
    job->start();
}

// Two minerals for each minute begun: 60 seconds cost 2, 61 seconds cost 4. Negative time counts
// as 0 and costs nothing.
std::vector<Resource> ConverterViewModel::forcePricesAtSeconds(double seconds)
{
    return {Resource::newWithData(feature("minerals"),
                                  Record{{"value", numberRecord(-std::ceil(std::max(0.0, seconds) / 60) * 2)}})};
}

// Charges by the time left at this moment, which may differ from the price last shown on the
// button. The job is finished if the charge succeeds; otherwise it simply goes on.
void ConverterViewModel::doForceUpdateForOption()
{
    GameModel* game = GameModel::existing();
    const std::vector<std::shared_ptr<GameEvent>> jobs = jobsOf(_container);
    if (!game || jobs.empty()) {
        return;
    }
    const std::shared_ptr<GameEvent> job = jobs.front();
    IncMainResourcesParams price;
    price.resources = forcePricesAtSeconds(job->leftSeconds());
    if (game->incMainResources(price).value) {
        job->finish();
    }
}

void ConverterViewModel::finishView()
{
    detachJobs(_container);
}

// Also remembers the unit, and personalsMissions reads it from there, so this call has to come
// first. A null unit clears the selection.
std::vector<InfoOption> ConverterViewModel::personalsItemsView_2(const GameObjectPtr& unit)
{
    _selectedUnit = unit;
    std::vector<InfoOption> options;
    if (!unit) {
        return options;
    }
    for (const ResourceType* option : shopUnitInfoOptions()) {
        options.push_back(unit->createInfoOption(option));
    }
    return options;
}

// Collects the mission progress of the unit last given to personalsItemsView_2. Despite returning
// information it can change the unit: a mission whose count has reached the next threshold is
// raised a level, and the ship is then saved.
CrewMissionsInfo ConverterViewModel::personalsMissions()
{
    CrewMissionsInfo info;
    auto* crew = dynamic_cast<GameUnitSpacesuit*>(_selectedUnit.get());
    const ResourceGroup* group = ResourceTypes::group("missions");
    if (!crew || !group) {
        return info;
    }
    std::vector<const ResourceType*> types;
    for (const auto& [name, type] : group->types) {
        types.push_back(&type);
    }
    // Missions without a sortIndex count as 0, and equal ones keep the order of the group.
    std::stable_sort(types.begin(), types.end(), [](const ResourceType* a, const ResourceType* b) {
        return a->sortIndex.value_or(0) < b->sortIndex.value_or(0);
    });
    std::map<std::string, CurrentOption*> missions = crew->missions();
    bool rose = false;
    for (const ResourceType* type : types) {
        const auto found = missions.find(type->name);
        const std::vector<OptionLevel>* levels = crew->baseObject().levelsForOption("missions", type->name);
        if (found == missions.end() || !found->second || !levels || levels->empty()) {
            continue;
        }
        CurrentOption& option = *found->second;
        MissionProgress progress;
        progress.mission = option.resource;
        progress.currentLevel = option.index;
        progress.maxLevel = static_cast<int64_t>(levels->size());
        progress.from = Resource::newWithData(type, Record{{"value", 0}});
        const bool top = option.index >= progress.maxLevel;
        // Levels count from 1, the vector from 0. Of five levels, a mission at level 2 aims at
        // level 3, found at position 2; one at level 5 is at the top and keeps aiming at level 5,
        // position 4. The clamp keeps an index outside the range from reading past the vector.
        const int64_t toLevel = std::clamp<int64_t>(top ? option.index : option.index + 1, 1, progress.maxLevel);
        progress.to = Resource::newWithData(
            type,
            Record{{"value", numberRecord(engine::asNumber((*levels)[static_cast<size_t>(toLevel - 1)].rawValue()))}});
        // The entry is stored before any rise below, so it shows the level the unit had on entry.
        info.missions.push_back(progress);
        const double count = engine::asNumber(option.resource.getValue());
        // a count that reached the next threshold (a two-level jump may leave it there) raises the level now
        if (!top && count >= engine::asNumber(progress.to.getValue())) {
            // The same count is set again, from a copy, to have the unit work out its level from
            // it. Comparing the index before and after tells whether that changed something worth
            // saving.
            const int64_t before = option.index;
            const Record raw = option.resource.rawValue();
            crew->setCurrentValueForOption(raw, type);
            rose = rose || option.index != before;
        }
    }
    // The rank is read after the levels have been raised, so it takes their new state into
    // account.
    info.rankData = crew->rankData();
    // One save covers all the missions that rose, and none is made when nothing changed.
    if (rose) {
        if (GameModel* game = GameModel::existing()) {
            game->saveShip();
        }
    }
    return info;
}
