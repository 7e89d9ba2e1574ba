// The checks of each kind of shipped data file. A new kind of data adds its row to the table at the end.
#include "datacheck/DataCheck.hpp"

#include "BusinessLayer/BaseObjects/BaseWeapon.hpp"
#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/GameObjects/GameContainer.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "Utils/Helpers.hpp"

#include <algorithm>
#include <cstdlib>

namespace tools {

namespace {

// Texts of a language table by their place in it ("planets.3.name"), nested tables flattened.
void flattenTexts(const Record& value, const std::string& prefix, std::map<std::string, Record>& out)
{
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            flattenTexts(child, prefix.empty() ? key : prefix + "." + key, out);
        }
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) {
            flattenTexts(value[i], prefix + "[" + std::to_string(i) + "]", out);
        }
    } else {
        out[prefix] = value;
    }
}

// Every language holds the same texts with the same "%@" placeholders; returns the flattened tables.
std::map<std::string, std::map<std::string, Record>> checkLanguages(const Record& record, const std::string& file,
                                                                    DataCheckContext& ctx)
{
    std::map<std::string, std::map<std::string, Record>> tables;
    for (const std::string& language : kLanguages) {
        const Record* table = engine::findField(record, language);
        if (table == nullptr || !table->is_object()) {
            ctx.problem(file, "has no texts for " + language);
            continue;
        }
        flattenTexts(*table, "", tables[language]);
    }
    std::set<std::string> keys;
    for (const auto& [language, table] : tables) {
        for (const auto& [key, text] : table) {
            keys.insert(key);
        }
    }
    for (const std::string& key : keys) {
        std::optional<size_t> expected;
        for (const auto& [language, table] : tables) {
            const auto it = table.find(key);
            if (it == table.end()) {
                ctx.problem(file, "text key \"" + key + "\" is missing in " + language);
                continue;
            }
            if (!it->second.is_string()) {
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
            continue;
        }
        const Record* types = engine::findField(entry, "types");
        if (types != nullptr && !types->is_object()) {
            ctx.problem(file, "the \"types\" of object \"" + id + "\" are not a map");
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
    std::map<std::string, GameObjectPtr> built;
    const Record* objects = engine::findField(record, "objects");
    if (objects == nullptr || !objects->is_object()) {
        return built;
    }
    // The factory reads the catalogue from the resource folder the game would use.
    const char* previous = std::getenv("VORLUNE_RES_DIR");
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("VORLUNE_RES_DIR", ctx.options().resDir.c_str(), 1);
    {
        ManagerObjects factory;
        for (const auto& [id, entry] : objects->items()) {
            const Record* types = engine::findField(entry, "types");
            if (types == nullptr || !types->is_object() || types->empty()) {
                ctx.problem(file, "object \"" + id + "\" has no types");
                continue;
            }
            for (const auto& [typeId, type] : types->items()) {
                GameUnitsParams params;
                params.objectsData = Record::array({Record{{"id", id}, {"typeId", typeId}}});
                params.className = family;
                auto objectsBuilt = factory.gameUnits(params);
                if (objectsBuilt.size() != 1 || !objectsBuilt.front()) {
                    ctx.problem(file, "object \"" + id + "\" type \"" + typeId + "\" cannot be built");
                    continue;
                }
                built[id + "/" + typeId] = objectsBuilt.front();
            }
        }
    }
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
    for (const std::string& key : keys) {
        if (built.count(key) == 0) {
            ctx.problem(file, what + " \"" + key + "\" is missing");
        }
    }
}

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
        if (engine::hasField(view, "title")) {
            ctx.requireTextKey(engine::getString(view, "title"), file);
        }
        const Resource* damage = weapon->getCurrentObjectForOption(ResourceTypes::type("features", "damage"));
        const Record raw = damage ? damage->_data->value("value", Record()) : Record();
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
            if (std::find(effects.begin(), effects.end(), *special) == effects.end()) {
                ctx.problem(file, where + " delivers the unknown effect \"" + *special + "\"");
            }
        }
    }
}

void checkComponentCatalogue(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    checkImplantCatalogue(record, file, ctx);
    const auto built = buildTypedCatalogue(record, "components", file, ctx);
    for (const auto& [key, object] : built) {
        if (!std::dynamic_pointer_cast<GameComponent>(object)) {
            ctx.problem(file, "component \"" + key + "\" is not built as a component");
            continue;
        }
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
    requireObjects(built, {"1/1", "1/2", "1/3", "2/1", "2/2", "2/3", "3/1", "3/2", "3/3", "4/1", "4/2", "4/3",
                           "5/1", "5/2", "5/3", "6/1", "6/2", "6/3", "9/1", "9/2", "10/1", "10/2", "11/1", "11/2",
                           "15/2"},
                   "component", file, ctx);
}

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
        if (!fullness || !(engine::asNumber(fullness->getValue()) > 0)) {
            ctx.problem(file, "container \"" + key + "\" is empty (the stock refuses a fullness of 0)");
        }
    }
    // The dialogue rewards draw container ids 1 to 3, always of type 1.
    requireObjects(built, {"1/1", "2/1", "3/1"}, "container", file, ctx);
}

void checkTutorialScript(const Record& record, const std::string& file, DataCheckContext& ctx)
{
    if (!ManagerTutorial::isUsableScript(record)) {
        ctx.problem(file, "has no first step \"" + std::string(ManagerTutorial::kFirstStep) + "\"");
    }
    const Record* callbacks = engine::findField(record, "callbacks");
    if (callbacks == nullptr || !callbacks->is_object()) {
        ctx.problem(file, "has no \"callbacks\" map");
        return;
    }
    std::set<std::string> tapKeys;
    for (const auto& [id, entry] : record.items()) {
        if (id == "callbacks") {
            continue;
        }
        std::vector<std::string> problems;
        const auto step = TutorialStep::fromRecord(id, entry, problems);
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
        if (to != nullptr) {
            const std::string target = engine::asString(*to);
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
    for (const char* key : {"circle_1", "rect_1", "rect_12", "rect_13", "rect_14", "rect_15", "rect_20",
                            "circle_21", "circle_22", "circle_23"}) {
        if (tapKeys.count(key) == 0 || !engine::findField(*callbacks, key)) {
            ctx.problem(file, "tap key \"" + std::string(key) + "\" has no hole or no callback");
        }
    }
}

} // namespace

const std::vector<FileCheck>& fileChecks()
{
    static const std::vector<FileCheck> table = {
        {"initData/Locales/Interface.json", checkInterfaceTexts},
        {"initData/Locales/*.json", checkContentTexts},
        {"initData/Locales/*/*.json", checkContentTexts},
        {"initData/Units/*.json", checkCatalogue},
        {"initData/Buildings/*.json", checkCatalogue},
        {"initData/Resources/Containers.json", checkContainerCatalogue},
        {"initData/Resources/Weapons_*.json", checkWeaponCatalogue},
        {"initData/Resources/Components_*.json", checkComponentCatalogue},
        {"initData/Books/Tutorial.json", checkTutorialScript},
        {"initData/Resources/Reagents.json", checkImplantCatalogue},
        {"initData/Galaxy/Galaxy.json", checkCatalogue},
    };
    return table;
}

} // namespace tools
