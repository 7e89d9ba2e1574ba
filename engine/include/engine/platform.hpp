#pragma once
// What the game asks about the device: the platform and the language settings its texts are chosen by.

#include <optional>
#include <string>

namespace engine {

// "linux" on this build ("android", "ios", "macos", "win32" elsewhere).
std::string platformName();
// True on desktop platforms (linux, macos, win32).
bool isDesktop();
// Replaces the platform name (tests of phone-only behaviour); nothing restores the real one.
void overridePlatformName(std::optional<std::string> name);

// The device's language settings; a setting the device does not supply is nothing.
struct LanguageSettings {
    // The first of the preferred interface languages ($LANGUAGE), else the locale's language.
    std::optional<std::string> interfaceLanguage;
    // The locale's language code, e.g. "ru" ($LC_ALL, else $LC_MESSAGES, else $LANG).
    std::optional<std::string> localeLanguage;
    // The locale's identifier without encoding or modifier, e.g. "ru_RU".
    std::optional<std::string> localeIdentifier;
};

LanguageSettings languageSettings();
// Replaces the device's settings (tests); nothing restores the environment's.
void overrideLanguageSettings(std::optional<LanguageSettings> settings);

} // namespace engine
