/*
 * Keeps user preferences as a two-level JSON object, category then key, in one file in the
 * documents folder. Reads go through lookup and writes through put or remove; all of them start at
 * current(), which loads the file when needed. Each change rewrites the whole file at once.
 */
#include <engine/prefs.hpp>

#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/record.hpp>

namespace engine::prefs {

namespace {

constexpr const char* kFileName = "preferences.json";

struct Store {
    std::filesystem::path path;
    Record values = Record::object();
    bool loaded = false;
};

Store& store()
{
    static Store s;
    return s;
}

// The store of the current documents folder, read on first use (and again when the folder changes).
Store& current()
{
    Store& s = store();
    const std::filesystem::path path = documentsDir() / kFileName;
    if (s.loaded && s.path == path) {
        return s;
    }
    s.path = path;
    // Set before the file is read, so a missing or damaged file is not tried again on every
    // access; the store stays empty until something is put in it.
    s.loaded = true;
    s.values = Record::object();
    const auto text = readFile(path);
    if (!text) {
        return s;
    }
    auto parsed = parseRecord(*text, "", true);
    if (!parsed || !parsed->is_object()) {
        logLine("preferences: " + path.string() + " is damaged, starting with empty preferences");
        return s;
    }
    s.values = std::move(*parsed);
    return s;
}

const Record* lookup(std::string_view category, std::string_view key)
{
    // findField gives null for a section that is not an object, so a category holding a plain
    // value reads as having no keys.
    const Record* section = findField(current().values, category);
    return section ? findField(*section, key) : nullptr;
}

bool save(Store& s)
{
    const auto result = writeFileAtomic(s.path, dumpRecord(s.values, 2));
    if (!result) {
        logLine("preferences: not saved: " + result.error);
    }
    return result.ok;
}

bool put(std::string_view category, std::string_view key, Record value)
{
    Store& s = current();
    Record& section = s.values[std::string(category)];
    // Indexing a new category creates a null, which becomes an object here. A plain value stored
    // under that name is replaced the same way.
    if (!section.is_object()) {
        section = Record::object();
    }
    section[std::string(key)] = std::move(value);
    // The new value stays in memory even when saving fails; false means only that the file was not
    // written.
    return save(s);
}

} // namespace

std::optional<std::string> getString(std::string_view category, std::string_view key)
{
    const Record* value = lookup(category, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // asString has no case for booleans and would return its fallback, so they are spelled out
    // here.
    if (value->is_boolean()) {
        return value->get<bool>() ? "true" : "false";
    }
    if (value->is_string() || value->is_number()) {
        return asString(*value);
    }
    return std::nullopt;
}

std::optional<bool> getBool(std::string_view category, std::string_view key)
{
    const Record* value = lookup(category, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    // A flag written by setString as "true" or "false" reads back as a boolean too.
    if (value->is_string()) {
        const auto& s = value->get_ref<const std::string&>();
        if (s == "true") {
            return true;
        }
        if (s == "false") {
            return false;
        }
    }
    return std::nullopt;
}

bool setString(std::string_view category, std::string_view key, std::string_view value)
{
    return put(category, key, Record(std::string(value)));
}

bool setBool(std::string_view category, std::string_view key, bool value)
{
    return put(category, key, Record(value));
}

bool remove(std::string_view category, std::string_view key)
{
    Store& s = current();
    auto section = s.values.find(category);
    if (section == s.values.end() || !section->is_object() || section->find(key) == section->end()) {
        // Removing what is not there counts as success and leaves the file untouched.
        return true;
    }
    section->erase(std::string(key));
    return save(s);
}

void reload()
{
    // The next access reads the file again and drops values in memory that were never saved.
    store().loaded = false;
}

} // namespace engine::prefs
