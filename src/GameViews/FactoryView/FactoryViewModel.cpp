/*
 * Works out what the factory columns list, what each job costs and gives, and carries the jobs out
 * on the ship's stock and the event list. Calls build on each other: listing a category records
 * it, asking for an entry's detail reads that record and remembers the trophy or container picked,
 * and the dismantling and container jobs then act on what was remembered. Crafting and opening
 * containers change the stock at once and save the ship, while dismantling only creates an event
 * holding the loot, which a later call hands over. Prices are computed and compared with the
 * balances here, but no job method deducts them.
 */
#include "GameViews/FactoryView/FactoryViewModel.hpp"

#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

const ResourceType* feature(const char* name)
{
    return ResourceTypes::type("features", name);
}

// The sign carries the meaning: prices are built with negative values and gains with positive
// ones, so either can be added to a balance as it is.
Resource amount(const char* name, double value)
{
    return Resource::newWithData(feature(name), Record{{"value", value}});
}

// Accepts a number as well as a string, so ids can be compared as text however the record stores
// them. A missing field or any other kind of value gives an empty string.
std::string textOf(const Record& record, std::string_view key)
{
    const Record* value = engine::findField(record, key);
    return value && (value->is_string() || value->is_number()) ? engine::asString(*value) : std::string();
}

double numberOf(const std::string& text)
{
    return engine::asNumber(Record(text), 0);
}

// Asks the object manager for a list of one component. The result is null without a game or object
// manager, or when nothing was built, so callers test it before use.
GameObjectPtr buildComponent(const ComponentKind& kind)
{
    GameModel* game = GameModel::existing();
    if (!game || !game->objects) {
        return nullptr;
    }
    const auto built =
        game->objects->gameUnits({Record::array({Record{{"id", kind.id}, {"typeId", kind.typeId}}}), "components"});
    return built.empty() ? nullptr : built.front();
}

// Null when there is no unit or it has no active dismantling event. The listing uses this to tell
// waiting trophies from untouched ones.
std::shared_ptr<GameEvent> demountEventOf(const GameObjectPtr& unit)
{
    const std::optional<ActiveEvents> active = unit ? unit->checkActiveEvents() : std::nullopt;
    return active ? active->demountConverterEvent : nullptr;
}

void postStockAdded()
{
    postResultTitle("showBattleResult", LOC("main.component") + " " + LOC("ship.stockAdded") + "!");
}

} // namespace

// Null without a game or when the current ship is not a GameShip. Callers here fetch the pointer
// anew in each method and test it instead of keeping it.
GameModuleStock* factoryStock()
{
    GameModel* game = GameModel::existing();
    auto* ship = game ? dynamic_cast<GameShip*>(game->getShip().get()) : nullptr;
    return ship ? ship->stock() : nullptr;
}

FactoryViewModel::FactoryViewModel(const gameui::SceneParams& params)
{
    if (const auto unit = params.objects.find("unit"); unit != params.objects.end()) {
        // The pointer form of any_cast yields null on a wrong type instead of throwing, so an
        // unexpected "unit" leaves _citadel alone.
        if (const auto* building = std::any_cast<GameObjectPtr>(&unit->second)) {
            _citadel = *building;
        }
    }
    dropLootWithoutTrophy();
}

void FactoryViewModel::dropLootWithoutTrophy()
{
    GameModel* game = GameModel::existing();
    GameModuleStock* stock = factoryStock();
    const ObjectList* trophies = stock ? stock->listNamed("trophies") : nullptr;
    // Without a trophies list every trophy would look gone and waiting loot would be thrown away,
    // so nothing is touched in that case.
    if (!game || !game->events || !trophies) {
        return;
    }
    bool dropped = false;
    for (const auto& event : game->events->events()) {
        // Only finished dismantlings whose loot has not been marked as taken are candidates;
        // running ones keep their event.
        if (event->type() != "demountConverter" || !event->finished() || engine::getBool(event->data(), "checked")) {
            continue;
        }
        const std::string uniqId = textOf(event->data(), "uniqId");
        const bool held = std::any_of(trophies->begin(), trophies->end(), [&](const GameObjectPtr& trophy) {
            return trophy && trophy->uniqId() == uniqId;
        });
        if (!held) {
            // its loot was applied before a stop kept the event from being dropped
            event->data()["checked"] = true;
            dropped = true;
        }
    }
    if (dropped) {
        engine::logLine("FactoryView: dropped the loot of a trophy that is gone");
        // Called once after the walk, so nothing it does to the event list can disturb the loop
        // above.
        game->events->checkFinishedEventsAndNotify(true);
    }
}

std::vector<FactoryCategory> FactoryViewModel::itemsView_1() const
{
    // itemsView_2 compares against these exact names; a name changed only here would give an empty
    // second column.
    return {{"demount", 1, "info-owndemount"}, {"craft", 2, "info-repair"}, {"containers", 3, "info-container"}};
}

ComponentCounts FactoryViewModel::getComponentsCounts()
{
    GameModuleStock* stock = factoryStock();
    return stock ? stock->componentCounts() : ComponentCounts{};
}

std::vector<FactoryEntry> FactoryViewModel::itemsView_2(const FactoryCategory& unit)
{
    // Set before the stock is looked up, because itemsView_3 decides by this value how to read an
    // entry. Call this for a category before asking for the details of its entries.
    _category = unit.category;
    std::vector<FactoryEntry> entries;
    GameModuleStock* stock = factoryStock();
    if (!stock) {
        return entries;
    }
    if (_category == "craft") {
        for (const auto& [id, types] : getComponentsCounts()) {
            for (const auto& [typeId, kind] : types) {
                auto* component = dynamic_cast<GameComponent*>(kind.first.get());
                entries.push_back({id + "/" + typeId,
                                   ComponentStack{kind.count, id, typeId, component ? component->avatarPath() : ""},
                                   {}});
            }
        }
        // Ids are text, and as text "10" would come before "9". Comparing them as numbers gives 9,
        // 10, 11, 15, with the typeIds of one id ascending inside it.
        std::stable_sort(entries.begin(), entries.end(), [](const FactoryEntry& a, const FactoryEntry& b) {
            const double idA = numberOf(a.stack->id), idB = numberOf(b.stack->id);
            if (idA != idB) {
                return idA < idB;
            }
            return numberOf(a.stack->typeId) < numberOf(b.stack->typeId);
        });
    } else if (_category == "demount") {
        // keys in text order: the dismantled ones first ("demountingIds" sorts before the lower-case kinds)
        std::map<std::string, std::vector<GameObjectPtr>> dismantled, others;
        // Starting at 100 keeps the suffixes three digits long for the first 900 trophies, so text
        // order equals stock order. Counting from 1 would put "10" ahead of "2".
        int counter = 100;
        for (const GameObjectPtr& trophy : stock->factoryTrophies()) {
            const bool waiting = demountEventOf(trophy) != nullptr;
            if (auto* unitTrophy = dynamic_cast<GameUnit*>(trophy.get())) {
                // Listing has a side effect: the flag on the shared trophy object is refreshed
                // each time to match its event.
                unitTrophy->demounting = waiting;
            }
            if (waiting) {
                // The running number gives each waiting trophy a tile of its own, since each has
                // its own loot to hand over.
                dismantled["demountingIds" + std::to_string(counter++)].push_back(trophy);
            } else {
                const ResourceType* kind = trophy->unitType();
                // Untouched trophies of the same kind and id share one tile; a trophy without a
                // kind gets a key that starts with the dash.
                others[(kind ? kind->name : std::string()) + "-" + trophy->id()].push_back(trophy);
            }
        }
        for (auto* part : {&dismantled, &others}) {
            for (auto& [key, group] : *part) {
                entries.push_back({key, std::nullopt, std::move(group)});
            }
        }
    } else if (_category == "containers") {
        std::map<std::string, std::vector<GameObjectPtr>> groups;
        if (const ObjectList* containers = stock->listNamed("containers")) {
            for (const GameObjectPtr& container : *containers) {
                if (container) {
                    groups[container->id()].push_back(container);
                }
            }
        }
        for (auto& [key, group] : groups) {
            entries.push_back({key, std::nullopt, std::move(group)});
        }
    }
    return entries;
}

// Priced by the typeId of the components used up, not of the one made: turning "1" into "2" costs
// 2 science and 20 metals. A typeId outside the table costs 1 of each.
std::vector<Resource> FactoryViewModel::craftPrice(const std::string& typeId)
{
    static const std::map<std::string, std::pair<double, double>> table{
        {"1", {2, 20}}, {"2", {10, 100}}, {"3", {20, 200}}};
    const auto found = table.find(typeId);
    const auto [science, metals] = found == table.end() ? std::pair<double, double>{1, 1} : found->second;
    return {amount("science", -science), amount("metals", -metals)};
}

std::vector<Resource> FactoryViewModel::demountPrice()
{
    return {amount("energy", -25)};
}

std::vector<Resource> FactoryViewModel::containerPrice(const std::string& containerId)
{
    // the shipped kinds are 1 to 3; any other pays as the first
    const double science = containerId == "2" ? 3 : containerId == "3" ? 2 : 4;
    return {amount("science", -science)};
}

// An empty detail means there is nothing to offer. For trophies and containers the call also
// selects the object that doDemount or doContainer will work on, so it has to come before them.
FactoryDetail FactoryViewModel::itemsView_3(const FactoryEntry& item)
{
    FactoryDetail detail;
    if (_category == "craft") {
        if (!item.stack) {
            return detail;
        }
        const ComponentStack& stack = *item.stack;
        // Crafting raises the typeId by one, and a stack already at kTopTypeId has nothing to
        // become.
        const int64_t next = static_cast<int64_t>(numberOf(stack.typeId)) + 1;
        if (next > kTopTypeId) {
            return detail;
        }
        CraftOffer offer;
        offer.result.canConvert = true;
        // One slot per component needed. A stack of 3 gives 1, 1, 1, 0 and canConvert false; 4 or
        // more fill all the slots. The limit must match the number doCreateComponent removes.
        for (int64_t k = 1; k <= 4; ++k) {
            const int filled = stack.count >= k ? 1 : 0;
            offer.needResult.push_back({stack.fileName, filled});
            offer.result.canConvert = offer.result.canConvert && filled == 1;
        }
        // The product is built now so its picture can be shown, and doCreateComponent later puts
        // this same object into the stock. Until then it is only an offer.
        offer.result.component = buildComponent({stack.id, std::to_string(next)});
        if (auto* component = dynamic_cast<GameComponent*>(offer.result.component.get())) {
            offer.result.fileName = component->avatarPath();
        }
        offer.result.price = craftPrice(stack.typeId);
        offer.result.removeComponent = {stack.id, stack.typeId};
        detail.craft = std::move(offer);
    } else if (_category == "demount" && !item.group.empty()) {
        // A tile may stand for several equal trophies; a job takes the first of them.
        _unitdemount = item.group.front();
        detail.job = JobOffer{_unitdemount, demountPrice()};
    } else if (_category == "containers" && !item.group.empty()) {
        _containerDemount = item.group.front();
        detail.job = JobOffer{_containerDemount, containerPrice(_containerDemount->id())};
    }
    return detail;
}

// Returns the first resource that would fall below zero, or null when the price can be paid. With
// a cost of -25, a balance of 25 leaves 0 and passes, while 24 leaves -1 and is reported. Without
// a game the first resource of the price is reported, so nothing with a price counts as payable.
const ResourceType* FactoryViewModel::lackingResource(const std::vector<Resource>& price)
{
    GameModel* game = GameModel::existing();
    if (!game) {
        return price.empty() ? nullptr : price.front()._resourceType;
    }
    for (const Resource& cost : price) {
        const Resource* balance = game->mainResourceWithType(cost._resourceType);
        if (balance && engine::asNumber(balance->getValue()) + engine::asNumber(cost.getValue()) < 0) {
            return cost._resourceType;
        }
    }
    return nullptr;
}

// Relies on the caller having checked canConvert and the price; here the components are only
// swapped and the ship saved.
void FactoryViewModel::doCreateComponent(const CraftResult& createData, const std::function<void(bool)>& onComplete)
{
    _didUsedConverter = true;
    GameModel* game = GameModel::existing();
    GameModuleStock* stock = factoryStock();
    if (game && stock) {
        if (ObjectList* components = stock->listNamed("components")) {
            int removed = 0;
            // erase returns the next valid iterator, so the loop steps forward only when nothing
            // was removed. It stops after four, leaving the rest of a larger stack; a component
            // without a typeId is compared as an empty one.
            for (auto it = components->begin(); it != components->end() && removed < 4;) {
                const GameObjectPtr& component = *it;
                if (component && component->id() == createData.removeComponent.id &&
                    component->typeId().value_or("") == createData.removeComponent.typeId) {
                    it = components->erase(it);
                    ++removed;
                } else {
                    ++it;
                }
            }
        }
        if (createData.component) {
            stock->addObjectForOption(createData.component, ResourceTypes::type("stock", "components"));
        }
        postStockAdded();
        game->saveShip();
    }
    if (onComplete) {
        onComplete(true);
    }
}

ComponentKind FactoryViewModel::randomLootComponent()
{
    static const char* const ids[] = {"9", "10", "11", "15"};
    ComponentKind kind;
    // The draw runs from 1 to 4, and subtracting 1 turns it into an index from 0 to 3. Changing
    // the list means changing the upper bound too.
    kind.id = ids[engine::random(1, 4) - 1];
    kind.typeId = std::to_string(engine::random(1, 2));
    // Id "15" is given out only with typeId "2", whatever was drawn.
    if (kind.id == "15") {
        kind.typeId = "2";
    }
    return kind;
}

// Fixes the loot when the job starts and stores it in the event; the trophy stays in the stock and
// nothing is credited until takeLoot. Without a selected trophy it returns without calling
// onComplete.
void FactoryViewModel::doDemount(const std::function<void(bool)>& onComplete)
{
    GameModel* game = GameModel::existing();
    if (!_unitdemount || !game || !game->events) {
        engine::logLine("FactoryView: no trophy to dismantle");
        return;
    }
    _didUsedConverter = true;
    Record components = Record::array();
    Record resources = Record::array();
    const BaseObject& catalogue = _unitdemount->baseObject();
    if (catalogue.convertationDataLootComponents.is_array()) {
        for (const Record& entry : catalogue.convertationDataLootComponents) {
            // A "random" entry is drawn here, once, so the event holds a definite component and
            // showing it again cannot change the loot. Other entries are copied as they are.
            if (textOf(entry, "id") == "random") {
                const ComponentKind drawn = randomLootComponent();
                components.push_back({{"id", drawn.id}, {"typeId", drawn.typeId}});
            } else {
                components.push_back(entry);
            }
        }
    }
    if (catalogue.convertationData) {
        for (const Resource& loot : catalogue.convertationData->lootResources) {
            // Rounds to the nearest whole number, halves upward: 2.4 becomes 2 and 2.5 becomes 3.
            const double value = std::floor(engine::asNumber(loot.getValue()) + 0.5);
            resources.push_back({{"key", loot.name()}, {"value", static_cast<int64_t>(value)}});
        }
    }
    const ResourceType* kind = _unitdemount->unitType();
    Record data{{"t", "demountConverter"},
                {"uniqId", _unitdemount->uniqId()},
                {"unitType", kind ? kind->name : std::string()},
                {"times", {{"startTime", ManagerTimes::ostime()}, {"progressTime", 0}}},
                {"results", {{"componentsData", components}, {"resources", resources}}}};
    const std::shared_ptr<GameEvent> event = game->events->addEvent(game->events->newEvent(std::move(data)));
    // Has to come before the progress check, which reports a finished event at once but would
    // start the timer of an unfinished one.
    event->finish();
    checkForActiveProgressEvent();
    if (onComplete) {
        onComplete(true);
    }
}

void FactoryViewModel::takeLoot(const std::shared_ptr<GameEvent>& event)
{
    GameModel* game = GameModel::existing();
    if (!event || !game) {
        return;
    }
    _didUsedConverter = true;
    // The loot is applied before the event is marked. A stop between the two leaves a finished,
    // unchecked event, which dropLootWithoutTrophy clears on a later opening if the trophy is
    // gone.
    game->doEndDemountConverterEvent(*event);
    event->data()["finished"] = true;
    event->data()["checked"] = true;
    if (game->events) {
        game->events->checkFinishedEventsAndNotify();
    }
}

void FactoryViewModel::doContainer(const std::function<void(const ContainerResult&)>& onComplete)
{
    GameModel* game = GameModel::existing();
    GameModuleStock* stock = factoryStock();
    const GameObjectPtr container = _containerDemount;
    if (!container || !game || !stock) {
        engine::logLine("FactoryView: no container to open");
        return;
    }
    _didUsedConverter = true;
    static const char* const kinds[] = {"energy", "food", "metals"};
    // Only one of the three resources is paid out, in the amount the container holds of it, or 0
    // when it holds none.
    const char* drawn = kinds[engine::random(1, 3) - 1];
    const Resource* held = container->getCurrentObjectForOption(feature(drawn));
    ContainerResult result;
    result.resource = amount(drawn, held ? engine::asNumber(held->getValue()) : 0);
    result.resImage =
        std::string("GameResources/interface/shop/shop-resources-") + drawn + "-" + container->id() + "@2x.png";
    const Record* inside = engine::findField(container->customParams(), "componentsData");
    // A container carries a single component as an object, unlike the array in a dismantling
    // event. Without one, only the resource is given.
    if (inside && inside->is_object()) {
        result.component = buildComponent({textOf(*inside, "id"), textOf(*inside, "typeId")});
    } else {
        engine::logLine("FactoryView: the container " + container->id() + " holds no component");
    }
    // the result shows what the stock's capacity let in
    const ResourceChangeResult added = game->incMainResources(IncMainResourcesParams{{result.resource}, {}});
    // Reset to zero first, so a resource missing from resultAdded shows as 0. If 50 were drawn and
    // 30 reported as added, the result shows 30.
    result.resource = amount(drawn, 0);
    for (const Resource& change : added.resultAdded) {
        if (change._resourceType == result.resource._resourceType) {
            result.resource = change;
        }
    }
    stock->removeObject(*container, "containers");
    // Clearing the selection makes a second call stop at the early return until itemsView_3 picks
    // another container.
    _containerDemount = nullptr;
    if (result.component) {
        stock->addObjectForOption(result.component, ResourceTypes::type("stock", "components"));
        postStockAdded();
    }
    // the opened container must not come back after a stop
    game->saveShip();
    if (onComplete) {
        onComplete(result);
    }
}

void FactoryViewModel::checkForActiveProgressEvent()
{
    const std::shared_ptr<GameEvent> event = demountEventOf(_unitdemount);
    if (!event) {
        return;
    }
    if (event->finished()) {
        if (converterModelShowProgress) {
            converterModelShowProgress({"finish", event});
        }
        return;
    }
    // The callback is stored in the event itself, so a shared pointer captured there would keep
    // the event alive through its own member.
    std::weak_ptr<GameEvent> weak = event;
    // Copied so that the callback does not refer to this object; a handler set later does not
    // reach a callback already installed.
    auto report = converterModelShowProgress;
    event->_timerCallBack = [weak, report](EventProgressMessage& message) {
        const std::shared_ptr<GameEvent> held = weak.lock();
        // Messages about progress in between are dropped; only the start and the finish are passed
        // on.
        if (message.progress || !report) {
            return;
        }
        report({message.finish ? "finish" : "start", held});
    };
    // Started last, so the callback is in place for the first message.
    event->start();
}

// Detaches the callbacks from the selected trophy's events. The events belong to the game and can
// outlive the window, and their callbacks hold a copy of its progress handler.
void FactoryViewModel::finishView()
{
    const std::optional<ActiveEvents> active = _unitdemount ? _unitdemount->checkActiveEvents() : std::nullopt;
    if (!active) {
        return;
    }
    for (const auto& event : {active->upgradeEvent, active->upgradeConverterEvent, active->demountConverterEvent,
                              active->repairConverterEvent, active->containerConverterEvent}) {
        if (event) {
            event->_timerCallBack = nullptr;
        }
    }
}

Record FactoryViewModel::resultParams() const
{
    Record params = Record::object();
    // When no job has set the value, the key is left out rather than given as false.
    if (_didUsedConverter) {
        params["needUpdate"] = *_didUsedConverter;
    }
    return params;
}
