/*
 * Answers which platform the program runs on and which languages the user prefers. An override,
 * once set, replaces the detected answer completely; passing an empty optional restores detection.
 * Without one, the name comes from the build target and the languages from the locale environment
 * variables, read anew on each call.
 */
#include <engine/platform.hpp>

#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {

std::optional<std::string>& platformOverride()
{
    static std::optional<std::string> name;
    return name;
}

std::optional<LanguageSettings>& languageOverride()
{
    static std::optional<LanguageSettings> settings;
    return settings;
}

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// "ru_RU.UTF-8@euro" -> "ru_RU"; the C and POSIX locales name no language.
std::optional<std::string> identifierOf(const std::string& locale)
{
    std::string id = locale.substr(0, locale.find_first_of(".@"));
    if (id.empty() || id == "C" || id == "POSIX") {
        return std::nullopt;
    }
    return id;
}

std::optional<std::string> languageOf(const std::optional<std::string>& identifier)
{
    if (!identifier) {
        return std::nullopt;
    }
    // Without an underscore find gives npos and the whole identifier is taken: "ru_RU" gives "ru",
    // "eo" stays "eo".
    std::string language = identifier->substr(0, identifier->find('_'));
    if (language.empty()) {
        return std::nullopt;
    }
    return language;
}

} // namespace

std::string platformName()
{
    if (platformOverride()) {
        return *platformOverride();
    }
#if defined(__ANDROID__)
    return "android";
#elif defined(__APPLE__)
    return "macos";
#elif defined(_WIN32)
    return "win32";
#else
    return "linux";
#endif
}

bool isDesktop()
{
    const std::string name = platformName();
    return name == "linux" || name == "macos" || name == "win32";
}

void overridePlatformName(std::optional<std::string> name)
{
    platformOverride() = std::move(name);
}

LanguageSettings languageSettings()
{
    if (languageOverride()) {
        return *languageOverride();
    }
    // The first variable that is not empty wins; env() turns an unset variable into an empty
    // string, so unset and empty both fall through to the next.
    std::string locale = env("LC_ALL");
    if (locale.empty()) {
        locale = env("LC_MESSAGES");
    }
    if (locale.empty()) {
        locale = env("LANG");
    }
    LanguageSettings settings;
    settings.localeIdentifier = identifierOf(locale);
    settings.localeLanguage = languageOf(settings.localeIdentifier);

    // LANGUAGE is a colon-separated list of preferences; its first real entry is the interface language.
    const std::string preferred = env("LANGUAGE");
    size_t start = 0;
    // For ":de_DE:en" the empty first entry names no language, start moves to 1, and "de_DE" ends
    // the loop. For the last entry min() turns npos into the size, so start becomes size + 1 and
    // the loop stops.
    while (start <= preferred.size() && !settings.interfaceLanguage) {
        const size_t end = std::min(preferred.find(':', start), preferred.size());
        settings.interfaceLanguage = identifierOf(preferred.substr(start, end - start));
        start = end + 1;
    }
    if (!settings.interfaceLanguage) {
        settings.interfaceLanguage = settings.localeLanguage;
    }
    return settings;
}

void overrideLanguageSettings(std::optional<LanguageSettings> settings)
{
    languageOverride() = std::move(settings);
}

} // namespace engine
