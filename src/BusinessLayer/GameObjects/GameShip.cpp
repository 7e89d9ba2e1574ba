#include "BusinessLayer/GameObjects/GameShip.hpp"

#include "BusinessLayer/BaseObjects/BaseShip.hpp"
#include "Utils/Locales.hpp"

namespace {

const Record& savedParamsOf(const GameObject& object)
{
    static const Record none = Record::object();
    const auto& data = object.baseData();
    return data && data->currentParams && data->currentParams->is_object() ? *data->currentParams : none;
}

} // namespace

const std::optional<std::string>& GameShip::nextLevelOf(const GameObject& ship)
{
    static const std::optional<std::string> none;
    const auto* base = dynamic_cast<const BaseShip*>(&ship.baseObject());
    return base ? base->nextLevel() : none;
}

GameModule* GameShip::moduleNamed(const ModuleMap& modules, const ResourceType* type)
{
    if (!type) {
        return nullptr;
    }
    auto found = modules.find(type->name);
    return found == modules.end() ? nullptr : dynamic_cast<GameModule*>(found->second.get());
}

const ModuleMap& GameShip::modulesOf(const GameObject& ship)
{
    static const ModuleMap none;
    if (!ship._capacity) {
        return none;
    }
    auto found = ship._capacity->find("modules");
    const auto* modules = found == ship._capacity->end() ? nullptr : std::get_if<ModuleMap>(&found->second);
    return modules ? *modules : none;
}

GameWeapon* GameShip::weaponAt(const WeaponList& weapons, size_t index)
{
    return index >= 1 && index <= weapons.size() ? weapons[index - 1].get() : nullptr;
}

GameShip::GameShip(GameObjectInit init) : GameObject(std::move(init))
{
    for (const char* counter : {"currentGeneratedValue", "currentGeneratedSeconds"}) {
        if (!engine::findField(_customParams, counter)) {
            _customParams[counter] = 0;
        }
    }
    _weaponsStandart = buildShipWeapons(*this);
    _capacity = CapacityMap{};
    (*_capacity)["modules"] = buildModules(*this, false);
    if (GameModuleBuildings* module = buildings()) {
        module->startTimer();
    }
}

GameObjectPtr GameShip::newWithData(GameObjectInit init)
{
    return std::make_shared<GameShip>(std::move(init));
}

WeaponList GameShip::buildShipWeapons(const GameObject& ship)
{
    const auto& data = ship.baseData();
    if (!data || !data->params) {
        return {};
    }
    const Record* entries = engine::findField(*data->params, "weaponsStandart");
    if (!entries) {
        return {};
    }
    return GameUnit::buildWeapons(ship.ports(), *entries, engine::findField(savedParamsOf(ship), "weaponsStandart"),
                                  true);
}

ModuleMap GameShip::buildModules(GameObject& ship, bool plain)
{
    ModuleMap modules;
    auto* base = dynamic_cast<BaseShip*>(&ship.baseObject());
    const Record saved = engine::getRecord(engine::getRecord(savedParamsOf(ship), "capacity"), "modules");
    for (const std::string name : {"stock", "buildings"}) {
        std::unique_ptr<BaseObject> catalogue = base ? base->takeModule(name) : nullptr;
        if (!catalogue) {
            BaseData data;
            data.id = ship.id();
            data.ports = ship.ports();
            catalogue = std::make_unique<BaseModule>(data);
        }
        std::optional<Record> params;
        if (const Record* record = engine::findField(saved, name); record && record->is_object()) {
            if (const std::string uniqId = engine::getId(*record, "uniqId"); !uniqId.empty()) {
                catalogue->setUniqId(uniqId);
            }
            if (const Record* own = engine::findField(*record, "params"); own && own->is_object()) {
                params = *own;
            }
        }
        GameObjectInit init{std::move(params), std::move(catalogue), nullptr, ship.ports()};
        if (plain) {
            modules[name] = GameModule::newWithData(std::move(init));
        } else if (name == "stock") {
            modules[name] = GameModuleStock::newWithData(std::move(init));
        } else {
            modules[name] = GameModuleBuildings::newWithData(std::move(init));
        }
    }
    return modules;
}

Record GameShip::spineDataOf(const GameObject& ship)
{
    Record params = Record::object();
    const Record view = ship.viewParams();
    if (view.is_object()) {
        params = view;
    }
    const Record* file = engine::findField(view, "file");
    const std::string folder = file && (file->is_string() || file->is_number()) ? engine::asString(*file) : ship.id();
    params["fileName"] = "GameResources/units/ships/" + folder + "/";
    params["atlasFile"] = "rocket1.atlas";
    params["jsonFile"] = "rocket1.json";
    // Ship folder 1 keeps the oldest skeleton format.
    if (const auto number = engine::textToNumber(folder); number && *number >= 2) {
        params["spineVersion"] = "3.8";
    }
    return params;
}

std::string GameShip::avatarPathOf(const GameObject& ship)
{
    return "GameResources/interface/shop/shop-machinery-ship-" + ship.id() + "@2x.png";
}

InfoViewParams GameShip::infoViewParamsOf(const GameObject& ship)
{
    InfoViewParams params;
    params.showUpdateButton = true;
    params.showRepairButton = true;
    DescriptionView view;
    view.description = "";
    view.avatarPath = avatarPathOf(ship);
    view.avatarSize = ContentSize{2000.0 / 9.0, 280};
    params.descriptionView = std::move(view);
    return params;
}

std::optional<ActiveEvents> GameShip::upgradeEventsOf(const WeaponList& weapons, const ModuleMap& modules)
{
    std::shared_ptr<GameEvent> event;
    if (!weapons.empty() && weapons.front()) {
        event = findInfoViewEvent("upgradeEvents", weapons.front()->uniqId());
    }
    if (auto stock = modules.find("stock"); !event && stock != modules.end() && stock->second) {
        event = findInfoViewEvent("upgradeEvents", stock->second->uniqId());
    }
    if (!event) {
        return std::nullopt;
    }
    ActiveEvents events;
    events.upgradeEvent = std::move(event);
    return events;
}

Record GameShip::dataForSave()
{
    Record record = gameObjectDataForSave();
    record.erase("typeId");
    Record weapons = Record::array();
    for (const auto& weapon : _weaponsStandart) {
        weapons.push_back(weapon->dataForSave());
    }
    record["params"]["weaponsStandart"] = std::move(weapons);
    return record;
}

const std::optional<std::string>& GameShip::nextLevel() const
{
    return nextLevelOf(*this);
}

std::optional<ActiveEvents> GameShip::checkActiveEvents()
{
    return upgradeEventsOf(_weaponsStandart, modules());
}

const ResourceType* GameShip::unitType() const
{
    return ResourceTypes::group("ship");
}

std::string GameShip::name() const
{
    return LOC("b_f_ship_name");
}

std::string GameShip::description() const
{
    const std::string key = "ship_" + id() + "_dscrp";
    return LOC(key);
}

GameModule* GameShip::moduleWithType(const ResourceType* type) const
{
    return moduleNamed(modules(), type);
}

GameModuleStock* GameShip::stock() const
{
    return dynamic_cast<GameModuleStock*>(moduleWithType(ResourceTypes::type("ship", "stock")));
}

GameModuleBuildings* GameShip::buildings() const
{
    return dynamic_cast<GameModuleBuildings*>(moduleWithType(ResourceTypes::type("ship", "buildings")));
}

const ModuleMap& GameShip::modules() const
{
    return modulesOf(*this);
}

GameWeapon* GameShip::weaponStandart(size_t index) const
{
    return weaponAt(_weaponsStandart, index);
}

std::shared_ptr<SkeletonObject> GameShip::loadSpineObject()
{
    return loadSkeletonObject(spineData(), &GameShip::playAnimation);
}

double GameShip::playAnimation(SkeletonAnimationTarget& target, const SkeletonAnimationType& type, bool loop)
{
    return playAnimationWithScale(
        target, type, loop, [&type](const std::string& name) { return name == type.name && type.t ? *type.t : 0.2; });
}

SkeletonAnimationType GameShip::attackAnimationType() const
{
    return spineAnimationTypes().at("tap_generator");
}

Record GameShip::spineSlotFirePointNames() const
{
    return engine::getArray(viewParams(), "spineSlotFirePointNames", Record::array({"firepoint"}));
}

const std::map<std::string, SkeletonAnimationType>& GameShip::spineAnimationTypes()
{
    static const std::map<std::string, SkeletonAnimationType> types = {
        {"flight_left", {"flight_left", std::nullopt}},
        {"flight_right", {"flight_right", std::nullopt}},
        {"flight", {"flight_straight", 0.6}},
        {"idle", {"idle", std::nullopt}},
        {"landing_gear_off", {"landing_gear_off", std::nullopt}},
        {"landing_gear_on", {"landing_gear_on", std::nullopt}},
        {"tap_angar", {"tap_angar", std::nullopt}},
        {"tap_engine", {"tap_engine", std::nullopt}},
        {"tap_generator", {"tap_generator", std::nullopt}},
        {"tap_converter", {"tap_konverter", std::nullopt}},
        {"tap_stock", {"tap_storage", std::nullopt}},
        {"tap_windows", {"tap_windows", std::nullopt}},
        {"tap_bolids", {"top_bolids", std::nullopt}},
    };
    return types;
}

int64_t GameShip::currentGeneratedValue() const
{
    return engine::getInt(_customParams, "currentGeneratedValue");
}

void GameShip::setCurrentGeneratedValue(int64_t value)
{
    if (value < currentGeneratedValue()) {
        setCurrentGeneratedSeconds(0);
    }
    _customParams["currentGeneratedValue"] = value;
}

int64_t GameShip::currentGeneratedSeconds() const
{
    return engine::getInt(_customParams, "currentGeneratedSeconds");
}

void GameShip::setCurrentGeneratedSeconds(int64_t seconds)
{
    _customParams["currentGeneratedSeconds"] = seconds;
}
