/*
 * Holds the current language code and the table of interface texts, and reads content text files
 * on request. loadLocales without an argument relies on localesLanguage, so initLocalesLanguage
 * has to come first; LOC then looks its keys up in the table that loadLocales filled, and answers
 * with the key itself while the table is empty. The four content loaders bypass the table and
 * share loadContentLocales, which keeps nothing between calls. Both paths choose their entry
 * through languageEntry, so English stands in for a missing language.
 */
#include "Utils/Locales.hpp"

#include "Utils/FileUtils.hpp"

#include <engine/cipher.hpp>
#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/prefs.hpp>

std::string localesLanguage = "en";
std::map<std::string, LocaleSection, std::less<>> LOCALES_TABLE;

namespace {

constexpr std::string_view kFallbackLanguage = "en";

bool contains(const std::optional<std::string>& text, std::string_view part)
{
    return text && text->find(part) != std::string::npos;
}

// The entry of a language in a text file's record, or the English one when the file lacks that language.
const engine::Record* languageEntry(const engine::Record& file, std::string_view language)
{
    const engine::Record* entry = engine::findField(file, language);
    if (entry == nullptr || entry->is_null()) {
        entry = engine::findField(file, kFallbackLanguage);
    }
    // The pointer leads into `file`, so it is good only as long as that record lives.
    return entry != nullptr && !entry->is_null() ? entry : nullptr;
}

// Returns nothing at the first step that fails: file name, read, decryption, parse or language
// lookup. With `clean` the text is parsed as it is; otherwise it goes through decryptFromBase64
// first.
std::optional<engine::Record> loadContentLocales(std::string_view folder, std::string_view prefix, std::string_view id,
                                                 bool clean, const std::optional<std::string>& language)
{
    const std::optional<std::string> fileName = idFileName(prefix, id, ".json");
    if (!fileName) {
        return std::nullopt;
    }
    const std::string path = std::string(folder) + *fileName;
    const std::optional<std::string> text = loadData(path, engine::resourceDir());
    if (!text) {
        return std::nullopt;
    }
    std::optional<engine::Record> record;
    if (clean) {
        record = engine::parseRecord(*text, path);
    } else if (const std::optional<std::string> plain = engine::decryptFromBase64(*text)) {
        record = engine::parseRecord(*plain, path);
    }
    if (!record) {
        return std::nullopt;
    }
    const engine::Record* entry = languageEntry(*record, language.value_or(localesLanguage));
    if (entry == nullptr) {
        return std::nullopt;
    }
    // A copy, because `entry` points into the local `record`.
    return *entry;
}

} // namespace

// A stored choice skips the device checks, but still passes through the reduction to a known code
// below.
std::string chooseLanguage(const std::optional<std::string>& storedChoice, const engine::LanguageSettings& device)
{
    std::optional<std::string> lang = storedChoice;
    if (!lang) {
        const auto& ui = device.interfaceLanguage;
        const auto& locale = device.localeLanguage;
        const auto& identifier = device.localeIdentifier;
        // Only the exact locale "en" ends the search here. "en_US" goes on to the Russian and
        // German checks, so with the identifier "ru_RU" it gives "ru"; when those find nothing
        // either, the result is English.
        if (locale && *locale == "en") {
            lang = "en";
        } else if (contains(locale, "ru") || contains(ui, "ru") || contains(ui, "Russian") ||
                   contains(identifier, "ru")) {
            lang = "ru";
        } else if (contains(locale, "de") || contains(ui, "de") || contains(ui, "Deutsch") ||
                   contains(identifier, "de")) {
            lang = "de";
        }
    }
    if (!lang) {
        return "en";
    }
    // The first of en, ru, de that the value holds wins.
    for (const char* code : {"en", "ru", "de"}) {
        if (contains(lang, code)) {
            lang = code;
        }
    }
    // A value holding none of the three codes, such as a stored "pl", ends as English.
    if (*lang != "en" && *lang != "ru" && *lang != "de") {
        return "en";
    }
    return *lang;
}

void initLocalesLanguage()
{
    localesLanguage = chooseLanguage(engine::prefs::getString("app", "lang"), engine::languageSettings());
}

std::optional<std::string> settingsLanguageFor(const engine::Record& transitionData)
{
    static constexpr std::pair<const char*, const char*> kFlags[] = {{"settingsLanguageToEnglish", "en"},
                                                                     {"settingsLanguageToRussian", "ru"},
                                                                     {"settingsLanguageToPolish", "pl"},
                                                                     {"settingsLanguageToDeutsch", "de"}};
    // The order of kFlags decides when several flags are set: with both the English and the German
    // flag the answer is "en".
    for (const auto& [flag, code] : kFlags) {
        if (engine::getBool(transitionData, flag)) {
            return std::string(code);
        }
    }
    return std::nullopt;
}

// The table is emptied before the file is read, so a failed read or parse leaves no texts of the
// previous language behind. A language passed in counts for this table alone: localesLanguage is
// not changed, and the content loaders go on using it by default.
void loadLocales(std::optional<std::string> language)
{
    LOCALES_TABLE.clear();
    const std::string requested = language.value_or(localesLanguage);
    for (const char* section : {"Interface"}) {
        const std::string path = std::string("initData/Locales/") + section + ".json";
        const std::optional<std::string> text = loadData(path, engine::resourceDir());
        if (!text) {
            continue;
        }
        const std::optional<engine::Record> record = engine::parseRecord(*text, path);
        if (!record) {
            continue;
        }
        const engine::Record* entry = languageEntry(*record, requested);
        if (entry == nullptr || !entry->is_object()) {
            continue;
        }
        // languageEntry does not tell whether it fell back, so the requested language is looked up
        // once more, just for the log line.
        if (const engine::Record* own = engine::findField(*record, requested); own == nullptr || own->is_null()) {
            engine::logLine(path + " has no texts in \"" + requested + "\"; they are shown in English");
        }
        LocaleSection& texts = LOCALES_TABLE[section];
        for (const auto& [key, value] : entry->items()) {
            // Values of other kinds are skipped, so LOC treats their keys as unknown.
            if (value.is_string() || value.is_number()) {
                texts[key] = engine::asString(value);
            }
        }
    }
}

LocArg::LocArg(const engine::Record& value)
{
    // A null record leaves text_ unset, and LOC then keeps "%@" in the text. An empty string is
    // different: it is an argument, and removes the placeholder.
    if (!value.is_null()) {
        text_ = value.is_string() || value.is_number() || value.is_boolean() ? engine::asString(value)
                                                                             : engine::dumpRecord(value);
    }
}

std::string LOC(std::string_view key, const LocArg& arg)
{
    std::string result(key);
    // Sections are searched in name order and the first that has the key wins.
    for (const auto& [name, section] : LOCALES_TABLE) {
        if (const auto it = section.find(key); it != section.end()) {
            result = it->second;
            break;
        }
    }
    if (const std::optional<std::string>& text = arg.text()) {
        constexpr std::string_view placeholder = "%@";
        std::string filled;
        size_t from = 0;
        // The search resumes behind the placeholder in the original text, so a "%@" inside the
        // argument is not replaced again and the loop ends. For "a %@ b" with "5", `at` is 2 and
        // `from` becomes 4: "a " and "5" are appended, then the rest " b".
        for (size_t at = result.find(placeholder); at != std::string::npos; at = result.find(placeholder, from)) {
            filled.append(result, from, at - from);
            filled += *text;
            from = at + placeholder.size();
        }
        filled.append(result, from, std::string::npos);
        result = std::move(filled);
    }
    return result;
}

std::optional<engine::Record> loadGalaxyLocales(std::string_view name, std::optional<std::string> language)
{
    return loadContentLocales("initData/Locales/Galaxy/", "", name, false, language);
}

std::optional<engine::Record> loadBooksLocales(std::string_view name, std::optional<std::string> language)
{
    return loadContentLocales("initData/Locales/Books/", "", name, false, language);
}

std::optional<engine::Record> loadDialogsLocales(std::string_view id, std::optional<std::string> language)
{
    return loadContentLocales("initData/Locales/Dialogs/", "Dialog_", id, false, language);
}

std::optional<engine::Record> loadQuestsLocales(std::string_view id, std::optional<std::string> language)
{
    // Only the quest book "e" ships as plain JSON.
    return loadContentLocales("initData/Locales/quests/", "quests_", id, id == "e", language);
}
