/*
 * Joins a building's catalogue entry with its saved state and answers for its production, weapons,
 * options and looks. The constructor fills the production values and builds the weapons, and
 * gameBuildingDataForSave writes the standard weapons and installed details back under "params".
 * Catalogue questions go through baseObject() cast to BaseBuilding and get an empty answer when it
 * is something else. Names, texts and art paths are all put together from kindName() and
 * viewFile(), so a subclass changes them by answering another unit type.
 */
#include "BusinessLayer/GameObjects/GameBuilding.hpp"

#include "BusinessLayer/BaseObjects/BaseBuilding.hpp"
#include "Utils/Locales.hpp"

namespace {

const Record& noRecord()
{
    // A static record lets tiles() and the constructor hold a reference that stays valid when
    // there is no catalogue data.
    static const Record none;
    return none;
}

// The view files of the building kinds: "<kind>_1".
const std::vector<std::string>& buildingKinds()
{
    static const std::vector<std::string> kinds = {"citadel", "energy", "farm",  "plant", "house",
                                                   "factory", "fort",   "kseno", "pvo"};
    return kinds;
}

} // namespace

GameBuilding::GameBuilding(GameObjectInit init) : GameObject(std::move(init))
{
    const Record* saved = _baseData && _baseData->currentParams ? &*_baseData->currentParams : nullptr;
    if (saved) {
        // Only an array is taken over; otherwise the member keeps the empty array it was declared
        // with.
        if (const Record* details = engine::findField(*saved, "installedDetails"); details && details->is_array()) {
            _installedDetails = *details;
        }
    }
    // A new producer starts empty with a full store; a loaded one keeps its values.
    if (const Record* features = defaultFeatures(); features && engine::findField(*features, "capacity")) {
        // The generated value alone marks a loaded producer. When it is missing both values are
        // written: a catalogue store of 500 gives 0 generated and 500 in store, and a negative
        // store gives 0.
        if (!engine::findField(_customParams, "currentGeneratedValue")) {
            _customParams["currentGeneratedValue"] = 0;
            _customParams["currentStoreValue"] = std::max<int64_t>(0, engine::getInt(*features, "store"));
        }
    }
    const Record& entry = _baseData && _baseData->params ? *_baseData->params : noRecord();
    const Record* standart = engine::findField(entry, "weaponsStandart");
    // Special weapons are built only for an entry that also lists standard ones, because this
    // return comes before them.
    if (!standart) {
        return;
    }
    _weaponsStandart = GameUnit::buildWeapons(ports(), *standart,
                                              saved ? engine::findField(*saved, "weaponsStandart") : nullptr, true);
    if (const Record* special = engine::findField(entry, "weaponsSpecial")) {
        _weaponsSpecial = GameUnit::buildWeapons(ports(), *special,
                                                 saved ? engine::findField(*saved, "weaponsSpecial") : nullptr, false);
    }
}

GameObjectPtr GameBuilding::newWithData(GameObjectInit init)
{
    return std::make_shared<GameBuilding>(std::move(init));
}

Record GameBuilding::dataForSave() const
{
    // The virtual method forwards to a non-virtual one named after the class, so a subclass can
    // call this level's version directly. The option methods below follow the same pattern.
    return gameBuildingDataForSave();
}

Record GameBuilding::gameBuildingDataForSave() const
{
    Record record = gameObjectDataForSave();
    // Without a kind name, whatever class the base record carries is left as it is.
    if (const std::string kind = kindName(); !kind.empty()) {
        record["class"] = kind;
    }
    // This reference points into the record being returned, so the assignments below change the
    // saved data itself.
    Record& params = record["params"];
    Record weapons = Record::array();
    for (const auto& weapon : _weaponsStandart) {
        weapons.push_back(weapon->dataForSave());
    }
    params["weaponsStandart"] = std::move(weapons);
    params["installedDetails"] = _installedDetails;
    return record;
}

const Record& GameBuilding::tiles() const
{
    const auto* building = dynamic_cast<const BaseBuilding*>(&baseObject());
    return building ? building->tiles() : noRecord();
}

int64_t GameBuilding::generation() const
{
    const auto* building = dynamic_cast<const BaseBuilding*>(&baseObject());
    return building ? building->generation() : 0;
}

const Record* GameBuilding::defaultFeatures() const
{
    const auto* building = dynamic_cast<const BaseBuilding*>(&baseObject());
    // The pointer leads into the catalogue object rather than to a copy, so it must not outlive
    // that object. Features that are not an object count as absent.
    return building && building->defaultFeatures().is_object() ? &building->defaultFeatures() : nullptr;
}

std::optional<std::string> GameBuilding::nextLevel() const
{
    const auto* building = dynamic_cast<const BaseBuilding*>(&baseObject());
    if (!building) {
        return std::nullopt;
    }
    const std::string next = engine::getId(building->nextLevelData(), "nextLevel");
    return next.empty() ? std::nullopt : std::optional<std::string>(next);
}

std::map<std::string, Resource> GameBuilding::nextLevelPrice() const
{
    std::map<std::string, Resource> price;
    const auto* building = dynamic_cast<const BaseBuilding*>(&baseObject());
    if (!building) {
        return price;
    }
    const Record prices = engine::getRecord(building->nextLevelData(), "price");
    for (const auto& [name, amount] : prices.items()) {
        // A price name with no type in the features group is skipped, so the result can hold fewer
        // entries than the catalogue price.
        if (const ResourceType* type = ResourceTypes::type("features", name)) {
            price.emplace(name, Resource::newWithData(type, Record{{"value", amount}}));
        }
    }
    return price;
}

std::optional<GenerateCapacity> GameBuilding::maxGenerateCapacity() const
{
    const Record* features = defaultFeatures();
    const Record* capacity = features ? engine::findField(*features, "capacity") : nullptr;
    if (!capacity || !capacity->is_object() || capacity->empty()) {
        return std::nullopt;
    }
    // Only the first entry in the record's own order counts: a capacity of {"energy": 500} gives
    // {"energy", 500, 4}, and further resources are ignored.
    const auto first = capacity->begin();
    return GenerateCapacity{first.key(), engine::asNumber(first.value()), 4};
}

int64_t GameBuilding::currentStoreValue() const
{
    return engine::getInt(_customParams, "currentStoreValue");
}

void GameBuilding::setCurrentStoreValue(int64_t value)
{
    _customParams["currentStoreValue"] = std::max<int64_t>(value, 0);
}

int64_t GameBuilding::currentGeneratedValue() const
{
    return engine::getInt(_customParams, "currentGeneratedValue");
}

void GameBuilding::setCurrentGeneratedValue(int64_t value)
{
    // Unlike the store value, this one is kept as given, negative numbers included.
    _customParams["currentGeneratedValue"] = value;
}

Resource* GameBuilding::getCurrentObjectForOption(const ResourceType* type)
{
    return gameBuildingGetCurrentObjectForOption(type);
}

Resource* GameBuilding::gameBuildingGetCurrentObjectForOption(const ResourceType* type)
{
    return gameObjectGetCurrentObjectForOption(type);
}

bool GameBuilding::incCurrentValueForOption(double delta, const ResourceType* type)
{
    return gameBuildingIncCurrentValueForOption(delta, type);
}

bool GameBuilding::gameBuildingIncCurrentValueForOption(double delta, const ResourceType* type)
{
    return gameObjectIncCurrentValueForOption(delta, type);
}

bool GameBuilding::setCurrentValueForOption(const Record& value, const ResourceType* type)
{
    return gameBuildingSetCurrentValueForOption(value, type);
}

bool GameBuilding::gameBuildingSetCurrentValueForOption(const Record& value, const ResourceType* type)
{
    return gameObjectSetCurrentValueForOption(value, type);
}

bool GameBuilding::hasCurrentOption(const ResourceType* type) const
{
    return gameBuildingHasCurrentOption(type);
}

bool GameBuilding::gameBuildingHasCurrentOption(const ResourceType* type) const
{
    return gameObjectHasCurrentOption(type);
}

bool GameBuilding::hasDefaultOption(const ResourceType* type) const
{
    return gameBuildingHasDefaultOption(type);
}

bool GameBuilding::gameBuildingHasDefaultOption(const ResourceType* type) const
{
    return gameObjectHasDefaultOption(type);
}

Resource* GameBuilding::getMaxObjectForOption(const ResourceType* type)
{
    return gameBuildingGetMaxObjectForOption(type);
}

Resource* GameBuilding::gameBuildingGetMaxObjectForOption(const ResourceType* type)
{
    return gameObjectGetMaxObjectForOption(type);
}

GameWeapon* GameBuilding::weaponStandart(size_t index) const
{
    // Index 0 is refused before the subtraction, which would otherwise wrap around as size_t is
    // unsigned. With two weapons, 1 and 2 are valid and 3 gives nullptr.
    return index >= 1 && index <= _weaponsStandart.size() ? _weaponsStandart[index - 1].get() : nullptr;
}

GameObject* GameBuilding::selfUpdateObjectForType(const ResourceType* type)
{
    // Uses the units' shared rule, passing this building as the object to fall back on beside its
    // standard weapons.
    return GameUnit::updateTargetFor(*this, _weaponsStandart, type);
}

std::string GameBuilding::kindName() const
{
    // A missing type gives an empty name, which the save code checks for but the text keys and
    // paths do not.
    const ResourceType* kind = unitType();
    return kind ? kind->name : std::string();
}

std::string GameBuilding::viewFile() const
{
    // The record stays in a local because findField returns a pointer into it, which must remain
    // valid until the text is read.
    const Record view = viewParams();
    const Record* file = engine::findField(view, "file");
    return file && (file->is_string() || file->is_number()) ? engine::asString(*file) : std::string();
}

std::string GameBuilding::name(const BuildingNameOptions& options) const
{
    // For kind "human" and view file "farm_1" the key is "b_human_farm_1", or "b_f_human_farm_1"
    // in full; description() uses "b_human_farm_1_d".
    const std::string key = std::string(options.full ? "b_f_" : "b_") + kindName() + "_" + viewFile();
    return LOC(key);
}

std::string GameBuilding::description() const
{
    const std::string key = "b_" + kindName() + "_" + viewFile() + "_d";
    return LOC(key);
}

std::optional<std::string> GameBuilding::buildingType() const
{
    const std::string file = viewFile();
    for (const std::string& kind : buildingKinds()) {
        // The whole file name has to match, so "farm_1" gives "farm" while "farm_2" gives nothing.
        if (file == kind + "_1") {
            return kind;
        }
    }
    return std::nullopt;
}

Record GameBuilding::spineData() const
{
    Record params = Record::object();
    const Record view = viewParams();
    if (view.is_object()) {
        // The view's own fields are copied first, so the four set below replace any of the same
        // name and the rest pass through to the loader.
        params = view;
    }
    const std::string file = viewFile();
    params["fileName"] = "GameResources/buildings/" + kindName() + "/" + (file.empty() ? id() : file) + "/";
    params["atlasFile"] = "ani.atlas";
    params["jsonFile"] = "ani.json";
    params["spineVersion"] = "3.8";
    return params;
}

std::string GameBuilding::avatarPath(const BuildingAvatarOptions& options) const
{
    // A view file "farm_1" leads to the folder "farm_1" again, whereas an unlisted view uses the
    // object's id, so id "12" looks in "12_1".
    const std::string kind = buildingType().value_or(id());
    return "GameResources/buildings/" + kindName() + "/" + kind + "_1/" +
           (options.selected ? "avatarselected.png" : "avatar.png");
}

Record GameBuilding::spineSlotFirePointNames() const
{
    // A view without its own list of slots falls back to the single name "firepoint".
    return engine::getArray(viewParams(), "spineSlotFirePointNames", Record::array({"firepoint"}));
}

std::shared_ptr<SkeletonObject> GameBuilding::loadSpineObject()
{
    // Buildings play by the rule of units: idle at a random pace, everything else at 0.8.
    return loadSkeletonObject(spineData(), &GameUnit::playAnimation);
}

SkeletonAnimationType GameBuilding::attackAnimationType(std::optional<int64_t> btnkey) const
{
    return GameUnit::attackAnimationTypeFor(viewParams(), btnkey);
}

const std::map<std::string, SkeletonAnimationType>& GameBuilding::spineAnimationTypes()
{
    return GameUnit::spineAnimationTypes();
}
