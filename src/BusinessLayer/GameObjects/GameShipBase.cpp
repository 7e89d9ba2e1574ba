/*
 * Builds a ship's weapons and modules from the catalogue plus the saved params, and answers for
 * its skeleton, views and running upgrades. The constructor makes the weapons first and then
 * stores the modules under "modules" in _capacity. Module lookups go through modules() and a cast,
 * so they give nullptr where a module is absent or of a plainer kind. The skeleton methods combine
 * spineData() for the files with spineAnimationTypes() for the clip names.
 */
#include "BusinessLayer/GameObjects/GameShipBase.hpp"

#include "BusinessLayer/BaseObjects/BaseShip.hpp"
#include "Utils/Locales.hpp"

namespace {

const Record& savedParamsOf(const GameObject& object)
{
    // Being static, the empty record outlives the call, so a reference to it can be returned when
    // there are no saved params.
    static const Record none = Record::object();
    const auto& data = object.baseData();
    return data && data->currentParams && data->currentParams->is_object() ? *data->currentParams : none;
}

} // namespace

GameShipBase::GameShipBase(GameObjectInit init, bool plainModules) : GameObject(std::move(init))
{
    _weaponsStandart = buildWeapons();
    _capacity = CapacityMap{};
    (*_capacity)["modules"] = buildModules(plainModules);
}

WeaponList GameShipBase::buildWeapons() const
{
    const auto& data = baseData();
    if (!data || !data->params) {
        return {};
    }
    // Without catalogue weapons the list stays empty, even if the save holds some: saved entries
    // are passed along with the catalogue ones, not used in their place.
    const Record* entries = engine::findField(*data->params, "weaponsStandart");
    if (!entries) {
        return {};
    }
    return GameUnit::buildWeapons(ports(), *entries, engine::findField(savedParamsOf(*this), "weaponsStandart"), true);
}

ModuleMap GameShipBase::buildModules(bool plain)
{
    ModuleMap modules;
    auto* base = dynamic_cast<BaseShip*>(&baseObject());
    // A missing "capacity" or "modules" level leaves nothing to find below, and the modules are
    // then built without saved params.
    const Record saved = engine::getRecord(engine::getRecord(savedParamsOf(*this), "capacity"), "modules");
    for (const std::string name : {"stock", "buildings"}) {
        // Ownership of the catalogue module moves out of the base ship here. When there is none, a
        // bare module carrying the ship's own id stands in, so both names end up in the map.
        std::unique_ptr<BaseObject> catalogue = base ? base->takeModule(name) : nullptr;
        if (!catalogue) {
            BaseData data;
            data.id = id();
            data.ports = ports();
            catalogue = std::make_unique<BaseModule>(data);
        }
        std::optional<Record> params;
        if (const Record* record = engine::findField(saved, name); record && record->is_object()) {
            if (const std::string uniqId = engine::getId(*record, "uniqId"); !uniqId.empty()) {
                // The saved uniqId has to be set before the catalogue object is moved into the
                // init below. checkActiveEvents searches for upgrades by the module's uniqId.
                catalogue->setUniqId(uniqId);
            }
            if (const Record* own = engine::findField(*record, "params"); own && own->is_object()) {
                params = *own;
            }
        }
        GameObjectInit init{std::move(params), std::move(catalogue), nullptr, ports()};
        // Plain modules win over the name: "stock" becomes a GameModule on a plain ship and a
        // GameModuleStock otherwise.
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

const std::optional<std::string>& GameShipBase::nextLevel() const
{
    static const std::optional<std::string> none;
    const auto* base = dynamic_cast<const BaseShip*>(&baseObject());
    return base ? base->nextLevel() : none;
}

std::optional<ActiveEvents> GameShipBase::checkActiveEvents()
{
    const ModuleMap& ownModules = modules();
    std::shared_ptr<GameEvent> event;
    if (!_weaponsStandart.empty() && _weaponsStandart.front()) {
        event = findInfoViewEvent("upgradeEvents", _weaponsStandart.front()->uniqId());
    }
    // The stock module is asked just when the weapon gave no event, so a running weapon upgrade
    // hides one of the stock.
    if (auto stock = ownModules.find("stock"); !event && stock != ownModules.end() && stock->second) {
        event = findInfoViewEvent("upgradeEvents", stock->second->uniqId());
    }
    if (!event) {
        return std::nullopt;
    }
    ActiveEvents events;
    events.upgradeEvent = std::move(event);
    return events;
}

std::string GameShipBase::name() const
{
    return LOC("b_f_ship_name");
}

GameModule* GameShipBase::moduleWithType(const ResourceType* type) const
{
    if (!type) {
        return nullptr;
    }
    const ModuleMap& ownModules = modules();
    // The name alone decides; the type's parent is not compared.
    auto found = ownModules.find(type->name);
    return found == ownModules.end() ? nullptr : dynamic_cast<GameModule*>(found->second.get());
}

GameModuleStock* GameShipBase::stock() const
{
    return dynamic_cast<GameModuleStock*>(moduleWithType(ResourceTypes::type("ship", "stock")));
}

GameModuleBuildings* GameShipBase::buildings() const
{
    return dynamic_cast<GameModuleBuildings*>(moduleWithType(ResourceTypes::type("ship", "buildings")));
}

const ModuleMap& GameShipBase::modules() const
{
    static const ModuleMap none;
    if (!_capacity) {
        return none;
    }
    auto found = _capacity->find("modules");
    // The capacity entry is a variant, so get_if gives nullptr for another kind of contents and
    // the shared empty map is returned instead of throwing.
    const auto* ownModules = found == _capacity->end() ? nullptr : std::get_if<ModuleMap>(&found->second);
    return ownModules ? *ownModules : none;
}

GameWeapon* GameShipBase::weaponStandart(size_t index) const
{
    // The lower bound is tested before 1 is subtracted, because index 0 would wrap round as a
    // size_t. Index 1 gives the first weapon.
    return index >= 1 && index <= _weaponsStandart.size() ? _weaponsStandart[index - 1].get() : nullptr;
}

std::shared_ptr<SkeletonObject> GameShipBase::loadSpineObject()
{
    return loadSkeletonObject(spineData(), &GameShipBase::playAnimation);
}

double GameShipBase::playAnimation(SkeletonAnimationTarget& target, const SkeletonAnimationType& type, bool loop)
{
    // A clip whose name equals the type's gets the type's own value if it has one, otherwise 0.2:
    // "flight" yields 0.6 for flight_straight, "idle" yields 0.2.
    return playAnimationWithScale(
        target, type, loop, [&type](const std::string& name) { return name == type.name && type.t ? *type.t : 0.2; });
}

SkeletonAnimationType GameShipBase::attackAnimationType() const
{
    // at() throws on a missing key, so this entry must stay in the table.
    return spineAnimationTypes().at("tap_generator");
}

Record GameShipBase::spineSlotFirePointNames() const
{
    return engine::getArray(viewParams(), "spineSlotFirePointNames", Record::array({"firepoint"}));
}

const std::map<std::string, SkeletonAnimationType>& GameShipBase::spineAnimationTypes()
{
    // Callers use the keys, while the inner names are what is matched against the skeleton's
    // clips. Several differ, such as "tap_stock" and "tap_storage", so the two must not be unified
    // without changing the skeleton files.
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

Record GameShipBase::spineData() const
{
    Record params = Record::object();
    const Record view = viewParams();
    if (view.is_object()) {
        // The view params are copied first, so the file names set below replace entries of the
        // same name.
        params = view;
    }
    const Record* file = engine::findField(view, "file");
    // The view may name another ship's folder as text or number; any other kind of value falls
    // back to the id.
    const std::string folder = file && (file->is_string() || file->is_number()) ? engine::asString(*file) : id();
    params["fileName"] = "GameResources/units/ships/" + folder + "/";
    params["atlasFile"] = "rocket1.atlas";
    params["jsonFile"] = "rocket1.json";
    // Ship folder 1 keeps the oldest skeleton format.
    if (const auto number = engine::textToNumber(folder); number && *number >= 2) {
        params["spineVersion"] = "3.8";
    }
    return params;
}

std::string GameShipBase::avatarPath() const
{
    return "GameResources/interface/shop/shop-machinery-ship-" + id() + "@2x.png";
}

InfoViewParams GameShipBase::infoViewParams()
{
    InfoViewParams params;
    params.showUpdateButton = true;
    params.showRepairButton = true;
    DescriptionView view;
    view.description = "";
    view.avatarPath = avatarPath();
    view.avatarSize = ContentSize{2000.0 / 9.0, 280};
    params.descriptionView = std::move(view);
    return params;
}
