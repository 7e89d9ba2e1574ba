/*
 * Turns catalogue files and saves into live objects. The list builders and the planet loader
 * follow one path: find the family's classes, take the decoded file from the cache, fill a
 * BaseData that points into that file, and let build() construct the catalogue object and then the
 * live one. Bad single records are skipped, so one damaged entry does not cost the others. Ships,
 * galaxy and main resources fall back to start data when their save is unusable. All built objects
 * share this manager's ports and its set of unique ids.
 */
#include "GameModel/ManagerObjects.hpp"

#include "BusinessLayer/SkeletonLoader.hpp"
#include "Utils/Helpers.hpp"
#include "Utils/Locales.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>

#include <exception>

namespace {

// Accepts an id written as text or as a number and gives text for both, so either spelling finds
// the same catalogue key. Anything else, such as null, a list or a missing field, counts as no id.
std::optional<std::string> idText(const Record& record, std::string_view key)
{
    const Record& value = engine::field(record, key);
    if (value.is_string() || value.is_number()) {
        return engine::asString(value);
    }
    return std::nullopt;
}

// A part of a cached file, kept alive by the file it belongs to.
std::shared_ptr<Record> partOf(const std::shared_ptr<Record>& file, Record& part)
{
    // The aliasing constructor shares ownership of the whole file while pointing at one part.
    // Objects can therefore outlive the cache entry without a dangling pointer, and no catalogue
    // data is copied.
    return std::shared_ptr<Record>(file, &part);
}

} // namespace

ManagerObjects::ManagerObjects(ObjectPorts modelPorts)
    : classTable_(ClassTable::defaults()), uniqIds_(std::make_shared<UniqIdSet>()), ports_(std::move(modelPorts)),
      factoryHandle_(portHandle<ObjectFactoryPort>(this))
{
    // Replaces whatever factory came in with modelPorts, so objects built here ask this manager
    // for further objects. It must happen before the first build, because build() copies ports_
    // into each object.
    ports_.factory = factoryHandle_;
}

ManagerObjects::~ManagerObjects() = default;

bool ManagerObjects::saveObject(const SaveObjectParams& params)
{
    // The leading :: picks the free function; without it the method would call itself without end.
    // The same holds for loadObject below.
    return ::saveObject(params);
}

std::optional<Record> ManagerObjects::loadObject(const LoadObjectParams& params)
{
    return ::loadObject(params);
}

std::optional<Record> ManagerObjects::loadResourceFile(const std::string& path, bool iscleanfile)
{
    // Counted before the attempt, so a read that fails counts too, as does each repeated read by
    // the dialogue, book and shop loaders, which bypass the cache.
    ++fileReads_;
    return loadObject(LoadObjectParams(path, engine::resourceDir(), iscleanfile));
}

std::shared_ptr<Record> ManagerObjects::getJsonData(const DataFileRef* file)
{
    if (!file) {
        engine::logLine("error");
        return nullptr;
    }
    // The cache key is the bare jsonPath, without iscleanfile. Two references to the same path
    // share one record, and the flag of the first successful read decides how it was decoded.
    return cachedResourceFile(file->jsonPath, "initData/" + file->jsonPath + ".json", file->iscleanfile);
}

std::shared_ptr<Record> ManagerObjects::genGalaxy()
{
    static const std::string path = "GenGalaxy/gen_galaxy.json";
    return cachedResourceFile(path, path, false);
}

// Returns the cached record itself, not a copy: a change made through the pointer is seen by every
// other holder, including objects that point into the file. A failed read stores nothing, which is
// what lets a later request try again.
std::shared_ptr<Record> ManagerObjects::cachedResourceFile(const std::string& key, const std::string& path,
                                                           bool iscleanfile)
{
    if (auto cached = _jsonDatas.find(key); cached != _jsonDatas.end()) {
        return cached->second;
    }
    auto loaded = loadResourceFile(path, iscleanfile);
    if (!loaded) {
        return nullptr;
    }
    auto data = std::make_shared<Record>(std::move(*loaded));
    _jsonDatas.emplace(key, data);
    return data;
}

// Builds the catalogue object from baseData first, then the live object around it. With
// passBaseData false the live object gets the catalogue object and params but not the BaseData.
// Returns nullptr when a constructor throws a std::exception; callers then leave the object out.
GameObjectPtr ManagerObjects::build(const FamilyRow& classes, std::shared_ptr<BaseData> baseData,
                                    std::optional<Record> currentParams, bool passBaseData)
{
    // Taken now because baseData may be moved away before the catch block needs the name.
    const std::string what = baseData->family + " " + baseData->id.value_or("");
    // A constructor that trips over malformed data loses its object, never the game.
    try {
        GameObjectInit init;
        // Must come before the move of baseData below, since the catalogue class reads from it.
        init.baseObject = classes.baseClass(*baseData);
        init.currentParams = std::move(currentParams);
        init.ports = ports_;
        if (passBaseData) {
            init.baseData = std::move(baseData);
        }
        return classes.gameClass(std::move(init));
    } catch (const std::exception& error) {
        engine::logLine("objects: " + what + " could not be built: " + error.what());
    }
    return nullptr;
}

// Shared by gameUnits and gameBuildings, which differ only in the class table searched. The result
// can be shorter than the input, so callers must not match the two by position.
std::vector<GameObjectPtr> ManagerObjects::buildObjects(ClassTable::Table table, const GameUnitsParams& params)
{
    std::vector<GameObjectPtr> result;
    if (!params.objectsData.is_array()) {
        // Null means there was nothing to build and stays silent; any other value that is not a
        // list is logged. Both give an empty result.
        if (!params.objectsData.is_null()) {
            engine::logLine("objects: the object records are not a list");
        }
        return result;
    }
    for (const Record& record : params.objectsData) {
        if (!record.is_object()) {
            engine::logLine("objects: an object record is not a record, left out");
            continue;
        }
        const std::optional<std::string> id = idText(record, "id");
        const Record& ownClass = engine::field(record, "class");
        // A record may name its own family. With className "modules", a record {"id": "3",
        // "class": "ships"} is looked up as entry "3" of the ships family, while one without a
        // text class uses "modules".
        const std::string family = ownClass.is_string() ? ownClass.get<std::string>() : params.className;
        // row says which catalogue file belongs to the family, while classesFor gives the classes
        // to construct with. Both are needed, and either can be missing alone.
        const FamilyRow* row = classTable_.row(table, family);
        if (!row || !id) {
            // A save naming a race the game does not know loses that object, never the rest.
            engine::logLine(!row ? "objects: a record of the unknown family \"" + family + "\" is left out"
                                 : "objects: a " + family + " record without an id is left out");
            continue;
        }
        const FamilyRow* classes = classTable_.classesFor(table, family);
        if (!classes) {
            engine::logLine("objects: no classes are registered for the family " + family);
            continue;
        }
        std::shared_ptr<Record> file = getJsonData(row);
        if (!file) {
            continue;
        }
        // Checked through the read-only field() first, because indexing with [] could add a
        // missing key to the cached file that all callers share.
        Record* objects = engine::field(*file, "objects").is_object() ? &(*file)["objects"] : nullptr;
        if (!objects) {
            engine::logLine("catalogue " + row->jsonPath + ": no objects record");
            continue;
        }
        auto entry = objects->find(*id);
        if (entry == objects->end()) {
            engine::logLine("catalogue " + row->jsonPath + ": no entry " + *id + ", the object is left out");
            continue;
        }
        if (!entry->is_object()) {
            engine::logLine("catalogue " + row->jsonPath + ": the entry " + *id + " is not a record, left out");
            continue;
        }

        auto baseData = std::make_shared<BaseData>();
        baseData->id = *id;
        baseData->typeId = idText(record, "typeId");
        baseData->uniqId = idText(record, "uniqId");
        // The updates belong to the file as a whole, not to the entry, so all objects of this
        // catalogue point at the same record.
        if (file->contains("updates")) {
            baseData->updates = partOf(file, (*file)["updates"]);
        }
        // Stays empty when the record has no params, which differs from an empty record. When
        // present, the params are copied twice: once for the BaseData and once for the live
        // object, so neither copy follows changes in the other.
        std::optional<Record> currentParams;
        if (const Record* saved = engine::findField(record, "params"); saved && saved->is_object()) {
            currentParams = *saved;
            baseData->currentParams = *saved;
        }
        baseData->params = partOf(file, *entry);
        baseData->family = family;
        baseData->uniqIds = uniqIds_;
        baseData->ports = ports_;

        // The type matters only if the entry has types and the record names one. A typeId of "5"
        // that is not among the types drops the object, while a record without typeId is still
        // built, with typeInfo left unset.
        if (const Record* types = engine::findField(*entry, "types"); types && baseData->typeId) {
            const Record* typeInfo = engine::findField(*types, *baseData->typeId);
            if (!typeInfo) {
                continue;
            }
            baseData->typeInfo = std::shared_ptr<const Record>(file, typeInfo);
        }
        if (GameObjectPtr object = build(*classes, baseData, std::move(currentParams), true)) {
            result.push_back(std::move(object));
        }
    }
    return result;
}

std::vector<GameObjectPtr> ManagerObjects::gameUnits(const GameUnitsParams& params)
{
    return buildObjects(ClassTable::Table::catalogue, params);
}

std::vector<GameObjectPtr> ManagerObjects::gameBuildings(const GameUnitsParams& params)
{
    return buildObjects(ClassTable::Table::building, params);
}

// Returns nothing when the catalogue or its classes are missing, but a map, perhaps empty, when
// only single entries fail. The map keeps the keys of the list, not the catalogue ids: "1": {"id":
// "4"} becomes key "1" holding an object made from entry "4".
std::optional<std::map<std::string, GameObjectPtr>>
ManagerObjects::buildListed(const std::string& family, const Record& listed, bool restoresIdentity)
{
    const FamilyRow* row = classTable_.row(ClassTable::Table::catalogue, family);
    const FamilyRow* classes = classTable_.classesFor(ClassTable::Table::catalogue, family);
    std::shared_ptr<Record> file = row ? getJsonData(row) : nullptr;
    if (!classes || !file || !engine::field(*file, "objects").is_object()) {
        engine::logLine("objects: the " + family + " catalogue or its classes are missing");
        return std::nullopt;
    }
    Record& objects = (*file)["objects"];
    std::map<std::string, GameObjectPtr> built;
    for (const auto& [key, entry] : listed.items()) {
        const std::optional<std::string> id = idText(entry, "id");
        // The contains() test must come before the [] access, so that an unknown id does not add
        // an entry to the cached catalogue.
        if (!id || !objects.contains(*id) || !objects[*id].is_object()) {
            engine::logLine("objects: the " + family + " " + key + " has no catalogue entry, left out");
            continue;
        }
        auto baseData = std::make_shared<BaseData>();
        baseData->id = *id;
        baseData->params = partOf(file, objects[*id]);
        if (file->contains("updates")) {
            baseData->updates = partOf(file, (*file)["updates"]);
        }
        baseData->family = family;
        baseData->uniqIds = uniqIds_;
        baseData->ports = ports_;
        std::optional<Record> currentParams;
        if (const Record* params = engine::findField(entry, "params"); params && params->is_object()) {
            currentParams = *params;
        }
        // Without this the saved params still reach the live object through the init record, but
        // the catalogue object is built as if nothing had been saved.
        if (restoresIdentity) {
            baseData->uniqId = idText(entry, "uniqId");
            baseData->currentParams = currentParams;
        }
        if (GameObjectPtr object = build(*classes, baseData, std::move(currentParams), restoresIdentity)) {
            built.emplace(key, std::move(object));
        }
    }
    return built;
}

// Chooses between the save and the start file as a whole and does not mix them. A save is used
// only if it is a record whose "ships" is a record that contains a ship "1"; otherwise the start
// ships replace it entirely. The result is empty only when the start file fails as well.
GameShipsData ManagerObjects::gameShips()
{
    GameShipsData result;
    // A file that does not decode is reported by loadObject; every other unusable save gets its own line here.
    std::optional<Record> saved = loadObject(LoadObjectParams{"GameShips", std::nullopt, false});
    std::optional<Record> ships;
    if (saved && saved->is_string()) {
        // A save whose record was encoded twice.
        std::optional<Record> inner = engine::parseRecord(saved->get<std::string>(), "GameShips", true);
        if (!inner) {
            engine::logLine("GameShips holds a text that is no record; the start ships are used");
        }
        // When the inner text did not parse, this clears saved, and the code falls through to the
        // start ships.
        saved = std::move(inner);
    }
    if (saved) {
        // Ship "1" is required even if currentId names another ship. The reference points into
        // saved, so it must not be used after the move below.
        const Record& shipOne = engine::field(engine::field(*saved, "ships"), "1");
        if (!saved->is_object()) {
            engine::logLine("GameShips is not a record; the start ships are used");
        } else if (!engine::field(*saved, "ships").is_object()) {
            engine::logLine("GameShips holds no ships; the start ships are used");
        } else if (!shipOne.is_object()) {
            engine::logLine("GameShips holds no ship \"1\"; the start ships are used");
        } else {
            ships = std::move(saved);
        }
    }
    if (!ships) {
        ships = loadResourceFile("initData/StartShips_v3.json", false);
        if (!ships || !engine::field(*ships, "ships").is_object()) {
            engine::logLine("initData/StartShips_v3.json holds no ships");
            return result;
        }
    }
    // Copied before ships is indexed for building, so the caller gets the whole record, including
    // fields this method does not read.
    result.file = *ships;
    result.currentId = idText(*ships, "currentId").value_or("");
    // Every ship is built from the ships catalogue, whatever its model.
    result.ships = buildListed("ships", (*ships)["ships"], true).value_or(std::map<std::string, GameObjectPtr>{});
    // Only logged: the other ships are still returned, so the caller has to expect a currentId
    // that is not a key of the map.
    if (!result.ships.count(result.currentId)) {
        engine::logLine("GameShips: the current ship \"" + result.currentId + "\" cannot be built");
    }
    return result;
}

GameGalaxyData ManagerObjects::gameGalaxy()
{
    GameGalaxyData result;
    std::optional<Record> galaxy = loadSave("GameGalaxy");
    // The save counts only if the galaxy it names as current is a record. Without a currentId the
    // galaxy "1" is tested instead, so {"galaxy": {"1": {}}} passes and {"currentId": "2",
    // "galaxy": {"1": {}}} does not.
    if (galaxy &&
        !engine::field(engine::field(*galaxy, "galaxy"), idText(*galaxy, "currentId").value_or("1")).is_object()) {
        engine::logLine("GameGalaxy holds no galaxy; the start galaxy is used");
        galaxy.reset();
    }
    if (!galaxy) {
        galaxy = loadResourceFile("initData/StartGalaxy.json", false);
        if (!galaxy || !engine::field(*galaxy, "galaxy").is_object()) {
            engine::logLine("initData/StartGalaxy.json holds no galaxy");
            return result;
        }
    }
    result.currentId = idText(*galaxy, "currentId").value_or("");
    result.galaxy = buildListed("galaxy", (*galaxy)["galaxy"], false).value_or(std::map<std::string, GameObjectPtr>{});
    return result;
}

// The shipped file decides which planets exist, and the save only adds their params. A planet
// found only in the save is ignored, and one found only in the file starts with empty params. Bad
// single planets are left out.
std::optional<std::map<std::string, GameObjectPtr>> ManagerObjects::planetSystemData(const std::string& planetSystemId)
{
    const auto path = idFileName("Galaxy/PlanetSystem_", planetSystemId);
    const auto saveName = idFileName("GamePlanetSystem_", planetSystemId);
    const FamilyRow* classes = classTable_.classesFor(ClassTable::Table::spaceBody, "planet");
    // Both names are empty when idFileName refuses the id, so such an id reaches neither a
    // resource file nor a save.
    if (!path || !saveName) {
        return std::nullopt;
    }
    std::shared_ptr<Record> file = getJsonData(DataFileRef{*path, false});
    if (!file || !file->is_object()) {
        return std::nullopt;
    }
    if (!classes) {
        engine::logLine("objects: no classes are registered for planets");
        return std::nullopt;
    }
    Record saved = loadSave(*saveName).value_or(Record::object());
    // A missing save arrives here as an empty record and is normal, so only a save with other
    // content but no capacity is logged. Either way the planets start anew.
    if (!engine::field(saved, "capacity").is_object() && !saved.empty()) {
        engine::logLine(*saveName + " holds no planets; the planets start anew");
    }
    const Record& capacity = engine::field(saved, "capacity");

    std::map<std::string, GameObjectPtr> planets;
    // Iterates the cached record itself rather than a copy, because partOf below points at its
    // entries.
    for (auto& [planetId, entry] : file->items()) {
        if (!entry.is_object()) {
            engine::logLine("planet system " + planetSystemId + ": the planet " + planetId + " is not a record");
            continue;
        }
        // Unlike in the list builders, a planet without saved params gets an empty record rather
        // than none.
        Record currentParams = Record::object();
        if (const Record& params = engine::field(engine::field(capacity, planetId), "params"); params.is_object()) {
            currentParams = params;
        }
        auto baseData = std::make_shared<BaseData>();
        baseData->id = planetId;
        baseData->params = partOf(file, entry);
        baseData->currentParams = currentParams;
        baseData->family = "planet";
        baseData->uniqIds = uniqIds_;
        baseData->ports = ports_;
        if (GameObjectPtr planet = build(*classes, baseData, std::move(currentParams), false)) {
            planets.emplace(planetId, std::move(planet));
        }
    }
    return planets;
}

std::optional<Record> ManagerObjects::loadSave(const std::string& name)
{
    // A file that does not decode is reported by loadObject.
    std::optional<Record> saved = loadObject(LoadObjectParams{name, std::nullopt, false});
    if (saved && !saved->is_object()) {
        engine::logLine(name + " is not a record; it is left aside");
        saved.reset();
    }
    return saved;
}

// Serves both as the whole result when no save can be used and as the list of resources that must
// exist after loading.
Record ManagerObjects::defaultMainResources()
{
    return Record{{"metals", 250}, {"energy", 250}, {"food", 250}, {"science", 50}, {"bombs", 1}};
}

// Cleans the save in two passes. Given {"metals": "120", "energy": null, "extra": true}, metals
// becomes the number 120, extra is dropped and logged, and energy, being a known resource, is
// refilled with 250 in the second pass along with the absent food, science and bombs. Numbers
// under unknown names are kept.
Record ManagerObjects::gameMainResources()
{
    const Record defaults = defaultMainResources();
    std::optional<Record> saved = loadObject(LoadObjectParams{"MainResources", std::nullopt, false});
    if (!saved) {
        return defaults;
    }
    if (!saved->is_object()) {
        engine::logLine("MainResources is not a record; every resource takes its start value");
        return defaults;
    }
    Record resources = Record::object();
    std::string dropped;
    for (auto& [name, value] : saved->items()) {
        if (value.is_number()) {
            resources[name] = value;
        } else if (const auto number =
                       value.is_string() ? engine::textToNumber(value.get<std::string>()) : std::nullopt) {
            // Values saved as text are stored as numbers, so callers do not meet a mix of both.
            resources[name] = numberRecord(*number);
        } else if (!defaults.contains(name)) {
            dropped += (dropped.empty() ? "" : ", ") + name;
        }
    }
    if (!dropped.empty()) {
        engine::logLine("MainResources: ignored values that are no numbers: " + dropped);
    }
    // A resource the save cannot give would be lost for good, and its prices free: it starts again.
    std::string restored;
    for (const auto& [name, value] : defaults.items()) {
        if (!resources.contains(name)) {
            resources[name] = value;
            restored += (restored.empty() ? "" : ", ") + name;
        }
    }
    if (!restored.empty()) {
        engine::logLine("MainResources: no number for " + restored + "; the start value is used");
    }
    return resources;
}

namespace {

// The record of a dialogue, quest book or book file built by `build`; one console line naming the file when it
// is missing, damaged or no such record.
template <class Build>
BaseDialogPtr dialogFile(const std::optional<std::string>& name, const std::string& id,
                         const std::optional<Record>& record, Build build)
{
    // Tested before the record, which is empty in this case too; otherwise a refused id would be
    // reported as a damaged file.
    if (!name) {
        engine::logLine("dialogue id \"" + id + "\" is no plain id");
        return nullptr;
    }
    if (!record) {
        engine::logLine(*name + ": missing or damaged");
        return nullptr;
    }
    return build(*record, *name);
}

} // namespace

BaseDialogPtr ManagerObjects::getDialogById(const std::string& id)
{
    const auto name = idFileName("initData/Dialogs/Dialog_", id, ".json");
    const auto record = name ? loadResourceFile(*name, false) : std::nullopt;
    return dialogFile(name, id, record,
                      [](const Record& r, const std::string& s) { return BaseDialog::newWithData(r, s); });
}

BaseDialogPtr ManagerObjects::getQuestsById(const std::string& id)
{
    const auto name = idFileName("initData/quests/quests_", id, ".json");
    const auto record = name ? loadResourceFile(*name, id == "e") : std::nullopt;
    return dialogFile(name, id, record,
                      [](const Record& r, const std::string& s) { return BaseDialog::newQuestWithData(r, s); });
}

// Works like getDialogById except for "Manual", where one language is cut out before the dialogue
// is built. `language` is written only when a manual book was found, so for other ids it keeps the
// caller's value.
BaseDialogPtr ManagerObjects::getBookById(const std::string& id, std::string* language)
{
    const auto name = idFileName("initData/Books/", id, ".json");
    std::optional<Record> book = name ? loadResourceFile(*name, false) : std::nullopt;
    if (book && id == "Manual") {
        // The manual holds one book per language; English stands in for one it lacks.
        if (const Record* own = engine::findField(*book, localesLanguage)) {
            // Copied out first, because `own` points inside the record that the assignment
            // replaces.
            book = Record(*own);
            if (language) {
                *language = localesLanguage;
            }
        } else if (const Record* english = engine::findField(*book, "en")) {
            book = Record(*english);
            if (language) {
                *language = "en";
            }
        } else {
            // With neither language present the record is cleared, so dialogFile logs the file as
            // missing or damaged and returns nullptr.
            book.reset();
        }
    }
    return dialogFile(name, id, book,
                      [](const Record& r, const std::string& s) { return BaseDialog::newWithData(r, s); });
}

std::optional<Record> ManagerObjects::getShopData()
{
    return loadResourceFile("initData/Shop_v3.json", false);
}

void ManagerObjects::backgroundLoadSpineAnimations()
{
    const Record params{
        {"fileName", "GameResources/units/ships/1/"}, {"jsonFile", "rocket1.json"}, {"atlasFile", "rocket1.atlas"}};
    loadSkeletonObject(params, nullptr);
}
