#pragma once
// Texts by key in the current language ("en", "ru" or "de"): the interface texts and the content text files.

#include <engine/platform.hpp>
#include <engine/record.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

// The current language code.
extern std::string localesLanguage;

// Section name -> (key -> text) of the current language; only the section "Interface".
using LocaleSection = std::map<std::string, std::string, std::less<>>;
extern std::map<std::string, LocaleSection, std::less<>> LOCALES_TABLE;

// The language by the stored choice (the preference "lang") or else by the device's settings.
std::string chooseLanguage(const std::optional<std::string>& storedChoice, const engine::LanguageSettings& device);

// Sets localesLanguage from the preference "lang" of "app" and the device's settings; called once at start.
void initLocalesLanguage();

// Rebuilds LOCALES_TABLE from initData/Locales/Interface.json for that language (default localesLanguage);
// a language the file does not hold reads as "en".
void loadLocales(std::optional<std::string> language = std::nullopt);

// The language the settings' language dialogue chose: the code of the first of its flags set in the transition's
// data ("settingsLanguageToEnglish" en, "...ToRussian" ru, "...ToPolish" pl, "...ToDeutsch" de), or nothing.
std::optional<std::string> settingsLanguageFor(const engine::Record& transitionData);

// The argument put in place of "%@": a text as it is, a number with up to 14 significant digits.
class LocArg {
public:
    LocArg() = default;
    LocArg(std::string_view text) : text_(text) {}
    LocArg(const char* text) : text_(text ? std::string(text) : std::string()) {}
    LocArg(const std::string& text) : text_(text) {}
    template <class N>
    requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>) LocArg(N number)
        : text_(engine::numberToText(static_cast<double>(number)))
    {
    }
    // A null record is no argument; any other value is put in as its text.
    LocArg(const engine::Record& value);

    const std::optional<std::string>& text() const { return text_; }

private:
    std::optional<std::string> text_;
};

// The text of a key in the current language with every "%@" replaced by the argument; a key no section has
// comes back unchanged.
std::string LOC(std::string_view key, const LocArg& arg = {});

// The same for a key read from a record: a missing (null) key gives "LOCALE KEY IS NIL".
template <class K>
requires std::is_same_v<K, engine::Record> std::string LOC(const K& key, const LocArg& arg = {})
{
    if (key.is_null()) {
        return "LOCALE KEY IS NIL";
    }
    return LOC(std::string_view(engine::asString(key)), arg);
}

// Content text files: the inner table of the file for that language (default localesLanguage), "en" when the
// file lacks that language, or nothing when the file is missing or unreadable or the name is no plain id.
std::optional<engine::Record> loadGalaxyLocales(std::string_view name, std::optional<std::string> language = {});
std::optional<engine::Record> loadBooksLocales(std::string_view name, std::optional<std::string> language = {});
std::optional<engine::Record> loadDialogsLocales(std::string_view id, std::optional<std::string> language = {});
std::optional<engine::Record> loadQuestsLocales(std::string_view id, std::optional<std::string> language = {});
