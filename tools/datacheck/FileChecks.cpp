// The checks of each kind of shipped data file. A new kind of data adds its row to the table at the end.
#include "datacheck/DataCheck.hpp"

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

} // namespace

const std::vector<FileCheck>& fileChecks()
{
    static const std::vector<FileCheck> table = {
        {"initData/Locales/Interface.json", checkInterfaceTexts},
        {"initData/Locales/*.json", checkContentTexts},
        {"initData/Locales/*/*.json", checkContentTexts},
        {"initData/Units/*.json", checkCatalogue},
        {"initData/Buildings/*.json", checkCatalogue},
        {"initData/Resources/Containers.json", checkCatalogue},
        {"initData/Resources/Weapons_*.json", checkCatalogue},
        {"initData/Resources/Components_*.json", checkCatalogue},
        {"initData/Resources/Reagents.json", checkImplantCatalogue},
        {"initData/Galaxy/Galaxy.json", checkCatalogue},
    };
    return table;
}

} // namespace tools
