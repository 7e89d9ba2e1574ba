/*
 * Builds a live unit from its catalogue entry and saved parameters, and turns it back into a save
 * record. The constructor lets the object factory make the weapons, pairing each catalogue entry
 * with its saved weapon; the save record writes the standard ones in the form the constructor
 * reads. The rest answers option queries through the common game object rules and derives the
 * unit's look: spineData feeds the skeleton object, which the information and converter screens
 * then show. Subclasses change the look mostly by overriding unitType and spineData.
 */
#include "BusinessLayer/GameObjects/GameUnit.hpp"

#include "BusinessLayer/BaseObjects/BaseUnit.hpp"
#include "Utils/Locales.hpp"

#include <engine/prefs.hpp>
#include <engine/random.hpp>

namespace {

// The static record lives until the program ends, so callers may keep the reference.
const Record& noRecord()
{
    static const Record none;
    return none;
}

} // namespace

std::optional<std::string> GameUnit::idOf(const Record& record, std::string_view key)
{
    const Record* value = engine::findField(record, key);
    // Numbers and strings both become text, so an id stored as 34 in one record matches "34" in
    // another. Any other kind of value counts as absent.
    if (value && (value->is_string() || value->is_number())) {
        return engine::asString(*value);
    }
    return std::nullopt;
}

GameUnit::GameUnit(GameObjectInit init) : GameObject(std::move(init))
{
    // Points into _baseData, which the base constructor has already filled; init itself was moved
    // away and must not be read here.
    const Record* saved = _baseData && _baseData->currentParams ? &*_baseData->currentParams : nullptr;
    if (saved) {
        if (const Record* details = engine::findField(*saved, "installedDetails"); details && details->is_array()) {
            _installedDetails = *details;
        }
    }
    const Record& entry = _baseData && _baseData->params ? *_baseData->params : noRecord();
    const Record* standart = engine::findField(entry, "weaponsStandart");
    // An entry without standard weapons ends here, so its special weapons are not built either.
    if (!standart) {
        return;
    }
    _weaponsStandart =
        buildWeapons(ports(), *standart, saved ? engine::findField(*saved, "weaponsStandart") : nullptr, true);
    if (const Record* special = engine::findField(entry, "weaponsSpecial")) {
        // Special weapons take their saved params but not their uniqId. The save record below does
        // not write them.
        _weaponsSpecial =
            buildWeapons(ports(), *special, saved ? engine::findField(*saved, "weaponsSpecial") : nullptr, false);
    }
}

GameObjectPtr GameUnit::newWithData(GameObjectInit init)
{
    return std::make_shared<GameUnit>(std::move(init));
}

WeaponList GameUnit::buildWeapons(const ObjectPorts& ports, const Record& entries, const Record* savedWeapons,
                                  bool restoreUniqIds)
{
    WeaponList weapons;
    const std::shared_ptr<ObjectFactoryPort> factory = ports.factory.lock();
    // Without a living factory or a list of entries the unit simply has no weapons.
    if (!factory || !entries.is_array()) {
        return weapons;
    }
    std::map<std::pair<std::string, std::optional<std::string>>, size_t> seen;
    for (const Record& entry : entries) {
        if (!entry.is_object()) {
            continue;
        }
        const auto id = idOf(entry, "id");
        if (!id) {
            continue;
        }
        const auto typeId = idOf(entry, "typeId");
        Record record = Record::object();
        record["id"] = *id;
        if (typeId) {
            record["typeId"] = *typeId;
        }
        // Catalogue params are the starting point; saved params found below replace them whole and
        // are not merged key by key.
        if (const Record* params = engine::findField(entry, "params")) {
            record["params"] = *params;
        }
        // The n-th entry of one weapon kind takes the n-th saved weapon of that kind, so two equal weapons keep
        // their own values and uniqIds.
        const size_t rank = seen[{*id, typeId}]++;
        if (savedWeapons && savedWeapons->is_array()) {
            size_t match = 0;
            for (const Record& saved : *savedWeapons) {
                // match grows only for a saved weapon of the same kind, because the id tests stop
                // the condition earlier. For the second equal entry rank is 1: the first saved
                // match compares 0 with 1 and is skipped, the second compares 1 with 1 and is
                // taken.
                if (idOf(saved, "id") != id || idOf(saved, "typeId") != typeId || match++ != rank) {
                    continue;
                }
                if (const Record* params = engine::findField(saved, "params")) {
                    record["params"] = *params;
                }
                // An entry with no saved partner, or with restoreUniqIds false, reaches the
                // factory without a uniqId.
                if (const auto uniqId = idOf(saved, "uniqId"); uniqId && restoreUniqIds) {
                    record["uniqId"] = *uniqId;
                }
                break;
            }
        }
        // One record goes to the factory per call, so the weapons that come back are known to
        // belong to this entry and can take its sound.
        Record records = Record::array();
        records.push_back(std::move(record));
        for (GameObjectPtr& built : factory->gameUnits(GameUnitsParams{std::move(records), "weapons"})) {
            // Built objects that are no weapons are skipped, so the list holds no null pointers;
            // dataForSave relies on that.
            auto weapon = std::dynamic_pointer_cast<GameWeapon>(built);
            if (!weapon) {
                continue;
            }
            if (const Record* sound = engine::findField(entry, "soundParams")) {
                // The sound is set on the weapon's base object, since the record sent to the
                // factory does not carry it.
                weapon->baseObject()._soundParams = *sound;
            }
            weapons.push_back(std::move(weapon));
        }
    }
    return weapons;
}

std::vector<GameObjectPtr> GameUnit::buildFamily(const Record& records, const std::string& family) const
{
    const std::shared_ptr<ObjectFactoryPort> factory = ports().factory.lock();
    return factory ? factory->gameUnits(GameUnitsParams{records, family}) : std::vector<GameObjectPtr>{};
}

Record GameUnit::dataForSave() const
{
    return gameUnitDataForSave();
}

Record GameUnit::gameUnitDataForSave() const
{
    Record record = gameObjectDataForSave();
    if (const ResourceType* kind = unitType(); kind && !kind->name.empty()) {
        record["class"] = kind->name;
    }
    // A reference into the record: the lines below add to the params that the common save has
    // already made.
    Record& params = record["params"];
    Record weapons = Record::array();
    for (const auto& weapon : _weaponsStandart) {
        // Weapons are written in list order. Loading pairs equal weapons by that order, so
        // reordering them would swap their values and uniqIds.
        weapons.push_back(weapon->dataForSave());
    }
    params["weaponsStandart"] = std::move(weapons);
    // A unit without containers leaves the key out instead of saving an empty list.
    if (auto containers = containersStandartForSave()) {
        params["containersStandart"] = std::move(*containers);
    }
    params["installedDetails"] = _installedDetails;
    params["customParams"] = _customParams;
    return record;
}

const Record& GameUnit::tiles() const
{
    // A base object that is no BaseUnit gives the shared empty record.
    const auto* unit = dynamic_cast<const BaseUnit*>(&baseObject());
    return unit ? unit->tiles() : noRecord();
}

std::optional<int64_t> GameUnit::generation() const
{
    const auto* unit = dynamic_cast<const BaseUnit*>(&baseObject());
    return unit ? unit->generation() : std::nullopt;
}

GameWeapon* GameUnit::weaponStandart(size_t index) const
{
    // Index 1 reads element 0. The lower bound matters because index is unsigned: 0 - 1 would wrap
    // to a huge number.
    return index >= 1 && index <= _weaponsStandart.size() ? _weaponsStandart[index - 1].get() : nullptr;
}

GameObject* GameUnit::selfUpdateObjectForType(const ResourceType* type)
{
    return updateTargetFor(*this, _weaponsStandart, type);
}

GameObject* GameUnit::updateTargetFor(GameObject& self, const WeaponList& weaponsStandart, const ResourceType* type)
{
    if (type && type->parentType == "features" && (type->name == "damage" || type->name == "attackDistance")) {
        // An unarmed unit falls through and takes the update itself, so the result is never null.
        if (!weaponsStandart.empty() && weaponsStandart.front()) {
            return weaponsStandart.front().get();
        }
    }
    return &self;
}

// The option methods come in pairs: the virtual one forwards to a non-virtual gameUnit twin. An
// override can call the twin by name to get this level's rule without being dispatched back to
// itself.
Resource* GameUnit::getCurrentObjectForOption(const ResourceType* type)
{
    return gameUnitGetCurrentObjectForOption(type);
}

Resource* GameUnit::gameUnitGetCurrentObjectForOption(const ResourceType* type)
{
    return gameObjectGetCurrentObjectForOption(type);
}

bool GameUnit::incCurrentValueForOption(double delta, const ResourceType* type)
{
    return gameUnitIncCurrentValueForOption(delta, type);
}

bool GameUnit::gameUnitIncCurrentValueForOption(double delta, const ResourceType* type)
{
    return gameObjectIncCurrentValueForOption(delta, type);
}

bool GameUnit::setCurrentValueForOption(const Record& value, const ResourceType* type)
{
    return gameUnitSetCurrentValueForOption(value, type);
}

bool GameUnit::gameUnitSetCurrentValueForOption(const Record& value, const ResourceType* type)
{
    return gameObjectSetCurrentValueForOption(value, type);
}

bool GameUnit::hasCurrentOption(const ResourceType* type) const
{
    return gameUnitHasCurrentOption(type);
}

bool GameUnit::gameUnitHasCurrentOption(const ResourceType* type) const
{
    return gameObjectHasCurrentOption(type);
}

bool GameUnit::hasDefaultOption(const ResourceType* type) const
{
    return gameUnitHasDefaultOption(type);
}

bool GameUnit::gameUnitHasDefaultOption(const ResourceType* type) const
{
    return gameObjectHasDefaultOption(type);
}

Resource* GameUnit::getMaxObjectForOption(const ResourceType* type)
{
    return gameUnitGetMaxObjectForOption(type);
}

Resource* GameUnit::gameUnitGetMaxObjectForOption(const ResourceType* type)
{
    return gameObjectGetMaxObjectForOption(type);
}

const ResourceType* GameUnit::unitType() const
{
    return _baseData ? ResourceTypes::type("units", _baseData->family) : nullptr;
}

std::string GameUnit::avatarPath() const
{
    const ResourceType* kind = unitType();
    // Soldier "34" gives "GameResources/units/soldiers/34/avatar.png".
    return "GameResources/units/" + (kind ? kind->name : std::string()) + "/" + id() + "/avatar.png";
}

Record GameUnit::spineData() const
{
    // The plain unit rule: no art id is switched to the 3.8 runtime, enemies are tinted, and
    // pngfile becomes a folder.
    return spineDataWithRule({nullptr, true, true});
}

Record GameUnit::spineDataWithRule(const SpineDataRule& rule) const
{
    Record params = Record::object();
    const Record view = viewParams();
    std::string art = id();
    if (view.is_object()) {
        // A copy, so the changes below never reach the unit's view parameters.
        params = view;
        if (const Record* file = engine::findField(view, "file"); file && (file->is_string() || file->is_number())) {
            art = engine::asString(*file);
        }
    }
    // The tint applies only to units whose custom params carry drawAsEnemy. Without draw
    // parameters in the catalogue, the "body" slot alone is named.
    if (rule.enemyTint && engine::getBool(_customParams, "drawAsEnemy")) {
        const Record& draw = baseObject()._drawParams;
        params["drawParams"] = draw.is_object() ? draw : Record{{"slots", Record::array({"body"})}};
    }
    const ResourceType* kind = unitType();
    const std::string folder = "GameResources/units/" + (kind ? kind->name : std::string()) + "/";
    // Set after the copy, so these three fields win over any of the same name in the view
    // parameters. A soldier whose file is "7" reads from "GameResources/units/soldiers/7/".
    params["fileName"] = folder + art + "/";
    params["atlasFile"] = "ani.atlas";
    params["jsonFile"] = "ani.json";
    // Art ids that are no numbers keep the older runtime.
    if (const auto number = engine::textToNumber(art); rule.threeEightFor && number && rule.threeEightFor(*number)) {
        params["spineVersion"] = "3.8";
    }
    if (const Record* png = engine::findField(view, "pngfile");
        rule.pngFolder && png && (png->is_string() || png->is_number())) {
        // Without the pngFolder flag the copied pngfile keeps its bare value.
        params["pngfile"] = folder + engine::asString(*png) + "/";
    }
    return params;
}

std::shared_ptr<SkeletonObject> GameUnit::loadSpineObject()
{
    // The skeleton object may outlive the unit, so the rule holds nothing of it.
    return loadSkeletonObject(spineData(), &GameUnit::playAnimation);
}

double GameUnit::playAnimation(SkeletonAnimationTarget& target, const SkeletonAnimationType& type, bool loop)
{
    return playAnimationWithScale(target, type, loop, [](const std::string& name) {
        // Idle plays at the random pace of spineRandomIdleTime, from 0.2 up to 0.9.
        return name == "idle" ? engine::random() * 0.7 + 0.2 : 0.8;
    });
}

const std::map<std::string, SkeletonAnimationType>& GameUnit::spineAnimationTypes()
{
    // The key is what callers look up and the value names the animation; they differ for
    // "defense", which plays "defence". The "attack1" entry must stay, because
    // attackAnimationTypeFor fetches it with at(), which throws on a missing key.
    static const std::map<std::string, SkeletonAnimationType> types = {
        {"idle", {"idle", std::nullopt}},           {"walk", {"walk", std::nullopt}},
        {"walk2", {"walk2", std::nullopt}},         {"death", {"death", std::nullopt}},
        {"damage", {"damage", std::nullopt}},       {"attack1", {"attack1", std::nullopt}},
        {"attack2", {"attack2", std::nullopt}},     {"defense", {"defence", std::nullopt}},
        {"repair", {"repair", std::nullopt}},       {"heal", {"heal", std::nullopt}},
        {"invisible", {"invisible", std::nullopt}}, {"scan", {"scan", std::nullopt}},
        {"claw", {"claw", std::nullopt}},
    };
    return types;
}

SkeletonAnimationType GameUnit::attackAnimationType(std::optional<int64_t> btnkey) const
{
    return attackAnimationTypeFor(viewParams(), btnkey);
}

SkeletonAnimationType GameUnit::attackAnimationTypeFor(const Record& viewParams, std::optional<int64_t> btnkey)
{
    const SkeletonAnimationType& attack1 = spineAnimationTypes().at("attack1");
    if (!btnkey || *btnkey == 1) {
        return attack1;
    }
    const Record names = engine::getArray(viewParams, "spineSlotAttackNames");
    // With two names, button 2 takes the second and button 3 falls back to attack1. The test for
    // at least 1 comes before the cast, so zero or a negative button cannot turn into a huge
    // index.
    if (*btnkey >= 1 && static_cast<size_t>(*btnkey) <= names.size()) {
        const Record& name = names[static_cast<size_t>(*btnkey - 1)];
        if (name.is_string()) {
            return {name.get<std::string>(), std::nullopt};
        }
    }
    return attack1;
}

Record GameUnit::spineSlotFirePointNames() const
{
    return engine::getArray(viewParams(), "spineSlotFirePointNames", Record::array({"firepoint"}));
}

InfoViewParams GameUnit::infoViewParams()
{
    // Starts from the reduced record, which already holds the description and skeleton, then
    // switches on the buttons and adds option texts such as "unit_infoOption_armor_dscrp".
    InfoViewParams params = reducedInfoViewParams();
    params.showUpdateButton = true;
    params.showRepairButton = true;
    params.customSelectOptionView = true;
    for (const char* option :
         {"armor", "damage", "accuracy", "response", "speed", "shootsCount", "attackDistance", "capacity", "life"}) {
        const std::string key = "unit_infoOption_" + std::string(option) + "_dscrp";
        params.customDescriptionViewParams[option] = LOC(key);
    }
    return params;
}

InfoViewParams GameUnit::reducedInfoViewParams()
{
    InfoViewParams params;
    params.trashButtonTitle = "unit.trash";
    params.showUpdateButton = false;
    params.showRepairButton = false;
    DescriptionView view;
    view.description = description();
    view.spineObject = loadSpineObject();
    view.spineAnimation = Record{{"name", "idle"}, {"loop", true}};
    // A spineInfoViewScale of 2 gives 0.3; without one the scale is 0.15.
    view.spineScale = 0.15 * engine::getNumber(spineData(), "spineInfoViewScale", 1);
    params.descriptionView = std::move(view);
    return params;
}

ConverterViewParams GameUnit::skeletonConverterLook(double scale)
{
    ConverterViewParams params;
    params.spineObject = loadSpineObject();
    params.spineScale = scale * engine::getNumber(spineData(), "spineInfoViewScale", 1);
    return params;
}

ConverterViewParams GameUnit::avatarConverterLook(const std::string& avatarPath, ContentSize size,
                                                  ContentSize convertSize, ContentSize offset)
{
    // A unit without an armor option counts as armoured.
    if (const Resource* armor = getCurrentObjectForOption(ResourceTypes::type("features", "armor"));
        armor && engine::asNumber(armor->getValue()) <= 0) {
        return skeletonConverterLook(0.15);
    }
    ConverterViewParams params;
    params.avatarPath = avatarPath;
    params.avatarSize = size;
    params.avatarConvertSize = convertSize;
    params.avatarOffset = offset;
    return params;
}

std::string GameUnit::idText(const char* prefix, const char* suffix) const
{
    // Prefix "bears", id "3" and suffix "_name" look up "bears_3_name".
    return LOC(std::string(prefix) + "_" + id() + suffix);
}

std::optional<ActiveEvents> GameUnit::checkActiveEvents()
{
    ActiveEvents events;
    // Jobs are found by uniqId and not by catalogue id, so two units of the same kind do not show
    // each other's jobs.
    events.upgradeEvent = findInfoViewEvent("upgradeEvents", uniqId());
    events.upgradeConverterEvent = findInfoViewEvent("upgradeConverterEvents", uniqId());
    events.demountConverterEvent = findInfoViewEvent("demountConverterEvents", uniqId());
    events.repairConverterEvent = findInfoViewEvent("repairConverterEvents", uniqId());
    return events;
}

bool isUnitImmortal(const GameObject& unit)
{
    const ResourceType* kind = unit.unitType();
    // A unit of unknown kind counts as mortal.
    if (!kind) {
        return false;
    }
    const std::string& race = kind->name;
    // Ids are text and are compared as such.
    const std::string& id = unit.id();
    return race == "gray" || (race == "soldiers" && id == "34") || (race == "pandalorec" && (id == "3" || id == "4"));
}

double levelKoefficient()
{
    double factor = 1;
    if (engine::prefs::getString("app", "is_levelslow") == "on") {
        factor = 0.5;
    }
    // Must come after the slow check, so that it overwrites the 0.5 when both settings are on. The
    // settings are read on each call, so a change counts from the next one.
    if (engine::prefs::getString("app", "is_levelshard") == "on") {
        factor = 2;
    }
    return factor;
}
