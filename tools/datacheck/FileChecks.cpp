// The checks of each kind of shipped data file. A new kind of data adds its row to the table at the end.
#include "datacheck/DataCheck.hpp"

#include "BusinessLayer/BaseObjects/BaseGalaxy.hpp"
#include "BusinessLayer/BaseObjects/BaseWeapon.hpp"
#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/GameObjects/GameContainer.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "BusinessLayer/Resource.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/BattleTables.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameModel/ManagerVideo.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Helpers.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace tools {

namespace {

namespace fs = std::filesystem;

// Texts of a language table by their place in it ("planets.3.name"), nested tables flattened.
void flattenTexts(const Record& value, const std::string& prefix, std::map<std::string, Record>& out)
{
    // Object keys are joined with a dot and list places with brackets: {"planets": [{"name":
    // "x"}]} gives "planets[0].name", while an object with the key "3" gives "planets.3.name". The
    // first call passes an empty prefix, which is why no key starts with a dot. An empty object or
    // list leaves no key at all.
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            flattenTexts(child, prefix.empty() ? key : prefix + "." + key, out);
        }
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) {
            flattenTexts(value[i], prefix + "[" + std::to_string(i) + "]", out);
        }
    } else {
        // The leaf is stored as a record, not as text, so that checkLanguages can still tell a
        // number or a boolean from a null.
        out[prefix] = value;
    }
}

// Every language holds the same texts with the same "%@" placeholders; returns the flattened tables.
std::map<std::string, std::map<std::string, Record>> checkLanguages(const Record& record, const std::string& file,
                                                                    DataCheckContext& ctx)
{
    // Works in two passes: first each language is flattened into its own table, then the union of
    // the keys is compared across these tables. Both callers use the same checks, but only the
    // interface texts need the returned tables.
    std::map<std::string, std::map<std::string, Record>> tables;
    for (const std::string& language : kLanguages) {
        const Record* table = engine::findField(record, language);
        if (table == nullptr || !table->is_object()) {
            ctx.problem(file, "has no texts for " + language);
            // The language gets no table, so the second pass does not visit it: one problem for
            // the absent language instead of one for each key. A language with an empty table does
            // take part and is reported for each key the others have.
            continue;
        }
        flattenTexts(*table, "", tables[language]);
    }
    // The keys come from all the languages together, so a key present in just one is reported for
    // each of the others; no language serves as the model.
    std::set<std::string> keys;
    for (const auto& [language, table] : tables) {
        for (const auto& [key, text] : table) {
            keys.insert(key);
        }
    }
    for (const std::string& key : keys) {
        // The count of the first table that holds the key as a string becomes the measure for the
        // rest. If that one has 2 placeholders and two others have 1, both others are reported, so
        // the language named in a problem is not necessarily the one to change.
        std::optional<size_t> expected;
        for (const auto& [language, table] : tables) {
            const auto it = table.find(key);
            if (it == table.end()) {
                ctx.problem(file, "text key \"" + key + "\" is missing in " + language);
                continue;
            }
            if (!it->second.is_string()) {
                // Numbers and booleans may stand in a language table and have no placeholders to
                // compare. What is left to report at this point is a leaf such as null.
                if (!it->second.is_number() && !it->second.is_boolean()) {
                    ctx.problem(file, "text \"" + key + "\" in " + language + " is not a text");
                }
                continue;
            }
            const size_t count = placeholderCount(it->second.get<std::string>());
            if (!expected) {
                expected = count;
            } else if (*expected != count) {
                ctx.problem(file, "text \"" + key + "\" has a different number of \"%@\" in " + language);
            }
        }
    }
    return tables;
}

void checkInterfaceTexts(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    const auto tables = checkLanguages(record, file, ctx);
    // Runs over kLanguages and not over the tables, so each language is handed to the context, one
    // that the file lacks with an empty map.
    for (const std::string& language : kLanguages) {
        std::map<std::string, std::string> texts;
        const auto it = tables.find(language);
        if (it != tables.end()) {
            for (const auto& [key, text] : it->second) {
                texts[key] = engine::asString(text);
            }
        }
        ctx.setInterfaceTexts(language, std::move(texts));
    }
}

void checkContentTexts(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    if (file == "initData/Locales/Interface.json") {
        return;
    }
    checkLanguages(record, file, ctx);
}

// A catalogue maps object ids to entries; a typed entry maps type ids to type entries.
// A feature is read as a number: a text that is neither a number nor a pattern of numbers reads as nothing.
void requireNumericFeatures(const Record& entry, const std::string& where, const std::string& file,
                            DataCheckContext& ctx)
{
    // Only text values are examined: a feature written as a number needs no parsing. An entry
    // without a "features" record passes, since objects may keep their features in their types
    // instead; checkCatalogue calls this for both levels.
    const Record* features = engine::findField(entry, "features");
    if (features == nullptr || !features->is_object()) {
        return;
    }
    for (const auto& [name, value] : features->items()) {
        if (!value.is_string()) {
            continue;
        }
        const std::optional<ParsedValue> parsed = Resource::parseValue(value);
        if (!parsed || !parsed->number) {
            ctx.problem(file, where + ": the feature \"" + name + "\" is no number (" + value.dump() + ")");
        }
    }
}

// The shape shared by the catalogues: "objects" is a map of records, "types" where present is a
// map, "updates" where present is a map or a list. The container, weapon and implant checks call
// it first; for units, buildings and the galaxy it has a row of its own in fileChecks().
void checkCatalogue(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    const Record* objects = engine::findField(record, "objects");
    if (objects == nullptr || !objects->is_object()) {
        ctx.problem(file, "has no \"objects\" map");
        return;
    }
    for (const auto& [id, entry] : objects->items()) {
        if (!entry.is_object()) {
            ctx.problem(file, "object \"" + id + "\" is not a record");
            // A value that is no record has no features or types to look into, so the loop goes on
            // with the next object and the rest of the file is still checked.
            continue;
        }
        requireNumericFeatures(entry, "object \"" + id + "\"", file, ctx);
        const Record* types = engine::findField(entry, "types");
        // "types" is optional here, because untyped catalogues such as the units pass through the
        // same check. buildTypedCatalogue is the place that insists on at least one type.
        if (types != nullptr && !types->is_object()) {
            ctx.problem(file, "the \"types\" of object \"" + id + "\" are not a map");
        } else if (types != nullptr) {
            for (const auto& [typeId, type] : types->items()) {
                requireNumericFeatures(type, "object \"" + id + "\" type \"" + typeId + "\"", file, ctx);
            }
        }
    }
    const Record* updates = engine::findField(record, "updates");
    if (updates != nullptr && !updates->is_object() && !updates->is_array()) {
        ctx.problem(file, "\"updates\" is neither a map nor a list");
    }
}

// Implant items (reagents) are built as components: their names are "component." + title and their avatars lie
// under the components' folder by id and type id.
void checkImplantCatalogue(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    // The shape is checked first, which also reports an absent "objects" map; that is why the same
    // test below returns without a word.
    checkCatalogue(record, file, ctx);
    const Record* objects = engine::findField(record, "objects");
    if (objects == nullptr || !objects->is_object()) {
        return;
    }
    for (const auto& [id, entry] : objects->items()) {
        const std::string title = engine::getString(entry, "title");
        if (title.empty()) {
            ctx.problem(file, "object \"" + id + "\" has no title");
        } else {
            // The title is a part of a text key, not a text to show, so an entry with an empty
            // title has no key to ask for and is reported instead.
            ctx.requireTextKey("component." + title, file);
        }
        const Record* types = engine::findField(entry, "types");
        if (types == nullptr || !types->is_object()) {
            continue;
        }
        for (const auto& [typeId, type] : types->items()) {
            ctx.requireAsset("GameResources/units/components/" + id + "/" + typeId + "/avatar@2x.png", file);
        }
    }
}

// Builds every object and type of a typed catalogue through the game's factory, from the resource folder being
// checked; each record the factory leaves out is a problem. Gives the live objects by "id/typeId".
std::map<std::string, GameObjectPtr> buildTypedCatalogue(const Record& record, const std::string& family,
                                                         const std::string& file, DataCheckContext& ctx)
{
    // Holds what could be built and nothing else. A key that is absent from the result has already
    // been reported, apart from the case of a file without an "objects" map, where the result is
    // just empty.
    std::map<std::string, GameObjectPtr> built;
    const Record* objects = engine::findField(record, "objects");
    if (objects == nullptr || !objects->is_object()) {
        return built;
    }
    // The factory reads the catalogue from the resource folder the game would use.
    const char* previous = std::getenv("VORLUNE_RES_DIR");
    // The value is copied into a string before setenv runs: the pointer from getenv may no longer
    // be valid once the environment changes.
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("VORLUNE_RES_DIR", ctx.options().resDir.c_str(), 1);
    {
        // The factory lives in a block of its own, so it is gone before the variable is set back,
        // and it is created after the variable points at the checked folder.
        ManagerObjects factory;
        for (const auto& [id, entry] : objects->items()) {
            const Record* types = engine::findField(entry, "types");
            if (types == nullptr || !types->is_object() || types->empty()) {
                ctx.problem(file, "object \"" + id + "\" has no types");
                continue;
            }
            for (const auto& [typeId, type] : types->items()) {
                GameUnitsParams params;
                // One call for each type, although the factory takes a list: with a batch the
                // result would only be shorter, and the problem could not say which object and
                // type was left out.
                params.objectsData = Record::array({Record{{"id", id}, {"typeId", typeId}}});
                params.className = family;
                auto objectsBuilt = factory.gameUnits(params);
                if (objectsBuilt.size() != 1 || !objectsBuilt.front()) {
                    ctx.problem(file, "object \"" + id + "\" type \"" + typeId + "\" cannot be built");
                    continue;
                }
                // The key has the form "9/1", object before type. requireObjects and the container
                // checks look entries up by exactly this form.
                built[id + "/" + typeId] = objectsBuilt.front();
            }
        }
    }
    // An unset variable and a set one are restored differently. Writing an empty string in place
    // of an unset one would leave the process with a variable it did not have before.
    if (saved) {
        setenv("VORLUNE_RES_DIR", saved->c_str(), 1);
    } else {
        unsetenv("VORLUNE_RES_DIR");
    }
    return built;
}

void requireObjects(const std::map<std::string, GameObjectPtr>& built, const std::vector<std::string>& keys,
                    const std::string& what, const std::string& file, DataCheckContext& ctx)
{
    // `built` holds only what the factory made, so an entry that is in the file but cannot be
    // built appears in two problems: once as impossible to build and once as missing from the
    // required ones.
    for (const std::string& key : keys) {
        if (built.count(key) == 0) {
            ctx.problem(file, what + " \"" + key + "\" is missing");
        }
    }
}

// Each key of a sound record names a battle sound whose files artgen makes for both platforms.
void requireBattleSounds(const Record& sounds, std::initializer_list<const char*> keys, const std::string& where,
                         const std::string& file, DataCheckContext& ctx)
{
    for (const char* key : keys) {
        const Record* name = engine::findField(sounds, key);
        // A sound is optional: only a key that is present has to hold a usable name. Callers
        // therefore pass the full set of keys a weapon or unit may have.
        if (!name) {
            continue;
        }
        if (!name->is_string() || name->get<std::string>().empty()) {
            ctx.problem(file, where + " has a " + key + " sound that is no name");
            continue;
        }
        // The sound "s_022" is kept in the file "022".
        std::string stem = name->get<std::string>();
        if (stem == "s_022") {
            stem = "022";
        }
        // Both files are asked for each time, so a sound made for just one platform is still a
        // problem. The name "s_022" ends up as "022.mp3" and "022.ogg".
        ctx.requireAsset("GameResources/sounds_ios/battle/" + stem + ".mp3", file);
        ctx.requireAsset("GameResources/sounds_android/battle/" + stem + ".ogg", file);
    }
}

// The statuses a weapon delivers by a blast at the carrier's own cell: specials only, never standard weapons.
bool firedAtOwnCell(const GameWeapon& weapon)
{
    static const std::set<std::string> options = {"selfflame", "selfsting", "selftesla",
                                                  "cloud",     "radiation", "selfbomb"};
    // A weapon without a special option is neither in this list nor in the next one; the test of
    // the optional comes first, so that it is not read when empty.
    const auto special = weapon.weaponOptions().specialOption;
    return special && options.count(*special);
}

// A hit of these changes no hit points: the status is all it delivers.
bool deliversStatusInsteadOfDamage(const GameWeapon& weapon)
{
    // Not the same list as the one above. Four effects are in both; "radiation" and "selfbomb" act
    // at the own cell but are not listed here, while "telepat" and "control" are listed here and
    // not there. A new effect has to be weighed for each list by itself.
    static const std::set<std::string> options = {"selftesla", "cloud", "selfsting", "selfflame", "telepat", "control"};
    const auto special = weapon.weaponOptions().specialOption;
    return special && options.count(*special);
}

// Runs the shape check, builds the catalogue through the factory and then examines the live
// weapons. An entry that could not be built is absent from the loop, so none of the finer checks
// complain about it again.
void checkWeaponCatalogue(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    checkCatalogue(record, file, ctx);
    const auto built = buildTypedCatalogue(record, "weapons", file, ctx);
    const std::vector<std::string> effects = BaseWeapon::specialBaseWeaponOptions.names();
    for (const auto& [key, object] : built) {
        auto weapon = std::dynamic_pointer_cast<GameWeapon>(object);
        if (!weapon) {
            ctx.problem(file, "weapon \"" + key + "\" is not built as a weapon");
            continue;
        }
        const std::string where = "weapon \"" + key + "\"";
        // The title is looked up in the raw record of the object, by the weapon's own id and
        // without the type: all types of an object share it. Only with a title there is the
        // weapon's name asked for as a text key.
        if (!engine::hasField(engine::getRecord(record["objects"], weapon->id()), "title")) {
            ctx.problem(file, where + " has no title");
        } else {
            ctx.requireTextKey(weapon->name(), file);
        }
        const Record view = weapon->viewParams();
        const std::string image = engine::getString(view, "image");
        if (image.empty()) {
            ctx.problem(file, where + " has no image");
        } else {
            ctx.requireAsset("GameResources/interface/buttons/weapon-" + image + "@2x.png", file);
        }
        // The title among the view parameters is optional and is checked in addition to the
        // weapon's name, not in its place.
        if (engine::hasField(view, "title")) {
            ctx.requireTextKey(engine::getString(view, "title"), file);
        }
        const Resource* damage = weapon->getCurrentObjectForOption(ResourceTypes::type("features", "damage"));
        const Record raw = damage ? damage->_data->value("value", Record()) : Record();
        // The raw value is split because the written form matters here: "10~20" has the pattern
        // "~" and two numbers and passes. A plain 15 is no string, leaves the split result without
        // numbers and is reported, as is a weapon that has no damage option.
        const SplitResult range = raw.is_string() ? splitValue(raw.get<std::string>()) : SplitResult{};
        if (range.pattern != "~" || range.numbers.size() != 2) {
            ctx.problem(file, where + " has no damage range a~b");
        }
        if (weapon->attackArea() < 1) {
            ctx.problem(file, where + " has no attack matrix");
        }
        if (!weapon->accuracyAtDistance(1)) {
            ctx.problem(file, where + " has no accuracy list");
        }
        if (const auto special = weapon->weaponOptions().specialOption) {
            // The option is compared with the names the weapon class itself knows, so an effect
            // added there is accepted here without a change to this check.
            if (std::find(effects.begin(), effects.end(), *special) == effects.end()) {
                ctx.problem(file, where + " delivers the unknown effect \"" + *special + "\"");
            }
            // The condition goes one way: a weapon fired at its own cell must have prepareSelf,
            // but a weapon that has prepareSelf without such an effect is not reported.
            if (firedAtOwnCell(*weapon) && !engine::getBool(weapon->info(), "prepareSelf")) {
                ctx.problem(file, where + " delivers \"" + *special + "\" at its own cell but has no prepareSelf");
            }
        }
        // The damage split for the life-first form is one number; in two a hit would change nothing.
        if (weapon->damageLifeFirst() && !weapon->damageDistributionIndepended()) {
            ctx.problem(file, where + " hurts life first but splits its damage in two (damageDistributionIndepended)");
        }
        requireBattleSounds(weapon->soundParams(), {"attackHit", "attackMissed"}, where, file, ctx);
    }
}

void checkComponentCatalogue(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    // The implant check includes the shape check of the catalogue, so neither is called again
    // here. After it the components are built and their options counted.
    checkImplantCatalogue(record, file, ctx);
    const auto built = buildTypedCatalogue(record, "components", file, ctx);
    for (const auto& [key, object] : built) {
        if (!std::dynamic_pointer_cast<GameComponent>(object)) {
            ctx.problem(file, "component \"" + key + "\" is not built as a component");
            continue;
        }
        // Stays 0 when the object has no "features" group, and 0 is reported like 2. With one
        // feature and a medal the count is 1 and the component passes; with two features and a
        // medal it is 2.
        size_t features = 0;
        if (auto group = object->currentOptions().find("features"); group != object->currentOptions().end()) {
            features = std::count_if(group->second.begin(), group->second.end(),
                                     [](const auto& option) { return option.first != "medal"; });
        }
        if (features != 1) {
            ctx.problem(file, "component \"" + key + "\" carries " + std::to_string(features) +
                                  " features besides its medal, not one");
        }
    }
    // Every component the rewards can draw.
    requireObjects(built, {"9/1", "9/2", "10/1", "10/2", "11/1", "11/2", "15/2"}, "component", file, ctx);
    // Crafting makes the next type from four, up to type 4.
    for (const char* id : {"1", "2", "3", "4", "5", "6"}) {
        for (const char* typeId : {"1", "2", "3", "4"}) {
            requireObjects(built, {std::string(id) + "/" + typeId}, "component", file, ctx);
        }
    }
}

// Three views of the same catalogue: each built container is examined by itself, then the ones the
// rewards name have to exist, then the ones the battle tiles lead to.
void checkContainerCatalogue(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    checkCatalogue(record, file, ctx);
    const auto built = buildTypedCatalogue(record, "containers", file, ctx);
    for (const auto& [key, object] : built) {
        auto container = std::dynamic_pointer_cast<GameContainer>(object);
        if (!container) {
            ctx.problem(file, "container \"" + key + "\" is not built as a container");
            continue;
        }
        ctx.requireAsset(container->avatarPath(), file);
        const Resource* fullness = container->getCurrentObjectForOption(ResourceTypes::type("features", "fullness"));
        // Written as a negated "greater than" so that a fullness that is not a number at all fails
        // too, and not just 0 or a negative one.
        if (!fullness || !(engine::asNumber(fullness->getValue()) > 0)) {
            ctx.problem(file, "container \"" + key + "\" is empty (the stock refuses a fullness of 0)");
        }
        // Opening a container draws one of the three.
        std::vector<const char*> holds = {"energy", "food", "metals"};
        // The robbers' container also crashes the ship.
        if (key == "1/1") {
            holds.push_back("crash");
        }
        // Each resource in the list must be an option of the container, whatever its amount. For
        // "1/1" the list has four names, for the others three.
        for (const char* resource : holds) {
            if (!container->getCurrentObjectForOption(ResourceTypes::type("features", resource))) {
                ctx.problem(file, "container \"" + key + "\" holds no " + resource);
            }
        }
    }
    // The dialogue rewards draw container ids 1 to 3, always of type 1.
    requireObjects(built, {"1/1", "2/1", "3/1"}, "container", file, ctx);
    // A container cell broken in battle yields its tile type's container, of type 1.
    for (const auto& [name, type] : battle::tileTypes()) {
        // A tile type without a container id yields nothing and is passed over. An id of 2 is
        // looked up as "2/1", the key form of buildTypedCatalogue.
        if (type.containerId && !built.count(std::to_string(*type.containerId) + "/1")) {
            ctx.problem(file, "the battle tile \"" + name + "\" yields the container " +
                                  std::to_string(*type.containerId) + ", which the catalogue lacks");
        }
    }
}

// Goes from the steps to the callbacks and then to the fixed names. The loop over the steps
// collects the tap keys of their circles and rects, and the checks further down need that set
// complete, so the order matters.
void checkTutorialScript(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    if (!ManagerTutorial::isUsableScript(record)) {
        ctx.problem(file, "has no first step \"" + std::string(ManagerTutorial::kFirstStep) + "\"");
    }
    const Record* callbacks = engine::findField(record, "callbacks");
    if (callbacks == nullptr || !callbacks->is_object()) {
        ctx.problem(file, "has no \"callbacks\" map");
        // Ends the check here because the steps below are compared with the callbacks; without the
        // map each tap key would be reported for the same reason.
        return;
    }
    std::set<std::string> tapKeys;
    for (const auto& [id, entry] : record.items()) {
        // "callbacks" lies in the same record as the steps but is no step, so it must not be read
        // as one.
        if (id == "callbacks") {
            continue;
        }
        std::vector<std::string> problems;
        const auto step = TutorialStep::fromRecord(id, entry, problems);
        // The notes of the parser are reported whether or not it gave a step; a step that came out
        // with notes still has its titles and tap keys taken in below.
        for (const std::string& problem : problems) {
            ctx.problem(file, "step \"" + id + "\": " + problem);
        }
        if (!step) {
            continue;
        }
        for (const TutorialTitle& title : step->titles) {
            ctx.requireTextKey(title.text, file);
        }
        for (const TutorialCircle& circle : step->circles) {
            tapKeys.insert(circle.callbackKey);
        }
        for (const TutorialRect& rect : step->rects) {
            tapKeys.insert(rect.callbackKey);
        }
    }
    for (const auto& [key, entry] : callbacks->items()) {
        const Record* to = engine::findField(entry, "to");
        // A callback without "to" is accepted at this point, as not each key has to lead on. The
        // keys that must lead somewhere are named at the end of this function.
        if (to != nullptr) {
            const std::string target = engine::asString(*to);
            // "callbacks" would be found in the record by the lookup, although it is no step, and
            // is therefore refused by name.
            if (target == "callbacks" || !engine::findField(record, target)) {
                ctx.problem(file, "callback \"" + key + "\" leads to the missing step \"" + target + "\"");
            }
        }
    }
    // The steps and tap keys the screens name themselves.
    for (const char* id : {"c_1", "c_3", "c_5", "c_11", "c_12", "c_13", "c_14", "c_16", "c_19", "c_21"}) {
        if (!engine::findField(record, id)) {
            ctx.problem(file, "has no step \"" + std::string(id) + "\"");
        }
    }
    for (const char* key :
         {"circle_1", "rect_1",    "circle_3",  "rect_4",    "rect_5",    "rect_6",   "rect_7",  "rect_8",
          "rect_9",   "circle_10", "circle_11", "rect_12",   "rect_13",   "rect_14",  "rect_15", "circle_16",
          "rect_17",  "rect_18",   "rect_19",   "circle_21", "circle_22", "circle_23"}) {
        // A key needs both halves: a circle or rect in some step that carries it, and an entry in
        // the callbacks. The one problem covers either half being absent.
        if (tapKeys.count(key) == 0 || !engine::findField(*callbacks, key)) {
            ctx.problem(file, "tap key \"" + std::string(key) + "\" has no hole or no callback");
        }
    }
    // The house's steps lead one to the next, into the planet's battle step.
    const std::pair<const char*, const char*> houseChain[] = {{"rect_5", "c_6"},  {"rect_6", "c_7"},
                                                              {"rect_7", "c_8"},  {"rect_8", "c_9"},
                                                              {"rect_9", "c_10"}, {"circle_10", "c_11"}};
    // Here the exact target counts, not just that a step exists: "rect_5" has to lead to "c_6",
    // and so on until "circle_10" leads to "c_11". Reordering the steps in the script therefore
    // means changing this table as well.
    for (const auto& [key, step] : houseChain) {
        if (engine::getString(engine::field(*callbacks, key), "to") != step) {
            ctx.problem(file, "tap key \"" + std::string(key) + "\" does not lead to \"" + step + "\"");
        }
    }
    // The implants' step moves on when its hand has shown the way.
    if (!engine::hasField(engine::field(record, "c_8"), "hand")) {
        ctx.problem(file, "step \"c_8\" has no hand");
    }
    // The planet's chains show the step these keys lead to; without one the chain stops (or shows its step again).
    for (const char* key : {"circle_3", "circle_16", "rect_17", "rect_19", "circle_21", "circle_22", "circle_23"}) {
        const Record* to = engine::findField(engine::field(*callbacks, key), "to");
        if (to == nullptr || !engine::findField(record, engine::asString(*to))) {
            ctx.problem(file, "tap key \"" + std::string(key) + "\" leads to no step");
        }
    }
}

// The game model's objects manager reading the resource folder being checked, while it lives: ships and units
// build their weapons, modules and missions through it.
class ScopedGameFactory {
public:
    // Changes two things shared by the whole process, the environment variable and the manager in
    // GameModel, and remembers both first. Objects of this class have to end in the reverse order
    // of their creation, which local variables do by themselves; otherwise one would put back a
    // state that another had set.
    explicit ScopedGameFactory(const DataCheckContext& ctx)
    {
        if (const char* previous = std::getenv("VORLUNE_RES_DIR")) {
            previousDir_ = previous;
        }
        // The variable is set before the new manager is created, so that the manager finds the
        // folder being checked from its first moment on.
        setenv("VORLUNE_RES_DIR", ctx.options().resDir.c_str(), 1);
        // Holding the shared pointer keeps the former manager alive while the model refers to the
        // new one.
        previousObjects_ = GameModel::instance().objects;
        GameModel::instance().objects = std::make_shared<ManagerObjects>(GameModel::instance().objectPorts());
    }
    // Runs on each way out of the scope, early returns and exceptions included, which is why the
    // checks below can return anywhere after creating the factory.
    ~ScopedGameFactory()
    {
        GameModel::instance().objects = previousObjects_;
        if (previousDir_) {
            setenv("VORLUNE_RES_DIR", previousDir_->c_str(), 1);
        } else {
            unsetenv("VORLUNE_RES_DIR");
        }
    }
    // A copy would carry the same saved state and put it back a second time, possibly in the
    // middle of another scope.
    ScopedGameFactory(const ScopedGameFactory&) = delete;
    ScopedGameFactory& operator=(const ScopedGameFactory&) = delete;

    // Goes through the model instead of a member, so a caller works with the same manager that the
    // ships and units use to build their parts.
    ManagerObjects& objects() { return *GameModel::instance().objects; }

    // One object of a family by id (and type id), or nullptr.
    GameObjectPtr build(const std::string& family, const std::string& id, const std::string& typeId = {})
    {
        // An empty type id leaves the field out of the request altogether, so untyped objects such
        // as ships are asked for by id alone.
        Record entry{{"id", id}};
        if (!typeId.empty()) {
            entry["typeId"] = typeId;
        }
        auto built = objects().gameUnits(GameUnitsParams{Record::array({entry}), family});
        // Exactly one object is expected for one entry. Any other number gives nullptr, and
        // callers cast and test the pointer instead of looking at a list.
        return built.size() == 1 ? built.front() : nullptr;
    }

private:
    // Empty when the variable was not set at all, which the destructor needs to know to choose
    // between setting and unsetting.
    std::optional<std::string> previousDir_;
    std::shared_ptr<ManagerObjects> previousObjects_;
};

// The shop, the house and the ship improvement add an entry's price to the resources: costs are negative.
void requireCostsNegative(const Record& entry, const std::string& where, const std::string& file, DataCheckContext& ctx)
{
    // Kept in a named local because items() only refers to the record it is called on; a temporary
    // could be gone before the loop reads it. The same holds for the other records that are looped
    // over this way in these checks.
    const Record price = engine::getRecord(entry, "price");
    for (const auto& [resource, amount] : price.items()) {
        // Only a readable number above 0 is reported: -50 and 0 pass, 50 does not. An amount that
        // is no number is left alone here, unlike in requireCosts, which the buildings use.
        if (const auto number = engine::readNumber(amount); number && *number > 0) {
            ctx.problem(file, where + " has a positive price in " + resource + " (costs are negative)");
        }
    }
}

// An absent list and one that is no array both count as 0. The callers compare this length with
// the number of weapons the built object has, so an entry without weapons and an object without
// weapons agree.
size_t listLength(const Record& entry, const char* key)
{
    const Record* list = engine::findField(entry, key);
    return list && list->is_array() ? list->size() : 0;
}

// Called from checkUnitCatalogue for the one ship file among the units. It compares the raw entry
// with the ship built from it, since a part the factory drops shows only in the difference.
void checkShipCatalogue(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    const Record objects = engine::getRecord(record, "objects");
    if (!objects.contains("1")) {
        ctx.problem(file, "has no first ship model \"1\"");
    }
    // Has to live as long as the loop: the ships build their weapons and modules through the
    // manager it installs.
    ScopedGameFactory factory(ctx);
    for (const auto& [id, entry] : objects.items()) {
        const std::string where = "ship \"" + id + "\"";
        auto ship = std::dynamic_pointer_cast<GameShip>(factory.build("ships", id));
        if (!ship) {
            ctx.problem(file, where + " cannot be built");
            continue;
        }
        // A ship without a next level is the end of its line and is not reported. Where there is
        // one, it has to be a key of this same file.
        if (const auto next = ship->nextLevel(); next && !objects.contains(*next)) {
            ctx.problem(file, where + " leads to the missing next model \"" + *next + "\"");
        }
        const Record capacity = engine::getRecord(entry, "capacity");
        if (!capacity.contains("stock") || !capacity.contains("buildings")) {
            ctx.problem(file, where + " lacks a stock or a buildings block");
        }
        GameModuleStock* stock = ship->stock();
        for (const char* option : {"armor", "energy", "food", "metals", "bombs"}) {
            // Without a stock module the pointer is tested first and each of the five options is
            // reported, so no separate problem is needed for the absent module.
            if (!stock || !stock->getCurrentObjectForOption(ResourceTypes::type("features", option))) {
                ctx.problem(file, where + " has no stock option " + option);
            }
        }
        const size_t weapons = listLength(entry, "weaponsStandart");
        // With 4 guns listed and 3 built the numbers differ, which is how a weapon absent from the
        // weapons catalogue shows. The first half catches the empty list, where 0 would equal 0.
        if (weapons == 0 || ship->countOfWeaponStandart() != weapons) {
            ctx.problem(file, where + " has no gun, or a weapon of it is not in the weapons catalogue");
        }
        // The battle takes the support weapons by slot: the gun, then repair, heal and control.
        const std::vector<std::pair<const char*, const char*>> support = {
            {"5", "repair"}, {"6", "hill"}, {"27", "control"}};
        // The list starts at index 0 and the slots at 2: weapon "5" is expected in slot 2, "6" in
        // slot 3 and "27" in slot 4. Slot 1 belongs to the gun. The null test comes first, as a
        // ship may have fewer slots filled.
        for (size_t slot = 0; slot < support.size(); ++slot) {
            GameWeapon* weapon = ship->weaponStandart(slot + 2);
            if (!weapon || weapon->id() != support[slot].first ||
                engine::getString(weapon->viewParams(), "image") != support[slot].second) {
                ctx.problem(file, where + " has no weapon " + support[slot].first + " (image \"" +
                                      support[slot].second + "\") in slot " + std::to_string(slot + 2));
            }
        }
        requireCostsNegative(entry, where, file, ctx);
        // Two descriptions for each model: for ship "1" the keys are "ship_1_dscrp" and
        // "ship_1_shop_dscrp".
        ctx.requireTextKey("ship_" + id + "_dscrp", file);
        ctx.requireTextKey("ship_" + id + "_shop_dscrp", file);
        ctx.requireAsset(ship->avatarPath(), file);
    }
    // This key has no id in it, so it is asked for once, after the loop.
    ctx.requireTextKey("b_f_ship_name", file);
}

// The text keys of a race: "<prefix>_<id><suffix>" for each suffix given, and "<shop>_<id>_dscrp".
struct UnitTexts {
    // Not always the name of the family: "soldiers" has "soldier", and both "spacesuits" and
    // "embrions" have "spacesuite".
    const char* prefix;
    // This and the two suffixes below may be null, which means that the family has no such text
    // and that none is asked for.
    const char* name;
    const char* description;
    const char* fullName;
    // A key stem of its own, not a suffix: with "buy_soldier_id" the unit "2" needs
    // "buy_soldier_id_2_dscrp". Null for the families that have no such text.
    const char* shop;
};

const UnitTexts* unitTextsOf(const std::string& family)
{
    // Static, so the pointer handed out stays valid after the call. Each family that
    // checkUnitCatalogue knows has a row here; a family added there without one would have its
    // texts left unchecked, because the caller takes nullptr as nothing to ask.
    static const std::map<std::string, UnitTexts> table = {
        {"anubis", {"anubis", "_name", nullptr, nullptr, nullptr}},
        {"bears", {"bears", "_name", "_dscrp", nullptr, nullptr}},
        {"beast", {"beast", "_name", nullptr, nullptr, nullptr}},
        {"flora", {"flora", "_name", nullptr, nullptr, nullptr}},
        {"gray", {"gray", "_name", "_dscrp", nullptr, nullptr}},
        {"hodun", {"hodun", "_name", nullptr, nullptr, nullptr}},
        {"iglun", {"iglun", "_name", nullptr, nullptr, nullptr}},
        {"pandalorec", {"pandalorec", "_name", nullptr, "_name_full", "buy_pandalorec_id"}},
        {"polzun", {"polzun", "_name", nullptr, nullptr, nullptr}},
        {"slug", {"slug", "_name", nullptr, nullptr, nullptr}},
        // Tiles units are named with the beasts' texts.
        {"tiles", {"beast", "_name", nullptr, nullptr, nullptr}},
        {"zavr", {"zavr", "_name", nullptr, nullptr, nullptr}},
        {"soldiers", {"soldier", "_name", "_dscrp", "_name_full", "buy_soldier_id"}},
        {"workers", {"worker", "_name", "_dscrp", nullptr, nullptr}},
        {"spacesuits", {"spacesuite", nullptr, "_dscrp", nullptr, nullptr}},
        {"embrions", {"spacesuite", nullptr, "_dscrp", nullptr, nullptr}},
    };
    auto found = table.find(family);
    return found == table.end() ? nullptr : &found->second;
}

void checkUnitCatalogue(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    // The ship file lies in the same folder and so matches the same pattern in fileChecks(). It is
    // told apart here because ships have slots, a stock and no race.
    if (matchesPattern("initData/Units/Ships_v3.json", file)) {
        checkShipCatalogue(record, file, ctx);
        return;
    }
    // The family whose catalogue this file is.
    const ClassTable table = ClassTable::defaults();
    std::string family;
    // The family is found backwards, from the file: each name's row gives a path, "initData/" and
    // ".json" are put around it, and the result is compared with the file at hand. A new unit
    // family has to be added to this list, or its file ends in the problem below.
    for (const auto& name : {"workers", "soldiers", "spacesuits", "gray", "beast", "flora", "bears", "tiles", "anubis",
                             "iglun", "polzun", "hodun", "embrions", "slug", "zavr", "pandalorec"}) {
        const FamilyRow* row = table.row(ClassTable::Table::catalogue, name);
        if (row && "initData/" + row->jsonPath + ".json" == file) {
            family = name;
        }
    }
    if (family.empty()) {
        ctx.problem(file, "is the catalogue of no unit family");
        return;
    }
    ScopedGameFactory factory(ctx);
    const UnitTexts* texts = unitTextsOf(family);
    const Record objects = engine::getRecord(record, "objects");
    for (const auto& [id, entry] : objects.items()) {
        const std::string where = "unit \"" + id + "\"";
        auto unit = std::dynamic_pointer_cast<GameUnit>(factory.build(family, id));
        if (!unit) {
            ctx.problem(file, where + " cannot be built");
            continue;
        }
        // Compares the type of the built unit with the family it was asked for; a unit that came
        // out without a type or with that of another race is reported.
        if (!unit->unitType() || unit->unitType()->name != family) {
            ctx.problem(file, where + " is not built through its race's class");
        }
        if (!engine::findField(entry, "features")) {
            ctx.problem(file, where + " has no features");
        }
        const size_t standart = listLength(entry, "weaponsStandart");
        // As with the ships, the listed and the built numbers are compared, since a weapon that
        // could not be built leaves a gap in the count and no other trace here.
        if (unit->countOfWeaponStandart() != standart) {
            ctx.problem(file, where + " has a weapon that is not in the weapons catalogue");
        }
        if (unit->countOfWeaponSpecials() != listLength(entry, "weaponsSpecial")) {
            ctx.problem(file, where + " has a special weapon that is not in the weapons catalogue");
        }
        // Looks at the standard weapons only; the same weapon among the specials is in its place.
        // Empty slots are passed over.
        for (const auto& weapon : unit->weaponsStandart()) {
            if (weapon && firedAtOwnCell(*weapon)) {
                ctx.problem(file, where + " carries the weapon \"" + weapon->id() +
                                      "\" as a standard weapon; its blast at the own cell is a special");
            }
        }
        // A unit that fights with nothing else would never hurt anybody (a gray's mind blast takes a crew member over).
        if (const auto& standard = unit->weaponsStandart();
            standard.size() == 1 && standard.front() && deliversStatusInsteadOfDamage(*standard.front())) {
            // The problem is limited to units with exactly one standard weapon. With a second one
            // beside it the unit can still do damage, so the pair is accepted.
            ctx.problem(file, where + " fights only with the weapon \"" + standard.front()->id() +
                                  "\", which delivers a status instead of damage; it belongs among the specials");
        }
        // The pipe finishes itself with its radiation special, slot 1.
        if (family == "tiles" && id == "1") {
            const auto specials = unit->weaponsSpecial();
            // The three tests stand in this order so that the first slot is read only when it
            // exists and holds a weapon. A special without an option compares unequal to
            // "radiation" and is reported too.
            if (specials.empty() || !specials.front() ||
                specials.front()->weaponOptions().specialOption != std::optional<std::string>("radiation")) {
                ctx.problem(file, where + " is the pipe and carries no radiation special in slot 1");
            }
        }
        // The family's name is the folder, not the prefix of its texts: unit "1" of "tiles" asks
        // for "GameResources/units/tiles/1/avatar.png", although its name is found among the texts
        // of "beast".
        ctx.requireAsset("GameResources/units/" + family + "/" + id + "/avatar.png", file);
        // The factory builds every loot component but "random" from the components catalogue.
        for (const Record& loot : engine::getArray(engine::getRecord(entry, "convertation"), "lootComponents")) {
            const std::string lootId = engine::getString(loot, "id");
            // "random" stands for a draw and has no entry to build. Any other component is really
            // built, with its type id if the loot gives one, so an entry the factory refuses is
            // reported like an absent one.
            if (lootId != "random" && !factory.build("components", lootId, engine::getString(loot, "typeId"))) {
                ctx.problem(file, where + " gives the loot component " + lootId + "/" +
                                      engine::getString(loot, "typeId") + ", which the components catalogue lacks");
            }
        }
        requireBattleSounds(unit->soundParams(), {"walk", "damage", "death"}, where, file, ctx);
        requireCostsNegative(entry, where, file, ctx);
        // An entry without a generation keeps it absent (the battle tells it apart from 0).
        const bool hasGeneration = engine::hasField(entry, "generation");
        // First both sides must agree on whether there is a generation, and only then are the
        // numbers compared. If the first test passes and the entry has one, the unit has one too,
        // so reading the optional is covered. An entry with 0 and a unit without a value count as
        // different.
        if (hasGeneration != unit->generation().has_value() ||
            (hasGeneration && *unit->generation() != engine::getInt(entry, "generation"))) {
            ctx.problem(file, where + " does not keep its generation as the entry gives it");
        }
        if (texts) {
            // A soldier "2" needs "soldier_2_name", "soldier_2_dscrp" and "soldier_2_name_full".
            // The null suffixes of the other families are skipped.
            for (const char* suffix : {texts->name, texts->description, texts->fullName}) {
                if (suffix) {
                    ctx.requireTextKey(std::string(texts->prefix) + "_" + id + suffix, file);
                }
            }
            if (texts->shop) {
                ctx.requireTextKey(std::string(texts->shop) + "_" + id + "_dscrp", file);
            }
        }
        if (const ConverterViewParams look = unit->converterViewParams(); look.avatarPath) {
            ctx.requireAsset(*look.avatarPath, file);
        }
        if (unit->hasSpineObject()) {
            const Record spine = unit->spineData();
            const std::string folder = engine::getString(spine, "fileName");
            // The two names are joined without a slash, so "fileName" has to bring the folder with
            // its closing slash. "pngfile" below is used as a full path and is optional.
            ctx.requireAsset(folder + engine::getString(spine, "jsonFile"), file);
            ctx.requireAsset(folder + engine::getString(spine, "atlasFile"), file);
            if (engine::hasField(spine, "pngfile")) {
                ctx.requireAsset(engine::getString(spine, "pngfile"), file);
            }
        }
    }
    if (family == "spacesuits" || family == "embrions") {
        // The crew's names, drawn by the buildings module.
        for (int index = 1; index <= 30; ++index) {
            ctx.requireTextKey("e" + std::to_string(index), file);
        }
    }
}

// Amounts of a price record that are no costs (a price is paid by adding it to the main resources).
void requireCosts(const Record& price, const std::string& where, const std::string& file, DataCheckContext& ctx)
{
    for (const auto& [name, amount] : price.items()) {
        // Refuses a name that is no feature type, an amount that is no number and an amount above
        // 0: -100 and 0 pass, 5 and the text "-100" do not. The number test must stand before
        // get<double>(), which throws on a text.
        if (!ResourceTypes::type("features", name) || !amount.is_number() || amount.get<double>() > 0) {
            ctx.problem(file, where + " has a price of " + name + " that is no cost (a negative number)");
        }
    }
}

// Every building is built through its family's classes and has its texts, avatars, skeleton, next level,
// weapons, costs and, for a producer, a capacity and a store for what it generates.
void checkBuildingCatalogue(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    const ClassTable table = ClassTable::defaults();
    std::string family;
    for (const char* name : {"human", "kseno"}) {
        // The same search as for the units, from the file back to the family, but in the table of
        // buildings; the family's name is later part of the text keys.
        const FamilyRow* row = table.row(ClassTable::Table::building, name);
        if (row && "initData/" + row->jsonPath + ".json" == file) {
            family = name;
        }
    }
    if (family.empty()) {
        ctx.problem(file, "is the catalogue of no building family");
        return;
    }
    ScopedGameFactory factory(ctx);
    const Record objects = engine::getRecord(record, "objects");
    for (const auto& [id, entry] : objects.items()) {
        const std::string where = "building \"" + id + "\"";
        // Buildings have a builder of their own in the manager, so the shortcut build() of the
        // factory scope, which goes through gameUnits, does not serve here.
        auto built = factory.objects().gameBuildings(GameUnitsParams{Record::array({Record{{"id", id}}}), family});
        auto building = built.size() == 1 ? std::dynamic_pointer_cast<GameBuilding>(built.front()) : nullptr;
        if (!building) {
            ctx.problem(file, where + " cannot be built");
            continue;
        }
        if (!building->buildingType()) {
            ctx.problem(file, where + " has the view file \"" + building->viewFile() + "\" of no building kind");
        }
        // The next level must be another entry of this file. A building that names none is the
        // last of its row and passes.
        if (const auto next = building->nextLevel(); next && !objects.contains(*next)) {
            ctx.problem(file, where + " leads to the missing next level \"" + *next + "\"");
        }
        requireCosts(engine::getRecord(entry, "price"), where, file, ctx);
        // The price of the step to the next level is kept in the entry being left, apart from the
        // building's own price. Both follow the same rule, and the changed `where` tells them
        // apart in the report.
        requireCosts(engine::getRecord(engine::getRecord(entry, "nextLevelData"), "price"), where + "'s next level",
                     file, ctx);
        if (building->countOfWeaponStandart() != listLength(entry, "weaponsStandart") ||
            building->countOfWeaponSpecials() != listLength(entry, "weaponsSpecial")) {
            ctx.problem(file, where + " has a weapon that is not in the weapons catalogue");
        }
        const Record features = engine::getRecord(entry, "defaultFeatures");
        if (features.contains("generate")) {
            const auto capacity = building->maxGenerateCapacity();
            const Record generate = engine::getRecord(features, "generate");
            // All four have to agree: a capacity, a store, exactly one generated resource, and
            // that resource being the one of the capacity. "generate" with "food" alone passes for
            // a capacity of "food"; with "food" and "energy" together, or for a capacity of
            // "metals", it does not. The capacity is tested first because its name is read last.
            if (!capacity || !features.contains("store") || generate.size() != 1 || !generate.contains(capacity->k)) {
                ctx.problem(file, where + " generates without a capacity and a store of the one resource it makes");
            }
            // the planet's production bubbles over it
            if (capacity) {
                ctx.requireAsset("GameResources/interface/bubble_green_" + capacity->k + "@2x.png", file);
                ctx.requireAsset("GameResources/interface/bubble_red_" + capacity->k + "@2x.png", file);
            }
        }
        // Shared middle part of the three keys. For the family "human" and a view file "x" they
        // are "b_human_x", "b_f_human_x" and "b_human_x_d". The view file is used and not the id,
        // so buildings with the same view share their texts.
        const std::string kind = "_" + family + "_" + building->viewFile();
        ctx.requireTextKey("b" + kind, file);
        ctx.requireTextKey("b_f" + kind, file);
        ctx.requireTextKey("b" + kind + "_d", file);
        ctx.requireAsset(building->avatarPath(), file);
        ctx.requireAsset(building->avatarPath({true}), file);
        // Unlike the units, buildings are not asked whether they have a skeleton; the skeleton and
        // its atlas are required for each one.
        const Record spine = building->spineData();
        const std::string folder = engine::getString(spine, "fileName");
        ctx.requireAsset(folder + engine::getString(spine, "jsonFile"), file);
        ctx.requireAsset(folder + engine::getString(spine, "atlasFile"), file);
    }
    // These depend on the file as a whole and not on one building, so they stand after the loop
    // and are asked for the human catalogue alone.
    if (family == "human") {
        // The planet's bubbles over an exhausted store and the invitations into the citadel, factory and house.
        for (const char* bubble :
             {"bubble_end_any", "bubble_improve_citadel", "bubble_convert_factory", "bubble_dead_house"}) {
            ctx.requireAsset(std::string("GameResources/interface/") + bubble + "@2x.png", file);
        }
        // The planet scene offers the first level of every kind, and a new game places "house_3".
        for (const char* id :
             {"citadel_1", "factory_1", "house_1", "energy_1", "farm_1", "plant_1", "fort_1", "pvo_1", "house_3"}) {
            if (!objects.contains(id)) {
                ctx.problem(file, "has no building \"" + std::string(id) + "\"");
            }
        }
    }
}

// First the shape of the save, then each ship against the catalogue, and last the implants that
// the tutorial needs. That last part follows a path from the first house over its next level to
// the embryo and then compares the embryo's needs with the start stock.
void checkStartShips(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    const Record* listed = engine::findField(record, "ships");
    if (listed == nullptr || !listed->is_object() || listed->empty()) {
        ctx.problem(file, "holds no map of ships");
        return;
    }
    for (const auto& [key, entry] : listed->items()) {
        if (!entry.is_object()) {
            ctx.problem(file, "ship \"" + key + "\" is not a record");
        } else if (const Record* params = engine::findField(entry, "params"); params && !params->is_object()) {
            ctx.problem(file, "the params of ship \"" + key + "\" are not a record");
        }
    }
    const Record ships = engine::getRecord(record, "ships");
    const std::string current = engine::getId(record, "currentId");
    // `currentId` is a key of the map of ships, not the id of a model. An empty one is refused
    // before the lookup.
    if (current.empty() || !ships.contains(current)) {
        ctx.problem(file, "the current ship \"" + current + "\" is not among the ships");
    }
    ScopedGameFactory factory(ctx);
    for (const auto& [key, entry] : ships.items()) {
        // The model is taken from the entry's "id" and not from its key, since the key is just the
        // ship's place in the save.
        if (!factory.build("ships", engine::getId(entry, "id"))) {
            ctx.problem(file, "ship \"" + key + "\" is no model of the ships catalogue");
        }
    }
    // The tutorial's birth in the upgraded first house insists on three implants its embryo takes.
    const std::vector<GameObjectPtr> first =
        factory.objects().gameBuildings({Record::array({Record{{"id", "house_3"}}}), "human"});
    const auto* house = first.empty() ? nullptr : dynamic_cast<const GameBuilding*>(first.front().get());
    // Each step of this path may come up empty, when the house cannot be built, is of another
    // class or has no next level. The emptiness is passed on to the single test of `upgraded`
    // below, so one problem covers them all. The plain pointers stay valid because `first` and
    // `next` keep the objects.
    const std::optional<std::string> nextId = house ? house->nextLevel() : std::nullopt;
    const std::vector<GameObjectPtr> next =
        nextId ? factory.objects().gameBuildings({Record::array({Record{{"id", *nextId}}}), "human"})
               : std::vector<GameObjectPtr>{};
    const auto* upgraded = next.empty() ? nullptr : dynamic_cast<const GameBuilding*>(next.front().get());
    if (!upgraded) {
        ctx.problem(file, "the first house \"house_3\" has no next level the catalogue holds");
        // Without the upgraded house there is no generation and so no embryo to compare with. Past
        // this point `nextId` is known to hold a value, which the last problem relies on.
        return;
    }
    // The generation of the upgraded house serves as the embryo's id: generation 2 asks for the
    // embryo "2".
    const GameObjectPtr embryo = factory.build("embrions", std::to_string(upgraded->generation()));
    // An embryo that cannot be built or has no such data gives an empty list. Nothing fits then,
    // and the count below reports it.
    const Record takes = embryo && embryo->baseObject().convertationData
                             ? embryo->baseObject().convertationData->updateComponents
                             : Record::array();
    // The stock lies deep in the save: params, capacity, modules, stock, params, capacity,
    // components, starting from the current ship. A gap anywhere on the way ends as an empty list
    // and so as 0 fitting implants.
    const Record stock = engine::getRecord(engine::getRecord(engine::field(ships, current), "params"), "capacity");
    const Record components = engine::getArray(
        engine::getRecord(engine::getRecord(engine::getRecord(engine::getRecord(stock, "modules"), "stock"), "params"),
                          "capacity"),
        "components");
    size_t fitting = 0;
    for (const Record& component : components) {
        const Record id = engine::field(component, "id");
        // Compared as records, so the kind counts: the text "3" does not equal the number 3. Each
        // entry of the stock counts once, and two entries with the same id make two.
        if (std::find(takes.begin(), takes.end(), id) != takes.end()) {
            ++fitting;
        }
    }
    if (fitting < 3) {
        ctx.problem(file, "the start stock holds " + std::to_string(fitting) + " implants the embryo of \"" + *nextId +
                              "\" takes; the tutorial's birth needs three");
    }
}

// The start of the galaxy save: the current galaxy among the listed ones, each a model of the galaxy catalogue.
void checkStartGalaxy(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    // Only the entries' ids and shapes are checked here; whether a planet system can be built is
    // the business of the checks of the galaxy files.
    const Record* galaxies = engine::findField(record, "galaxy");
    if (galaxies == nullptr || !galaxies->is_object() || galaxies->empty()) {
        ctx.problem(file, "holds no map of galaxies");
        return;
    }
    const std::string current = engine::getId(record, "currentId");
    if (current.empty() || !galaxies->contains(current)) {
        ctx.problem(file, "the current galaxy \"" + current + "\" is not among the galaxies");
    }
    // A catalogue that did not load is replaced by an empty one, so the loop still runs and
    // reports each listed galaxy as having no model.
    const Record catalogue =
        engine::getRecord(ctx.loadShipped("initData/Galaxy/Galaxy.json").value_or(Record::object()), "objects");
    for (const auto& [key, entry] : galaxies->items()) {
        if (!entry.is_object()) {
            ctx.problem(file, "galaxy \"" + key + "\" is not a record");
            continue;
        }
        // As in the ships' save, the model comes from the entry's "id", while the key is only its
        // place in the map that `currentId` points into.
        if (!catalogue.contains(engine::getId(entry, "id"))) {
            ctx.problem(file, "galaxy \"" + key + "\" is no model of the galaxy catalogue");
        }
        if (const Record* params = engine::findField(entry, "params"); params && !params->is_object()) {
            ctx.problem(file, "the params of galaxy \"" + key + "\" are not a record");
        }
    }
}

void checkMissionsTable(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    // The file and the mission types are compared in both directions: a mission in the file must
    // be a known type, and at the end each known type must be in the file. Without the group the
    // first direction reports each entry and the second is skipped.
    const ResourceGroup* missions = ResourceTypes::group("missions");
    for (const auto& [name, spec] : record.items()) {
        if (!missions || !missions->type(name)) {
            ctx.problem(file, "\"" + name + "\" is no mission type");
        }
        const Record values = engine::getRecord(spec, "values");
        if (values.empty()) {
            ctx.problem(file, "mission \"" + name + "\" has no level thresholds");
        }
        const Record titles = engine::getRecord(spec, "titles");
        for (const auto& [level, title] : titles.items()) {
            // A title is a text key here, so anything but a string is reported and not passed on;
            // the titles as a whole may be absent, the level thresholds may not.
            if (!title.is_string()) {
                ctx.problem(file, "mission \"" + name + "\" title of " + level + " is not a text key");
            } else {
                ctx.requireTextKey(title.get<std::string>(), file);
            }
        }
    }
    if (missions) {
        for (const auto& [name, type] : missions->types) {
            if (!record.contains(name)) {
                ctx.problem(file, "has no levels for the mission \"" + name + "\"");
            }
        }
    }
}

// The catalogue entry of a unit id of a family, or nothing; a family without a catalogue is a problem of its own.
const Record* unitEntry(const std::string& family, const std::string& id, DataCheckContext& ctx)
{
    // Kept for the whole run and keyed by folder and family, so that many battles can ask for
    // units without reading a file again. A catalogue that did not load is kept as well, as an
    // empty optional, and is not tried twice.
    static std::map<std::string, std::optional<Record>> catalogues;
    const std::string key = ctx.options().resDir.string() + "|" + family;
    if (!catalogues.count(key)) {
        static const ClassTable table = ClassTable::defaults();
        const FamilyRow* row = table.row(ClassTable::Table::catalogue, family);
        catalogues[key] = row ? ctx.loadShipped("initData/" + row->jsonPath + ".json") : std::nullopt;
    }
    // Entries are not removed from the map, and a std::map does not move them when others are
    // added. The pointer returned below therefore stays valid for the rest of the run.
    const std::optional<Record>& catalogue = catalogues[key];
    const Record* objects = catalogue ? engine::findField(*catalogue, "objects") : nullptr;
    return objects ? engine::findField(*objects, id) : nullptr;
}

void requireUnit(const std::string& family, const Record& entry, const std::string& where, const std::string& file,
                 DataCheckContext& ctx)
{
    // An empty id is not looked up and is reported as a unit no catalogue has. A found unit must
    // also list a standard weapon; specials alone are not enough here.
    const std::string id = engine::getId(entry, "id");
    const Record* unit = id.empty() ? nullptr : unitEntry(family, id, ctx);
    if (!unit) {
        ctx.problem(file, where + " names the unit \"" + id + "\" of \"" + family + "\", which no catalogue has");
    } else if (engine::getArray(*unit, "weaponsStandart").empty()) {
        // A unit in a battle needs a standard weapon to fire at all.
        ctx.problem(file, where + " places the unit \"" + id + "\" of \"" + family + "\", which cannot fire");
    }
}

// A set-up entry's place on the grid: "x,y", column 1-6 and row 1-5.
void requireGridPosition(const Record& entry, const std::string& what, const std::string& where,
                         const std::string& file, DataCheckContext& ctx)
{
    const std::string position = engine::getString(engine::field(entry, "params"), "position");
    const auto at = battle::parseGridPosition(position);
    // Two ways to fail: a text that cannot be read as a position, and one that can but lies
    // outside. "7,1" is of the second kind, as the columns end at 6. An entry without a position
    // is reported through the first.
    if (!at || !at->onGrid()) {
        ctx.problem(file, where + ": " + what + " stands at \"" + position + "\", which is no cell of the grid");
    }
}

void requireTileType(const Record& entry, const std::string& where, const std::string& file, DataCheckContext& ctx)
{
    const std::string id = engine::getId(entry, "id");
    // The id of a tile is looked up in the battle's own table of tile types, not in a data file,
    // so a new tile has to be known to the code first.
    if (!battle::tileType(id)) {
        ctx.problem(file, where + " names the tile type \"" + id + "\", which the battle grid does not know");
    }
}

// The planet types of the shipped galaxy, read once per resource folder.
const Record& shippedPlanetTypes(DataCheckContext& ctx)
{
    static std::map<std::string, Record> types;
    const std::string key = ctx.options().resDir.string();
    // Read at the first request for a folder and kept, as each battle set-up with a map asks
    // again. If the galaxy file does not load, an empty record is kept and each map is then
    // reported as unknown.
    if (!types.count(key)) {
        const Record galaxy = ctx.loadShipped("initData/Galaxy/Galaxy.json").value_or(Record());
        types[key] = engine::getRecord(
            engine::getRecord(engine::getRecord(engine::getRecord(galaxy, "objects"), "1"), "capacity"), "planetTypes");
    }
    return types[key];
}

// What stands at a grid position of a set-up: the side of a unit there ("enemies", "unittiles", "gen_army" or
// "army"), "tiles" for an obstacle, else empty.
std::string standingAt(const Record& setUp, const std::string& position)
{
    // The order decides what is returned when two things share a cell: enemies come first, and any
    // unit before an obstacle. checkTutorialBattle relies on "enemies" being given when an enemy
    // is on the cell.
    for (const char* side : {"enemies", "unittiles", "gen_army", "army"}) {
        const Record units = engine::getRecord(setUp, side);
        for (const auto& [family, list] : units.items()) {
            for (const Record& unit : list.is_array() ? list : Record::array()) {
                // Positions are compared as text, so "2, 3" with a space does not match "2,3".
                if (engine::getString(engine::field(unit, "params"), "position") == position) {
                    return side;
                }
            }
        }
    }
    const Record tiles = engine::getArray(setUp, "tiles");
    for (const Record& tile : tiles) {
        if (engine::getString(engine::field(tile, "params"), "position") == position) {
            return "tiles";
        }
    }
    return {};
}

} // namespace

// What a new game reads before its first scene: a gap there is a game that cannot start.
void requireStartFiles(DataCheckContext& ctx)
{
    // Only the presence of the files is checked. Their contents are the business of the rows in
    // fileChecks(), which run on files that exist and so cannot notice one that is absent.
    for (const char* file : {"initData/StartShips_v3.json", "initData/StartGalaxy.json", "initData/Galaxy/Galaxy.json",
                             "initData/Galaxy/PlanetSystem_1.json", "initData/Units/Ships_v3.json",
                             "initData/Buildings/Human.json", "GenGalaxy/gen_galaxy.json"}) {
        if (!fs::is_regular_file(ctx.options().resDir / file)) {
            ctx.problem(file, "the game reads it at start, but it is missing");
        }
    }
}

// The tutorial places its first unit on 2,3 and shows the ship's gun firing at an enemy on 5,2.
void checkTutorialBattle(const Record& setUp, const std::string& where, const std::string& file, DataCheckContext& ctx)
{
    // Anything on the cell is in the way, an obstacle as well as a unit of any side; the name of
    // the side goes into the problem.
    if (const std::string taken = standingAt(setUp, "2,3"); !taken.empty()) {
        ctx.problem(file, where + " has one of its " + taken + " on 2,3, where the tutorial places the first unit");
    }
    // Stricter than a test for an empty cell: an own unit, a unit tile or an obstacle there is
    // reported as well, because the shot needs an enemy.
    if (standingAt(setUp, "5,2") != "enemies") {
        ctx.problem(file, where + " has no enemy on 5,2, where the tutorial fires the ship's gun");
    }
    // The tutorial's gun shot breaks any armour and takes the excess off life: a lone enemy ends the fight before
    // the player's first turn, whose tutorial steps then never show.
    size_t enemies = 0;
    const Record units = engine::getRecord(setUp, "enemies");
    for (const auto& [family, list] : units.items()) {
        // Adds up the lists of all families, so one enemy each of two families makes 2 and passes.
        // One of them falls to the shot, and the other is there for the player's turn.
        enemies += list.is_array() ? list.size() : 0;
    }
    if (enemies < 2) {
        ctx.problem(file, where + " has no enemy left once the tutorial's gun has fired; the turn's steps never show");
    }
}

// Shared by the planet systems, the generated galaxy and the timed events. Each part of a set-up
// is optional and is checked only where it is present, so the events can hand in parameters that
// describe no battle at all and get no problem.
void checkBattleSetUp(const Record& setUp, const std::string& where, const std::string& file, DataCheckContext& ctx)
{
    if (const Record* map = engine::findField(setUp, "map")) {
        const std::string id = engine::asString(*map);
        if (!shippedPlanetTypes(ctx).contains(id)) {
            ctx.problem(file, where + " is fought on the map \"" + id + "\", which is no planet type of the galaxy");
        }
    }
    const Record tiles = engine::getArray(setUp, "tiles");
    for (const Record& tile : tiles) {
        const Record* image = engine::findField(engine::field(tile, "params"), "customImage");
        const battle::TileType* type = battle::tileType(engine::getId(tile, "id"));
        // A picture is asked for only when the tile has its own image and its type is known. An
        // unknown type is not reported here but by requireTileType further down, so it shows up
        // once.
        if (image && type) {
            ctx.requireAsset(
                "GameResources/planets/" + engine::asString(*image) + "_battle-" + type->imageName + "@2x.png", file);
        }
    }
    for (const char* side : {"enemies", "unittiles", "gen_army", "army"}) {
        const Record units = engine::getRecord(setUp, side);
        for (const auto& [family, list] : units.items()) {
            // A value that is no list is replaced by an empty one, which makes the loop skip it.
            // The chosen list is a temporary that the loop keeps alive until its end.
            for (const Record& unit : list.is_array() ? list : Record::array()) {
                requireUnit(family, unit, where, file, ctx);
                requireGridPosition(unit, "the unit \"" + engine::getId(unit, "id") + "\" of " + side, where, file,
                                    ctx);
            }
        }
    }
    for (const Record& tile : engine::getArray(setUp, "tiles")) {
        requireTileType(tile, where, file, ctx);
        requireGridPosition(tile, "the tile \"" + engine::getId(tile, "id") + "\"", where, file, ctx);
    }
    // The game type may be left out. One that is present has to be a string the battle knows; the
    // string test stands first because get<std::string>() throws on anything else.
    if (const Record* type = engine::findField(setUp, "gameType")) {
        if (!type->is_string() || !battle::gameType(type->get<std::string>())) {
            ctx.problem(file, where + " names the game type " + engine::dumpRecord(*type) + ", which is unknown");
        }
    }
}

namespace {

// Text keys a planet system's own text file must hold in every language.
void requireSystemText(const Record& texts, const Record& key, const std::string& where, const std::string& file,
                       DataCheckContext& ctx)
{
    // Takes the key as a record so that a value of another kind can be reported here and the
    // callers need not test it. The texts are those of one planet system, not the interface texts
    // that requireTextKey asks for.
    if (!key.is_string()) {
        ctx.problem(file, where + " has a title entry that is no text key");
        return;
    }
    for (const std::string& language : kLanguages) {
        // The pointer is only tested and not kept, as the language's record may be a temporary
        // that ends with the statement.
        if (!engine::findField(engine::getRecord(texts, language), key.get<std::string>())) {
            ctx.problem(file, where + ": text key \"" + key.get<std::string>() + "\" is missing in " + language +
                                  " of its planet system's texts");
        }
    }
}

// The tile names for which each planet type with a battle ground must have a picture.
const char* const kCellTiles[] = {"grass", "mountain_0", "mountain_1", "mountain_2", "stones_0", "hole_0"};

void checkGalaxy(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    const Record objects = engine::getRecord(record, "objects");
    if (!objects.contains("1")) {
        ctx.problem(file, "has no galaxy \"1\"");
        return;
    }
    // The galaxy is built directly from a copy of its record and not through the factory: galaxies
    // are no objects of a unit family, and this check needs just the one with the id "1".
    BaseData data;
    data.id = "1";
    data.params = std::make_shared<Record>(objects["1"]);
    const BaseGalaxy galaxy(data);
    if (!galaxy.planetSystems().count("1")) {
        ctx.problem(file, "has no home planet system \"1\"");
    }
    for (const auto& [id, system] : galaxy.planetSystems()) {
        const std::string where = "planet system \"" + id + "\"";
        // The result is dropped: the file is asked for so that its absence is noted. What it holds
        // is checked by checkPlanetSystem through its own row.
        ctx.loadShipped("initData/Galaxy/PlanetSystem_" + id + ".json");
        const Record texts = ctx.loadShipped("initData/Locales/Galaxy/PlanetSystem_" + id + ".json").value_or(Record());
        if (!system->titleData()) {
            ctx.problem(file, where + " has no title");
        } else {
            // A title has several parts, and each part is a text key that must be in each language
            // of the system's own text file.
            for (const auto& [part, key] : system->titleData()->items()) {
                requireSystemText(texts, key, where, file, ctx);
            }
        }
        if (system->colors().empty()) {
            ctx.problem(file, where + " has no sun");
        }
    }
    for (const auto& [id, type] : galaxy._planetTypes) {
        // The black hole has no ground, a battle map no planet to show.
        if (id != "hangar") {
            ctx.requireAsset(type.textureBg(), file);
            ctx.requireAsset(type.textureBg_mini(), file);
        }
        // The two special ids part ways here. Type "28" needs its two planet textures and nothing
        // else, "hangar" needs the battle ground and the six cell tiles but no textures and no
        // runner layers, and each other type needs all of them.
        if (id == "28") {
            continue;
        }
        ctx.requireAsset(type.battleBg(), file);
        for (const char* tile : kCellTiles) {
            ctx.requireAsset(type.battleTileBg(tile), file);
        }
        if (id != "hangar") {
            for (const std::string& layer :
                 {type.runnerBg(), type.runnerFg(), type.runnerGroundBg(), type.runnerSkyBg()}) {
                ctx.requireAsset(layer, file);
            }
        }
    }
    for (const char* id : {"28", "hangar"}) {
        if (!galaxy.planetTypeForId(id)) {
            ctx.problem(file, "has no planet type \"" + std::string(id) + "\"");
        }
    }
    ctx.requireAsset("GameResources/planets/blackhole@2x.png", file);
    // What the space map and the landing draw besides the planet types, and the texts of the planet bar.
    ctx.requireAsset("GameResources/interface/galaxy/nebula@2x.jpg", file);
    ctx.requireAsset("GameResources/interface/galaxy/tileNoise@2x.jpg", file);
    ctx.requireAsset("GameResources/planets/13_battle-bg@2x.jpg", file);
    for (int frame = 0; frame < 5; ++frame) {
        ctx.requireAsset("GameResources/planets/12_texture_mini_" + std::to_string(frame) + "@2x.png", file);
    }
    for (const char* key : {"ship.toLand", "ship.toBlachole", "ship.toHome", "galaxy.type", "galaxy.subtype",
                            "txt.orbit", "main.notEnoughtResource"}) {
        ctx.requireTextKey(key, file);
    }
    // The tile-flip game the space map and the planets open, and the crew's death screen.
    std::vector<std::string> faces = {"k0", "b0", "k8-9", "k12-9", "k12-10", "k12-11", "b1-2-3", "b4-5-6", "b7"};
    std::vector<std::string> texts = {"conv_title",   "bomb_title",   "pl_conv_10-11", "pl_conv_12",
                                      "pl_bom_1-2-3", "pl_bom_4-5-6", "pl_bom_11-12"};
    // One loop fills both lists with limits of their own: "k1" to "k7", "k10-1" to "k10-6",
    // "pl_conv_1" to "pl_conv_9" and "pl_bom_7" to "pl_bom_10". At n = 8 it adds just "pl_conv_8"
    // and "pl_bom_8". With the names listed above that makes 22 faces and 20 texts.
    for (int n = 1; n <= 10; ++n) {
        if (n <= 7) {
            faces.push_back("k" + std::to_string(n));
        }
        if (n <= 6) {
            faces.push_back("k10-" + std::to_string(n));
        }
        if (n <= 9) {
            texts.push_back("pl_conv_" + std::to_string(n));
        }
        if (n >= 7) {
            texts.push_back("pl_bom_" + std::to_string(n));
        }
    }
    for (const std::string& face : faces) {
        ctx.requireAsset("GameResources/plitki/" + face + "@2x.png", file);
    }
    for (const std::string& text : texts) {
        // The list holds the keys without their common beginning; "conv_title" is asked for as
        // "pltk.conv_title".
        ctx.requireTextKey("pltk." + text, file);
    }
    for (const char* key : {"died.title", "died.text", "died.button"}) {
        ctx.requireTextKey(key, file);
    }
}

void checkPlanetSystem(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    if (!record.is_object() || record.empty()) {
        ctx.problem(file, "holds no planets");
        return;
    }
    // Reports entries that are no records but does not stop, so the other planets of the system
    // are still examined in the loop below.
    for (const auto& [planetId, entry] : record.items()) {
        if (!entry.is_object()) {
            ctx.problem(file, "planet \"" + planetId + "\" is not a record");
        }
    }
    // "initData/Galaxy/PlanetSystem_1.json" has the stem "PlanetSystem_1". The part behind the
    // underscore, "1", is the id the factory is asked for, and the whole stem is the name of the
    // text file.
    const std::string name = fs::path(file).stem().string();
    const std::string id = name.substr(name.find('_') + 1);
    const Record texts = ctx.loadShipped("initData/Locales/Galaxy/" + name + ".json").value_or(Record());
    const Record galaxy = ctx.loadShipped("initData/Galaxy/Galaxy.json").value_or(Record());
    const Record types = engine::getRecord(
        engine::getRecord(engine::getRecord(engine::getRecord(galaxy, "objects"), "1"), "capacity"), "planetTypes");
    for (const auto& [planetId, entry] : record.items()) {
        const std::string where = "planet \"" + planetId + "\"";
        const Record title = engine::getRecord(entry, "title");
        for (const auto& [part, key] : title.items()) {
            requireSystemText(texts, key, where, file, ctx);
        }
        const Record views = engine::getArray(engine::getRecord(entry, "viewParams"), "view");
        if (views.empty()) {
            ctx.problem(file, where + " has no view");
        }
        // Each view is the id of a planet type in the galaxy file, and a planet may have several.
        // One unknown view is a problem even if the others exist.
        for (const Record& view : views) {
            if (!types.contains(engine::asString(view))) {
                ctx.problem(file,
                            where + " shows the view \"" + engine::asString(view) + "\", which no planet type has");
            }
        }
        const Record cells = engine::getRecord(entry, "cells");
        for (const Record& battle : engine::getArray(cells, "battles")) {
            checkBattleSetUp(battle, where + " battle \"" + engine::getString(battle, "text") + "\"", file, ctx);
            requireSystemText(texts, battle["text"], where, file, ctx);
        }
        // These two are single set-ups with fixed names, while "battles" is a list. Each is
        // optional, as few planets need them.
        for (const char* fixed : {"tutorialbattle", "videobattle"}) {
            if (cells.contains(fixed)) {
                checkBattleSetUp(cells[fixed], where + " " + fixed, file, ctx);
            }
        }
        // In addition to the general checks of the loop above, which know nothing of the cells the
        // tutorial uses.
        if (cells.contains("tutorialbattle")) {
            checkTutorialBattle(cells["tutorialbattle"], where + " tutorialbattle", file, ctx);
        }
        if (engine::getBool(cells, "homeplanet") && (!cells.contains("quests") || !cells.contains("walls"))) {
            ctx.problem(file, where + " is the home planet but lacks the quests or walls the tutorial needs");
        }
    }
    ScopedGameFactory factory(ctx);
    const auto planets = factory.objects().planetSystemData(id);
    // The factory leaves out what it cannot build, so the numbers are compared: 5 planets in the
    // file and 4 built means that one was dropped. The comparison cannot tell which one it was.
    if (!planets || planets->size() != record.size()) {
        ctx.problem(file, "not every planet can be built");
    }
}

void checkGenGalaxy(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    const Record params = engine::getRecord(record, "randomTestParams");
    const Record planets = engine::getRecord(record, "planets");
    const Record battles = engine::getRecord(record, "battles");
    // The file is a net of names: rules name views and enemy kinds, kinds name battles, battles
    // name units. The checks follow it in that order, each looking for the far end of a name.
    const Record kinds = engine::getRecord(params, "enemyTypes");
    // Each list in randomTestParams holds keys into the map of the same name at the top of the
    // file. An empty list is a problem by itself, as there would be nothing to draw from.
    for (const char* list : {"stars", "structuries"}) {
        const Record keys = engine::getArray(params, list);
        if (keys.empty()) {
            ctx.problem(file, std::string("randomTestParams.") + list + " is empty");
        }
        for (const Record& key : keys) {
            if (!engine::getRecord(record, list).contains(engine::asString(key))) {
                ctx.problem(file, std::string(list) + " has no \"" + engine::asString(key) + "\"");
            }
        }
    }
    bool fills = false;
    for (const Record& rule : engine::getArray(params, "planetTypes")) {
        const std::string type = engine::getString(rule, "type");
        // One rule of another type than "terraPlanets" with a randIs of at least 1 is enough. A
        // file in which the others all have 0 is reported after the loop.
        fills = fills || (type != "terraPlanets" && engine::getInt(rule, "randIs") >= 1);
        if (engine::getArray(rule, "planets").empty()) {
            ctx.problem(file, "the rule \"" + type + "\" has no planets");
        }
        for (const Record& view : engine::getArray(rule, "planets")) {
            if (!planets.contains(engine::asString(view))) {
                ctx.problem(file,
                            "the rule \"" + type + "\" names the missing view \"" + engine::asString(view) + "\"");
            }
        }
        for (const Record& kind : engine::getArray(rule, "enemies")) {
            // A rule names enemy kinds, and each kind must have a list with at least one battle.
            // Whether these battles exist is checked further down, once for each kind and not for
            // each rule that uses it.
            if (engine::getArray(kinds, engine::asString(kind)).empty()) {
                ctx.problem(file, "the enemy kind \"" + engine::asString(kind) + "\" has no battles");
            }
        }
    }
    if (!fills) {
        ctx.problem(file, "no rule but the terra planets can fill a slot: the generator would give up");
    }
    if (!planets.contains("blackhole")) {
        ctx.problem(file, "has no \"blackhole\" view");
    }
    const Record galaxy = ctx.loadShipped("initData/Galaxy/Galaxy.json").value_or(Record());
    const Record types = engine::getRecord(
        engine::getRecord(engine::getRecord(engine::getRecord(galaxy, "objects"), "1"), "capacity"), "planetTypes");
    for (const auto& [key, view] : planets.items()) {
        // A view has a key of its own and points to a planet type of the galaxy file through
        // "defaultFile". It is that value, not the key, that must be a known type.
        if (!types.contains(engine::getString(view, "defaultFile"))) {
            ctx.problem(file, "the view \"" + key + "\" stands for no planet type of the galaxy");
        }
    }
    for (const auto& [kind, names] : kinds.items()) {
        for (const Record& name : names.is_array() ? names : Record::array()) {
            if (!battles.contains(engine::asString(name))) {
                ctx.problem(file, "the enemy kind \"" + kind + "\" names the missing battle \"" +
                                      engine::asString(name) + "\"");
            }
        }
    }
    // Twelve battles, the levels 1 to 6 for either prefix. Their names are put together from
    // prefix and level, so a gap in the numbers would show only when that level is reached.
    for (const char* prefix : {"hangar_", "homeattack_"}) {
        for (int level = 1; level <= 6; ++level) {
            if (!battles.contains(prefix + std::to_string(level))) {
                ctx.problem(file, "has no battle \"" + std::string(prefix) + std::to_string(level) + "\"");
            }
        }
    }
    // rfind with the position 0 tests just the beginning of the name, so a battle that has the
    // word further inside does not count.
    if (std::none_of(battles.items().begin(), battles.items().end(),
                     [](const auto& item) { return item.key().rfind("nelegal_", 0) == 0; })) {
        ctx.problem(file, "has no \"nelegal_\" battle");
    }
    // The planet's threats: each home attack has its attackers per kind, each squatter kind its template with
    // counted entries.
    for (int level = 1; level <= 6; ++level) {
        const std::string name = "homeattack_" + std::to_string(level);
        // This `kinds` hides the outer one: there the enemy types of the generator are meant, here
        // the attackers of one home attack, sorted first by kind and then by unit family.
        const Record kinds = engine::getRecord(engine::getRecord(battles, name), "defaultRandEnemiesToRandPositions");
        for (const char* kind : {"gray", "soldiers", "anubis"}) {
            const Record classes = engine::getRecord(kinds, kind);
            if (classes.empty()) {
                ctx.problem(file, "battle \"" + name + "\" has no attackers of the kind " + kind);
            }
            for (const auto& [family, units] : classes.items()) {
                for (const Record& unit : units.is_array() ? units : Record::array()) {
                    requireUnit(family, unit, "battle \"" + name + "\"", file, ctx);
                }
            }
        }
    }
    for (const char* kind : {"zavr", "beast", "divers_1", "divers_2", "divers_3", "divers_4"}) {
        const std::string name = std::string("nelegal_") + kind;
        const Record* battle = engine::findField(battles, name);
        if (!battle) {
            ctx.problem(file, "has no squatter battle \"" + name + "\"");
            // Without the battle there is no text and there are no entries to check, so the loop
            // goes on with the next kind.
            continue;
        }
        ctx.requireTextKey(engine::getString(*battle, "text"), file);
        for (const char* list : {"randEnemiesToRandPositions", "randTilesToRandPositions"}) {
            for (const Record& entry : engine::getArray(*battle, list)) {
                // The number of units is given either as "count" or as "counts" with two elements:
                // [2, 4] passes, [3] does not. With a "count" present the other field is not
                // looked at.
                if (!engine::hasField(entry, "count") && engine::getArray(entry, "counts").size() != 2) {
                    ctx.problem(file, "battle \"" + name + "\" has an entry without a count");
                }
            }
        }
    }
    for (const auto& [name, battle] : battles.items()) {
        const std::string where = "battle \"" + name + "\"";
        // The part that is fixed from the start has the form of a planet's battle and goes through
        // the same check. The lists that follow are drawn at random and hold entries without a
        // position, so only their units are checked.
        checkBattleSetUp(engine::getRecord(battle, "start"), where, file, ctx);
        const Record defaults = engine::getRecord(battle, "defaultEnemiesToRandPositions");
        for (const auto& [family, units] : defaults.items()) {
            for (const Record& unit : units.is_array() ? units : Record::array()) {
                requireUnit(family, unit, where, file, ctx);
            }
        }
        // Two kinds of entries pass through here. With an empty `family` the entry names its own
        // in "key"; with one given, as for the unit tiles, it holds for all entries. Either way
        // each entry needs at least one unit to draw.
        auto checkEntries = [&](const Record& entries, const std::string& family) {
            for (const Record& entry : entries.is_array() ? entries : Record::array()) {
                const std::string group = family.empty() ? engine::getString(entry, "key") : family;
                if (engine::getArray(entry, "units").empty()) {
                    ctx.problem(file, where + " has an entry without units");
                }
                for (const Record& unit : engine::getArray(entry, "units")) {
                    requireUnit(group, unit, where, file, ctx);
                }
            }
        };
        checkEntries(engine::getArray(battle, "randEnemiesToRandPositions"), "");
        // One level deeper than the others: each element has a list "units" whose elements are
        // themselves entries with a "key" and "units".
        for (const Record& own : engine::getArray(battle, "randEnemiesToAvaliablePositions")) {
            checkEntries(engine::getArray(own, "units"), "");
        }
        for (const Record& entry : engine::getArray(battle, "randTilesToRandPositions")) {
            // These are obstacles and not units, so their ids are looked up among the tile types
            // and no weapon is asked for. The unit tiles in the next call are units of the family
            // "tiles".
            for (const Record& tile : engine::getArray(entry, "units")) {
                requireTileType(tile, where, file, ctx);
            }
        }
        checkEntries(engine::getArray(battle, "randUnitTilesToRandPositions"), "tiles");
    }
}

void checkCircsEvents(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    // The templates lie at galaxy, "1", planetSystems, then by system and by type, and end in a
    // list. Only the galaxy "1" is read.
    const Record systems =
        engine::getRecord(engine::getRecord(engine::getRecord(record, "galaxy"), "1"), "planetSystems");
    if (systems.empty()) {
        ctx.problem(file, "has no templates for the galaxy \"1\"");
    }
    for (const auto& [system, byType] : systems.items()) {
        for (const auto& [type, templates] : byType.items()) {
            if (!templates.is_array()) {
                ctx.problem(file, system + "." + type + " is not a list of templates");
                continue;
            }
            for (size_t i = 0; i < templates.size(); ++i) {
                // Numbered from 1 for the reader of the report: the first template of a list is
                // "[1]", although its index is 0.
                const std::string where = system + "." + type + "[" + std::to_string(i + 1) + "]";
                if (engine::getArray(templates[i], "results").empty()) {
                    ctx.problem(file, where + " has no results");
                }
                for (const Record& result : engine::getArray(templates[i], "results")) {
                    const Record params = engine::getRecord(result, "eventParams");
                    if (params.empty()) {
                        ctx.problem(file, where + " has a result without eventParams");
                    }
                    // The parameters are handed over whether or not they describe a battle;
                    // checkBattleSetUp finds nothing to check in those of a pure dialogue event.
                    checkBattleSetUp(params, where, file, ctx);
                    // A dialogue that is not shipped, or lacks the conversation, closes as soon as it opens.
                    const std::string dialogId = engine::getId(params, "dialogId");
                    // Two cases need no look at a dialogue: there is no dialogue id, or the
                    // parameters have a "cellPosition".
                    if (dialogId.empty() || engine::hasField(params, "cellPosition")) {
                        continue;
                    }
                    const std::string dialogue = "initData/Dialogs/Dialog_" + dialogId + ".json";
                    // Tested before loading, so that an absent file gives a problem that names the
                    // event opening it, and the search for the conversation is skipped.
                    if (!std::filesystem::exists(ctx.options().resDir / dialogue)) {
                        ctx.problem(file, where + " opens " + dialogue + ", which is not shipped");
                        continue;
                    }
                    std::string conversation = engine::getId(params, "conversationId");
                    // An event that names no conversation is checked for the first one, "1".
                    conversation = conversation.empty() ? "1" : conversation;
                    const std::optional<Record> shipped = loadObject({dialogue, ctx.options().resDir, false});
                    bool held = false;
                    for (const Record& entry :
                         shipped ? engine::getArray(*shipped, "conversations") : Record::array()) {
                        held = held || engine::getId(entry, "id") == conversation;
                    }
                    // A file that is there but cannot be read is left alone here, since nothing
                    // can be said about the conversations it holds.
                    if (shipped && !held) {
                        ctx.problem(file, where + " opens the conversation \"" + conversation + "\" of " + dialogue +
                                              ", which it does not hold");
                    }
                }
            }
        }
    }
}

// The timed presents the mail manager keeps running: both groups, each present with an id and a wait.
void checkShopPresents(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    // The groups are kept in a local because `group` below points into them. A loop over a
    // temporary would leave that pointer without a target once the search has ended.
    const Record groups = engine::getArray(engine::getRecord(record, "surprises"), "objects");
    for (const char* wanted : {"presents", "sciencebox"}) {
        const Record* group = nullptr;
        for (const Record& entry : groups) {
            if (engine::getId(entry, "id") == wanted) {
                group = &entry;
                // Stops at the first group with the id; a second one of the same name would not be
                // looked at.
                break;
            }
        }
        if (!group || engine::getArray(*group, "objects").empty()) {
            ctx.problem(file, std::string("surprises has no presents in the group \"") + wanted + "\"");
            continue;
        }
        for (const Record& present : engine::getArray(*group, "objects")) {
            const std::string id = engine::getId(present, "id");
            const Record& seconds = engine::field(engine::field(present, "price"), "seconds");
            if (id.empty()) {
                ctx.problem(file, std::string("a present of \"") + wanted + "\" has no id");
            } else if (!seconds.is_number() || seconds.get<double>() < 0) {
                ctx.problem(file, "present \"" + id + "\" has no whole price.seconds");
            }
        }
    }
}

// The beginning of each shop picture's path. The full name is this folder, a prefix that may be
// empty, the entry's image and "@2x.png".
const std::string kShopPictures = "GameResources/interface/shop/";

// A locale key of an entry's viewParams, when the entry must have it.
void requireShopText(const Record& view, const char* key, const std::string& where, const std::string& file,
                     DataCheckContext& ctx)
{
    // An absent key and an empty one are treated alike. The value is a text key, so it is not
    // shown as it stands but looked for among the interface texts.
    const std::string text = engine::getString(view, key);
    if (text.empty()) {
        ctx.problem(file, where + " has no viewParams." + key);
    } else {
        ctx.requireTextKey(text, file);
    }
}

// The picture an entry's viewParams.image names, in the shop folder with that prefix.
void requireShopPicture(const Record& view, const std::string& prefix, const std::string& where,
                        const std::string& file, DataCheckContext& ctx)
{
    const std::string image = engine::getString(view, "image");
    if (image.empty()) {
        ctx.problem(file, where + " has no viewParams.image");
    } else {
        ctx.requireAsset(kShopPictures + prefix + image + "@2x.png", file);
    }
}

// The levels entries: the slow and the hard switch, one item each, and the autorunner.
void checkShopLevels(const Record& entries, const std::string& file, DataCheckContext& ctx)
{
    // The switches are collected during the loop and judged at the end, since a single entry
    // cannot tell whether its counterpart is there.
    std::vector<std::string> switches;
    bool autorunner = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Record& entry = entries[i];
        const std::string id = engine::getString(entry, "id");
        const std::string where = "levels entry " + std::to_string(i + 1) + " (\"" + id + "\")";
        const Record view = engine::getRecord(entry, "viewParams");
        requireShopText(view, "title", where, file, ctx);
        requireShopPicture(view, "", where, file, ctx);
        if (id == "autorunner") {
            autorunner = true;
            requireShopText(view, "description", where, file, ctx);
            requireShopText(view, "boughtTitle", where, file, ctx);
            requireShopPicture(view, "shop-machinery-", where, file, ctx);
        } else if (id == "levels") {
            const Record items = engine::getArray(entry, "objects");
            // With no item or more than one the name stays empty, and the next test refuses it
            // like an unknown one. So one problem covers a wrong number and a wrong name.
            const std::string item = items.size() == 1 ? engine::getString(items[0], "id") : "";
            if (item != "levelslow" && item != "levelshard") {
                ctx.problem(file, where + " does not hold one switch, \"levelslow\" or \"levelshard\"");
                // The entry does not reach `switches`, so the comparison at the end reports the
                // set as incomplete as well.
                continue;
            }
            switches.push_back(item);
            const Record itemView = engine::getRecord(items[0], "viewParams");
            requireShopText(itemView, "title", where + " item", file, ctx);
            requireShopText(itemView, "description", where + " item", file, ctx);
            requireShopPicture(itemView, "", where + " item", file, ctx);
        } else {
            ctx.problem(file, where + " is no page kind of the levels");
        }
    }
    // Sorted so that the order of the two in the file does not matter. The comparison is with the
    // sorted pair, "levelshard" before "levelslow", and also fails if one of them is there twice,
    // because the lengths differ.
    std::sort(switches.begin(), switches.end());
    if (switches != std::vector<std::string>{"levelshard", "levelslow"}) {
        ctx.problem(file, "levels does not hold the two switches \"levelslow\" and \"levelshard\" once each");
    }
    if (!autorunner) {
        ctx.problem(file, "levels has no \"autorunner\" entry");
    }
}

// The robots entries: a known class, a unit, reagent or ship the catalogues have, and their pictures.
void checkShopRobots(const Record& entries, const std::string& file, DataCheckContext& ctx)
{
    // The classes that are crew or pandalorec units. They are looked up in a catalogue like
    // "shopships" and "reagents", while "resources" has no catalogue and "sale" is only a picture.
    static const std::set<std::string> units{"workers", "soldiers", "spacesuits", "pandalorec"};
    for (size_t i = 0; i < entries.size(); ++i) {
        const Record& entry = entries[i];
        const std::string kind = engine::getString(entry, "class");
        const std::string id = engine::getId(entry, "id");
        const std::string where = "robots entry " + std::to_string(i + 1) + " (\"" + kind + "\" \"" + id + "\")";
        const Record view = engine::getRecord(entry, "viewParams");
        if (kind == "sale") {
            requireShopPicture(view, "", where, file, ctx);
            // A sale entry sells no object of its own, so its picture is all there is to check.
            continue;
        }
        if (!units.count(kind) && kind != "shopships" && kind != "resources" && kind != "reagents") {
            ctx.problem(file, where + " is of no known class");
            continue;
        }
        requireShopPicture(view, "shop-machinery-", where, file, ctx);
        if (units.count(kind) || kind == "shopships" || kind == "reagents") {
            // The class serves directly as the name of a catalogue family in unitEntry, which
            // finds the file for it. An empty id is not looked up and counts as unknown.
            const Record* known = id.empty() ? nullptr : unitEntry(kind, id, ctx);
            const std::string typeId = engine::getId(entry, "typeId");
            if (!known) {
                // A type is checked only if the entry names one and the found object has types at
                // all; units without types pass with their id alone.
                ctx.problem(file, where + " names an id the " + kind + " catalogue lacks");
            } else if (!typeId.empty() && engine::findField(*known, "types") &&
                       !engine::findField(engine::field(*known, "types"), typeId)) {
                ctx.problem(file, where + " names the type \"" + typeId + "\" the " + kind + " catalogue lacks");
            }
        }
        // The money generator is shown with its own captions and a second picture without a
        // prefix, in addition to the "shop-machinery-" one asked for above. checkShopOffers leaves
        // it out for that reason.
        if (kind == "resources" && id == "moneygenerator") {
            requireShopText(view, "title", where, file, ctx);
            requireShopText(view, "description", where, file, ctx);
            requireShopText(view, "boughtTitle", where, file, ctx);
            requireShopPicture(view, "", where, file, ctx);
        }
    }
}

// The main resources: a shop price or grant in any other resource is shown but never charged or granted.
bool isMainResourceName(const std::string& name)
{
    return ManagerObjects::defaultMainResources().contains(name);
}

// A price or features record of the shop names main resources only, each with an amount (a price a number, a
// grant also a pattern).
void requireMainResources(const Record& record, const std::string& where, const std::string& file,
                          DataCheckContext& ctx, bool numbersOnly)
{
    // With `numbersOnly` a price must be a plain number. A grant may also be a text, as long as it
    // is read as a number or pattern and is no multiplier. The sign of the amount is not judged
    // here.
    for (const auto& [name, amount] : record.items()) {
        if (!isMainResourceName(name)) {
            ctx.problem(file, where + " names \"" + name + "\", no main resource");
        } else if (const std::optional<ParsedValue> parsed = Resource::parseValue(amount);
                   !amount.is_number() && (numbersOnly || !parsed || !parsed->number || parsed->isMultiplier())) {
            ctx.problem(file, where + " has no amount of " + name + ": " + amount.dump());
        }
    }
}

// Every reference of a stock grant builds in its family, and no container is empty (the stock refuses one after
// the price is paid).
void checkStockGrant(const Record& stock, const std::string& where, const std::string& file, DataCheckContext& ctx)
{
    // Created for each grant and gone at its end, because the callers do not need a factory for
    // anything else. The grant is sorted by stock group, then family, then a list of references.
    ScopedGameFactory factory(ctx);
    for (const auto& [group, families] : stock.items()) {
        if (!families.is_object()) {
            ctx.problem(file, where + " stock group \"" + group + "\" is no record of families");
            continue;
        }
        for (const auto& [family, references] : families.items()) {
            if (!references.is_array()) {
                ctx.problem(file, where + " stock " + family + " is no list");
                continue;
            }
            for (const Record& reference : references) {
                const std::string named = where + " stock " + family + " \"" + engine::getId(reference, "id") + "\"";
                // A reference that is no record becomes an empty one. It cannot be built then and
                // is reported below in the same way as a wrong id.
                Record plain = reference.is_object() ? reference : Record::object();
                // The count tells how many pieces are granted and not which object is meant. It is
                // taken off a copy, because the test below expects exactly one object, while the
                // original is still needed for the check of the count.
                plain.erase("count");
                const auto built = factory.objects().gameUnits(GameUnitsParams{Record::array({plain}), family});
                if (built.size() != 1) {
                    ctx.problem(file, named + " cannot be built");
                    continue;
                }
                const Resource* fullness =
                    built.front()->getCurrentObjectForOption(ResourceTypes::type("features", "fullness"));
                // Only containers need a fullness above 0; other families may have no such option.
                // The pointer is tested before its value is read.
                if (family == "containers" && (!fullness || engine::asNumber(fullness->getValue()) <= 0)) {
                    ctx.problem(file, named + " is an empty container, which the stock refuses");
                }
                // A reference without a count passes. One that is present must be at least 1, so 0
                // is reported.
                if (engine::hasField(reference, "count") && engine::getNumber(reference, "count") < 1) {
                    ctx.problem(file, named + " has a count below 1");
                }
            }
        }
    }
}

// The robots offers sold for main resources: their prices and grants, the reagents' texts, the crew's captions.
void checkShopOffers(const Record& entries, const std::string& file, DataCheckContext& ctx)
{
    // The second pass over the same entries as checkShopRobots, which has already dealt with the
    // class, the catalogue and the "shop-machinery-" picture. This one follows what is paid and
    // what is given.
    for (size_t i = 0; i < entries.size(); ++i) {
        const Record& entry = entries[i];
        const std::string kind = engine::getString(entry, "class");
        const std::string where =
            "robots entry " + std::to_string(i + 1) + " (\"" + kind + "\" \"" + engine::getId(entry, "id") + "\")";
        const Record view = engine::getRecord(entry, "viewParams");
        // The optional name is checked for entries of each class, before the others are sorted
        // out.
        if (engine::hasField(view, "name")) {
            requireShopText(view, "name", where, file, ctx);
        }
        if (kind != "resources" && kind != "reagents") {
            continue;
        }
        // Its captions and pictures are covered by checkShopRobots, and the price and grant below
        // are not asked of it.
        if (engine::getId(entry, "id") == "moneygenerator") {
            continue;
        }
        requireMainResources(engine::getRecord(entry, "price"), where + " price", file, ctx, true);
        const Record result = engine::getRecord(entry, "result");
        // The features come first: if an entry has both, its stock is not examined here. An entry
        // needs at least one of the two, or the player would pay and receive nothing.
        if (engine::hasField(result, "features")) {
            const Record features = engine::getRecord(result, "features");
            requireMainResources(features, where + " result.features", file, ctx, false);
            // The page shows the grant beside the resource panel's icon.
            for (const auto& [name, amount] : features.items()) {
                ctx.requireAsset("GameResources/interface/resourcePanel-" + name + "@2x.png", file);
            }
        } else if (engine::hasField(result, "stock")) {
            checkStockGrant(engine::getRecord(result, "stock"), where, file, ctx);
        } else {
            ctx.problem(file, where + " grants nothing");
        }
        // A third picture for the same image name, now with "shop-resources-". An absent image has
        // already been reported by checkShopRobots.
        ctx.requireAsset(kShopPictures + "shop-resources-" + engine::getString(view, "image") + "@2x.png", file);
        if (kind == "reagents") {
            requireShopText(view, "title", where, file, ctx);
            requireShopText(view, "description", where, file, ctx);
            requireShopText(view, "boughtDescription", where, file, ctx);
        }
    }
}

// The gifts' grants, texts and pictures: each present's box skeleton opens, its components are "1:3" or "2:6".
void checkShopGifts(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    // Complements checkShopPresents, which asks for ids and waits: here the content of each gift
    // and the way it is shown are checked. The other groups of the surprises are passed over.
    for (const Record& group : engine::getArray(engine::getRecord(record, "surprises"), "objects")) {
        const std::string kind = engine::getId(group, "id");
        if (kind != "presents" && kind != "sciencebox") {
            continue;
        }
        for (const Record& gift : engine::getArray(group, "objects")) {
            const std::string where = kind + " \"" + engine::getId(gift, "id") + "\"";
            const Record result = engine::getRecord(gift, "result");
            const Record view = engine::getRecord(gift, "viewParams");
            requireMainResources(engine::getRecord(result, "features"), where + " result.features", file, ctx, false);
            if (kind == "sciencebox") {
                requireShopText(view, "title", where, file, ctx);
                requireShopText(view, "description", where, file, ctx);
                requireShopPicture(view, "", where, file, ctx);
                // The first option holds the rate, and its "k" is a part of the icon's name. With
                // an empty list there is no element to read, so it is reported instead.
                const Record options = engine::getArray(view, "infoOptions");
                if (options.empty()) {
                    ctx.problem(file, where + " has no rate in viewParams.infoOptions");
                } else {
                    ctx.requireAsset("GameResources/interface/price-" + engine::getString(options[0], "k") + "@2x.png",
                                     file);
                }
                // The science box has no skeleton and no components to check; what follows is for
                // the presents alone.
                continue;
            }
            if (engine::hasField(result, "components")) {
                const std::string components = engine::getString(result, "components");
                if (components != "1:3" && components != "2:6") {
                    ctx.problem(file, where + " has components \"" + components + "\", neither \"1:3\" nor \"2:6\"");
                }
            }
            requireShopText(view, "description", where, file, ctx);
            for (const Record& option : engine::getArray(view, "infoOptions")) {
                ctx.requireAsset("GameResources/interface/info-" + engine::getString(option, "k") + "@2x.png", file);
            }
            const std::string spine = engine::getString(view, "spine");
            if (spine.empty()) {
                ctx.problem(file, where + " names no box skeleton in viewParams.spine");
                continue;
            }
            // The skeleton and its atlas share one name but not the ending: the json has no "@2x",
            // the atlas does.
            const std::string skeleton = "GameResources/animations/presents/" + spine + ".json";
            ctx.requireAsset("GameResources/animations/presents/" + spine + "@2x.atlas", file);
            const std::optional<Record> data = ctx.loadShipped(skeleton);
            // The json is read and not just asked for, because a file without the animation "open"
            // would look complete from outside. If it does not load, this test is skipped.
            if (data && !engine::field(engine::field(*data, "animations"), "open").is_object()) {
                ctx.problem(file, where + "'s skeleton " + skeleton + " has no animation \"open\"");
            }
        }
    }
}

// The shop: three categories with their captions and pictures, the surprises in their fixed order, the levels'
// switches, the robots by class, and the timed presents.
void checkShopData(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    // The three categories share a frame of caption, picture and list. Their contents differ and
    // go to functions of their own at the end.
    for (const char* key : {"surprises", "levels", "robots"}) {
        const Record& category = engine::field(record, key);
        if (!engine::field(category, "objects").is_array()) {
            ctx.problem(file, std::string("the category \"") + key + "\" has no list of objects");
            // A category without its list is reported once and its caption and picture are left
            // out; the checks further down then get an empty list for it.
            continue;
        }
        const Record view = engine::getRecord(category, "viewParams");
        requireShopText(view, "title", std::string("the category \"") + key + "\"", file, ctx);
        requireShopPicture(view, "", std::string("the category \"") + key + "\"", file, ctx);
    }
    const Record surprises = engine::getArray(engine::getRecord(record, "surprises"), "objects");
    std::vector<std::string> order;
    for (const Record& entry : surprises) {
        order.push_back(engine::getString(entry, "id"));
        requireShopPicture(engine::getRecord(entry, "viewParams"), "", "surprises entry \"" + order.back() + "\"", file,
                           ctx);
    }
    // Compares the whole list, so an extra entry, a repeated one or a different order are all
    // reported, and by the same problem.
    if (order != std::vector<std::string>{"presents", "sciencebox", "promocode", "registration"}) {
        ctx.problem(file,
                    "surprises are not \"presents\", \"sciencebox\", \"promocode\", \"registration\" in this order");
    }
    checkShopLevels(engine::getArray(engine::getRecord(record, "levels"), "objects"), file, ctx);
    checkShopRobots(engine::getArray(engine::getRecord(record, "robots"), "objects"), file, ctx);
    checkShopPresents(record, file, ctx);
    // The robots' entries are handed out twice, first for class and pictures and then for price
    // and grant. checkShopOffers relies on the first pass for problems it does not repeat itself.
    checkShopOffers(engine::getArray(engine::getRecord(record, "robots"), "objects"), file, ctx);
    checkShopGifts(record, file, ctx);
}

// The intro comic: every page's picture and every caption's text in each language.
void checkComics(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    // Loaded once for the whole comic. If the file does not load, each caption is reported as
    // having no text.
    const std::optional<Record> texts = ctx.loadShipped("initData/Locales/Books/Comics.json");
    const Record pages = engine::getArray(record, "conversations");
    if (pages.empty()) {
        ctx.problem(file, "has no pages");
    }
    for (const Record& page : pages) {
        const std::string where = "page " + engine::getId(page, "id");
        for (const Record& question : engine::getArray(page, "questions")) {
            const std::string picture = engine::getString(engine::getRecord(question, "imageData"), "key");
            if (!picture.empty()) {
                ctx.requireAsset("GameResources/books/" + picture + ".jpg", file);
            }
        }
        for (const Record& answer : engine::getArray(page, "answers")) {
            const std::string key = engine::getString(engine::getRecord(answer, "titleData"), "key");
            // The languages are written out here instead of being taken from kLanguages, so a new
            // language has to be added at this place too.
            for (const char* language : {"en", "ru", "de"}) {
                // An answer without a caption key is left alone, as a page may have none. The
                // books further down treat an empty key as a problem.
                if (!key.empty() && (!texts || !engine::findField(engine::field(*texts, language), key))) {
                    ctx.problem(file, where + ": the caption \"" + key + "\" has no text in " + language);
                }
            }
        }
    }
}

// A book the reader shows: chapters numbered "1" to n, each with its label, name and page text in every
// language and its picture (`picture` gives the file of an image key).
void checkBookChapters(const Record& book, const std::string& where, const std::optional<Record>& texts,
                       const std::function<std::string(const std::string&)>& picture, const std::string& file,
                       DataCheckContext& ctx)
{
    const Record chapters = engine::getArray(book, "conversations");
    if (chapters.empty()) {
        ctx.problem(file, where + "has no chapters");
    }
    // The position counts, not just that the number exists: the third chapter must have the id
    // "3". A chapter left out in the middle therefore reports each one after it.
    for (size_t i = 0; i < chapters.size(); ++i) {
        const Record& chapter = chapters[i];
        const std::string id = engine::getId(chapter, "id");
        const std::string at = where + "chapter \"" + id + "\"";
        if (id != std::to_string(i + 1)) {
            ctx.problem(file, at + " stands where chapter \"" + std::to_string(i + 1) + "\" belongs");
        }
        const Record questions = engine::getArray(chapter, "questions");
        const Record answers = engine::getArray(chapter, "answers");
        // Only the first question and the first answer are read: the question gives the label and
        // name, the answer the page text and the picture. With either absent there is nothing to
        // index, so the chapter is left here.
        if (questions.empty() || answers.empty()) {
            ctx.problem(file, at + " has no title or no page");
            continue;
        }
        const Record title = engine::getRecord(questions[0], "titleData");
        const Record page = engine::getRecord(answers[0], "titleData");
        // Three keys in each language. An empty key fails like an unknown one, so each chapter
        // must have all three.
        for (const std::string& key :
             {engine::getString(title, "key"), engine::getString(title, "subTitle"), engine::getString(page, "key")}) {
            for (const std::string& language : kLanguages) {
                if (key.empty() || !texts || !engine::findField(engine::field(*texts, language), key)) {
                    ctx.problem(file, at + ": the text \"" + key + "\" is missing in " + language);
                }
            }
        }
        const std::string image = engine::getString(engine::getRecord(answers[0], "imageData"), "key");
        // A page may have no picture. Where there is one, the caller's function decides on folder,
        // language and ending.
        if (!image.empty()) {
            ctx.requireAsset(picture(image), file);
        }
    }
}

// The manual: one book per language, pictures per language.
void checkManual(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    const std::optional<Record> texts = ctx.loadShipped("initData/Locales/Books/Manual.json");
    for (const std::string& language : kLanguages) {
        const Record* book = engine::findField(record, language);
        if (!book || !book->is_object()) {
            ctx.problem(file, "has no book in " + language);
            continue;
        }
        // The texts are shared by all the books, and checkBookChapters asks for each key in each
        // language. A key used only in one language's book thus needs its text in the others as
        // well. The image key "x" in the language "en" leads to "x_en.jpg".
        checkBookChapters(
            *book, language + ": ", texts,
            [&language](const std::string& key) { return "GameResources/books/" + key + "_" + language + ".jpg"; },
            file, ctx);
    }
}

// Any other book: one for every language, pictures shared.
void checkBook(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    // The name of the book file is also the name of its text file: "initData/Books/History.json"
    // takes its texts from "initData/Locales/Books/History.json". Another book therefore needs
    // only a row in fileChecks().
    const std::string id = std::filesystem::path(file).stem().string();
    const std::optional<Record> texts = ctx.loadShipped("initData/Locales/Books/" + id + ".json");
    checkBookChapters(
        record, "", texts, [](const std::string& key) { return "GameResources/books/" + key + ".png"; }, file, ctx);
}

// The units of the video intro's parade are crew units of the catalogue.
void checkIntroUnits(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    const Record objects = engine::getRecord(record, "objects");
    // The ids come straight from the video's own list of stages, so a change there is checked
    // against the catalogue without touching this function.
    for (const auto& stage : ManagerVideo::introStages()) {
        for (const IntroUnit& unit : stage) {
            if (!engine::findField(objects, unit.id)) {
                ctx.problem(file, "has no unit \"" + unit.id + "\" for the video intro");
            }
        }
    }
}

// A crew member's evolutions: targets of the crew catalogue, at most three kinds of components of classes 1 to 6
// that the component catalogue has, and main-resource prices that cost.
void checkCrewEvolutions(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    const Record objects = engine::getRecord(record, "objects");
    // Filled at the first evolution that needs components and then kept, so a catalogue without
    // any does not load the file. If it cannot be read an empty record is kept, which stops
    // further tries and makes each component unknown.
    std::optional<Record> classes;
    std::set<std::string> mainNames;
    for (const ResourceType* type : GameModel::mainResourceTypes()) {
        mainNames.insert(type->name);
    }
    for (const auto& [id, unit] : objects.items()) {
        const Record evolution = engine::getRecord(engine::getRecord(unit, "convertation"), "evolution");
        for (const char* category : {"improve", "retrain"}) {
            const Record entries = engine::getArray(evolution, category);
            for (size_t k = 0; k < entries.size(); ++k) {
                const Record& entry = entries[k];
                const std::string where = "object \"" + id + "\" " + category + " " + std::to_string(k + 1) + ": ";
                const std::string target = engine::getString(entry, "id");
                // The target is looked up among the objects of the same file, since an evolution
                // turns one crew member into another.
                if (!engine::findField(objects, target)) {
                    ctx.problem(file, where + "target \"" + target + "\" is no crew member");
                }
                const Record needs = engine::getArray(entry, "components");
                if (needs.size() > 3) {
                    ctx.problem(file, where + "needs " + std::to_string(needs.size()) +
                                          " kinds of components, not 3 at most");
                }
                if (!needs.empty() && !classes) {
                    const std::optional<Record> read = ctx.loadShipped("initData/Resources/Components_v4.json");
                    classes = read ? engine::getRecord(*read, "objects") : Record::object();
                }
                for (const Record& need : needs) {
                    const std::string classId = engine::getString(need, "id");
                    const std::string typeId = engine::getString(need, "typeId");
                    // A class id that is no number reads as the default 0 and so falls outside 1
                    // to 6, like a real 0 or 7. Only a class inside the range is then looked for
                    // in the catalogue.
                    const double number = engine::asNumber(Record(classId), 0);
                    const Record types = engine::getRecord(engine::getRecord(*classes, classId), "types");
                    if (number < 1 || number > 6) {
                        ctx.problem(file, where + "component class \"" + classId + "\" is not one of 1 to 6");
                    } else if (!engine::findField(types, typeId)) {
                        ctx.problem(file,
                                    where + "component \"" + classId + "/" + typeId + "\" is not in the catalogue");
                    }
                    // An absent count reads as 0 and is reported, so each component has to say how
                    // many are needed.
                    if (engine::getNumber(need, "count", 0) < 1) {
                        ctx.problem(file, where + "component \"" + classId + "/" + typeId + "\" has no count");
                    }
                }
                const Record price = engine::getRecord(entry, "price");
                for (const auto& [name, amount] : price.items()) {
                    // Names outside the main resources are passed over. For the others the amount
                    // must be below 0: -10 passes, while 0 and a text are reported. This is
                    // stricter than requireCosts, where 0 is accepted.
                    if (mainNames.count(name) && !(amount.is_number() && amount.get<double>() < 0)) {
                        ctx.problem(file, where + "price of \"" + name + "\" is no cost (not negative)");
                    }
                }
            }
        }
    }
}

} // namespace

// One row ties a path pattern to one function, and a file can match several rows: the crew file
// "Spacesuits_v4.json" gets the shape check, the unit check, the intro check and the evolution
// check. A function written for a wide pattern has to tell apart the files in it that need other
// treatment, as checkContentTexts and checkUnitCatalogue do.
const std::vector<FileCheck>& fileChecks()
{
    static const std::vector<FileCheck> table = {
        {"initData/Locales/Interface.json", checkInterfaceTexts},
        {"initData/Dialogs/*.json", checkDialogFile},
        {"initData/quests/*.json", checkQuestBook},
        {"initData/Locales/*.json", checkContentTexts},
        {"initData/Locales/*/*.json", checkContentTexts},
        {"initData/Units/*.json", checkCatalogue},
        {"initData/Units/*.json", checkUnitCatalogue},
        {"initData/StartShips_v3.json", checkStartShips},
        {"initData/StartGalaxy.json", checkStartGalaxy},
        {"initData/Resources/Missions.json", checkMissionsTable},
        {"initData/Buildings/*.json", checkCatalogue},
        {"initData/Buildings/*.json", checkBuildingCatalogue},
        {"initData/Resources/Containers.json", checkContainerCatalogue},
        {"initData/Resources/Weapons_*.json", checkWeaponCatalogue},
        {"initData/Resources/Components_*.json", checkComponentCatalogue},
        {"initData/Books/Tutorial.json", checkTutorialScript},
        {"initData/Resources/Reagents.json", checkImplantCatalogue},
        {"initData/Galaxy/Galaxy.json", checkCatalogue},
        {"initData/Galaxy/Galaxy.json", checkGalaxy},
        {"initData/Galaxy/PlanetSystem_*.json", checkPlanetSystem},
        {"GenGalaxy/gen_galaxy.json", checkGenGalaxy},
        {"initData/CircsEvents.json", checkCircsEvents},
        {"initData/Shop_v3.json", checkShopData},
        {"initData/Books/Comics.json", checkComics},
        {"initData/Books/Manual.json", checkManual},
        {"initData/Books/History.json", checkBook},
        {"initData/Units/Spacesuits_v4.json", checkIntroUnits},
        {"initData/Units/Spacesuits_v4.json", checkCrewEvolutions},
    };
    return table;
}

} // namespace tools
