/*
 * Keeps the single game model reachable and runs the economy of the five main resources. A batch
 * of gains and costs passes through incMainResources: checkPrice fixes the amounts and may refuse
 * the whole batch, then each amount is rounded, held between 0 and the resource's capacity and
 * written to mainResources. The callback comes next, and only after it the save and the panel
 * refresh. The managers used here may be null: without objects there is no ship and nothing is
 * saved, and without a panel nothing is drawn.
 */
#include "GameModel/GameModel.hpp"

#include "BusinessLayer/GameObjects/GameShip.hpp"

#include "BusinessLayer/ResourcePanel.hpp"
#include "GameModel/ManagerAds.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerPromocodes.hpp"
#include "GameModel/ManagerServer.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameModel/ManagerVideo.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Helpers.hpp"
#include "Utils/Locales.hpp"

#include <engine/runtime.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The holder is never destroyed: when the program ends by exit() without endApplication (the window system's
// library does so when the display dies), a model left in it must not be torn down among the statics its objects read.
std::unique_ptr<GameModel>& singleton()
{
    static auto* model = new std::unique_ptr<GameModel>();
    return *model;
}

constexpr double kDefaultCapacity = 1000;

// Reading a pattern amount draws a number, so code that needs the same number twice must store it
// first, as checkPrice does.
double numberOf(const Resource& resource)
{
    return engine::asNumber(resource.getValue());
}

} // namespace

GameModel::GameModel()
    : resourcesHandle_(portHandle<MainResourcesPort>(this)), videoHandle_(portHandle<VideoModePort>(this)),
      tutorialHandle_(portHandle<TutorialPort>(this))
{
}

GameModel::~GameModel()
{
    // 0 means that no listener was registered. Any other id must be released, as a listener left
    // in the runtime would outlive this model.
    if (backKeyListener_ != 0) {
        engine::runtime::removeListener(backKeyListener_);
    }
}

GameModel& GameModel::instance()
{
    auto& model = singleton();
    if (!model) {
        // The model is stored before the texts load, so a call of instance() during loadLocales
        // would find it instead of building a second one.
        model.reset(new GameModel());
        loadLocales();
    }
    return *model;
}

GameModel* GameModel::existing()
{
    return singleton().get();
}

void GameModel::resetInstance()
{
    // Moved out first, so objects released while it goes cannot reach a half-destroyed model.
    std::unique_ptr<GameModel> old = std::move(singleton());
    old.reset();
}

ObjectPorts GameModel::objectPorts() const
{
    ObjectPorts ports;
    ports.resources = resourcesHandle_;
    ports.video = videoHandle_;
    ports.tutorial = tutorialHandle_;
    return ports;
}

bool GameModel::tutorialActive() const
{
    return tutorial && tutorial->isActive();
}

bool GameModel::videoModeActive() const
{
    return video && video->isActive();
}

GameObjectPtr GameModel::getShip() const
{
    return objects ? objects->ship : nullptr;
}

const std::vector<const ResourceType*>& GameModel::mainResourceTypes()
{
    static const std::vector<const ResourceType*> types = {
        ResourceTypes::type("features", "energy"), ResourceTypes::type("features", "food"),
        ResourceTypes::type("features", "metals"), ResourceTypes::type("features", "science"),
        ResourceTypes::type("features", "bombs")};
    return types;
}

const Resource* GameModel::mainResourceWithType(const ResourceType* type) const
{
    if (!type) {
        return nullptr;
    }
    // The lookup goes by name alone, so a type from outside "features" with the same name finds
    // the main resource too. Before a game is loaded the map is empty and the answer is nullptr.
    auto found = mainResources.find(type->name);
    return found == mainResources.end() ? nullptr : &found->second;
}

Resource* GameModel::mainResourceWithType(const ResourceType* type)
{
    return const_cast<Resource*>(std::as_const(*this).mainResourceWithType(type));
}

bool GameModel::isMainResourceOption(const ResourceType* type) const
{
    return mainResourceWithType(type) != nullptr;
}

double GameModel::mainResourceCapacity(const ResourceType* type) const
{
    const auto* ship = dynamic_cast<const GameShip*>(getShip().get());
    GameModuleStock* stock = type && ship ? ship->stock() : nullptr;
    // The stock is also null when the type is, so type->name is read only for a real type. The
    // name is looked up again under "features", whichever section the given type came from.
    Resource* held = stock ? stock->getCurrentObjectForOption(ResourceTypes::type("features", type->name)) : nullptr;
    if (!held) {
        return kDefaultCapacity;
    }
    const Record value = held->getValue();
    return value.is_number() ? value.get<double>() : kDefaultCapacity;
}

ResourceChangeResult GameModel::checkPrice(IncMainResourcesParams& params)
{
    ResourceChangeResult result;
    // A pattern amount ("3:6") is drawn once, so the check and the change see the same number.
    // Each entry becomes a resource of its own: the given one may share its record with a catalogue price.
    for (Resource& entry : params.resources) {
        entry = Resource::newWithData(entry._resourceType, Record{{"value", numberRecord(numberOf(entry))}});
    }
    // Every entry is checked alone against the value before the batch.
    for (const Resource& entry : params.resources) {
        const Resource* main = mainResourceWithType(entry._resourceType);
        // A sum of exactly 0 passes: with 100 in store, a cost of 100 is accepted and one of 101
        // refused. An entry that is not a main resource never causes a refusal.
        if (main && numberOf(*main) + numberOf(entry) < 0) {
            result.resourceType = entry._resourceType;
            if (analytics) {
                analytics->logParams(
                    {ManagerAnalytics::eventTypes.designEvent.id, Record{{"eventId", "noresource:" + main->name()}}});
            }
            return result;
        }
    }
    result.value = true;
    return result;
}

IncMainResourcesParams GameModel::priceBatch(const std::map<std::string, Resource>& resources)
{
    IncMainResourcesParams params;
    for (const auto& [name, resource] : resources) {
        params.resources.push_back(resource);
    }
    return params;
}

ResourceChangeResult GameModel::incMainResources(const IncMainResourcesParams& given)
{
    // Copied because checkPrice replaces the amounts in place and the caller's batch is const.
    IncMainResourcesParams params = given;
    ResourceChangeResult result = checkPrice(params);
    if (!result.value) {
        if (params.onSuccess) {
            params.onSuccess(result);
        }
        return result;
    }
    std::vector<double> amounts;
    amounts.reserve(params.resources.size());
    for (const Resource& entry : params.resources) {
        amounts.push_back(numberOf(entry));
    }
    result = ResourceChangeResult{};

    std::vector<const ResourceType*> changed;
    for (size_t i = 0; i < params.resources.size(); ++i) {
        const Resource& entry = params.resources[i];
        Resource* main = mainResourceWithType(entry._resourceType);
        if (!main) {
            continue;
        }
        const double old = numberOf(*main);
        // Rounds to the nearest whole number, halves upward: 10 with a cost of 2.5 gives
        // floor(8.0) = 8.
        double next = std::floor(old + amounts[i] + 0.5);
        // checkPrice looks at the entries one by one, so two costs of 60 against 100 both pass;
        // here the first leaves 40 and the second stops at 0, recorded as -60 and -40.
        next = std::max(next, 0.0);
        next = std::min(next, mainResourceCapacity(entry._resourceType));
        if (next == old) {
            continue;
        }
        main->setValue(numberRecord(next));
        Record added = Record::object();
        // The difference is reported, not the amount asked for: 990 plus 25 with a capacity of
        // 1000 records 10.
        added["value"] = numberRecord(next - old);
        result.resultAdded.push_back(Resource::newWithData(main->_resourceType, std::move(added)));
        // A type met twice in the batch is listed once, so its counter is refreshed once.
        if (std::find(changed.begin(), changed.end(), main->_resourceType) == changed.end()) {
            changed.push_back(main->_resourceType);
        }
    }
    result.value = true;
    // At this point mainResources already holds the new values, but this batch has not yet been
    // saved or shown on the panel.
    if (params.onSuccess) {
        params.onSuccess(result);
    }
    if (!changed.empty()) {
        saveMainResources();
        updateGamePanelValues(true, changed);
    }
    return result;
}

ResourceChangeResult GameModel::incMainResources(const std::map<std::string, Resource>& resources,
                                                 std::function<void(const ResourceChangeResult&)> onSuccess)
{
    IncMainResourcesParams params = priceBatch(resources);
    params.onSuccess = std::move(onSuccess);
    return incMainResources(params);
}

void GameModel::updateGamePanelValues(bool animated, const std::vector<const ResourceType*>& types)
{
    if (!getShip() || !GLOBALS.panel) {
        return;
    }
    for (const ResourceType* type : types.empty() ? mainResourceTypes() : types) {
        const Resource* main = mainResourceWithType(type);
        if (!main) {
            continue;
        }
        GLOBALS.panel->setResourceElement({type->name, numberOf(*main), mainResourceCapacity(type), animated});
    }
}

void GameModel::saveMainResources()
{
    if (!objects) {
        return;
    }
    Record record = Record::object();
    // The record takes in the whole map, not only the resources that the last batch changed.
    for (const auto& [name, resource] : mainResources) {
        record[name] = resource.getValue();
    }
    objects->saveObject(SaveObjectParams{"MainResources", std::move(record), false});
}
