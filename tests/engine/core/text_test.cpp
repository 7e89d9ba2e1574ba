/*
 * Covers case mapping of UTF-8 text, positions counted in characters, and the platform and
 * language queries. The platform and language overrides stay in force between calls, so the tests
 * that set them pass std::nullopt afterwards to take them back. Environment variables are changed
 * through ScopedEnv objects that live for one table row.
 */
#include "support/ScopedEnv.hpp"

#include <engine/platform.hpp>
#include <engine/utf8.hpp>

#include <gtest/gtest.h>

TEST(CaseMapping, LatinGermanGreekCyrillic)
{
    const struct {
        const char* lower;
        const char* upper;
    } pairs[] = {
        {"hello, world 42", "HELLO, WORLD 42"},
        {"äöü àéîõ ÿ", "ÄÖÜ ÀÉÎÕ Ÿ"},
        {"łódź ćma", "ŁÓDŹ ĆMA"},
        {"привет, ёжик", "ПРИВЕТ, ЁЖИК"},
        {"щука ъ ы э ю я", "ЩУКА Ъ Ы Э Ю Я"},
        {"її є ґ ў", "ЇЇ Є Ґ Ў"},
        {"αβγ ωσ έ", "ΑΒΓ ΩΣ Έ"},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(engine::utf8Upper(p.lower), p.upper) << p.lower;
        EXPECT_EQ(engine::utf8Lower(p.upper), p.lower) << p.upper;
    }
    // These cases stay out of the table because they do not map back: ß becomes SS, and final ς
    // shares its capital with σ.
    EXPECT_EQ(engine::utf8Upper("straße"), "STRASSE");
    EXPECT_EQ(engine::utf8Lower("STRAẞE"), "straße");
    EXPECT_EQ(engine::utf8Upper("ς"), "Σ");
    // Signs without case and stray bytes stay as they are.
    EXPECT_EQ(engine::utf8Upper("× ÷ µ 日本"), "× ÷ µ 日本");
    // 0xD0 opens a two-byte sequence that b cannot complete, so b must still be treated as a
    // letter of its own.
    const std::string broken = std::string("a\xff") + "\xd0" + "b";
    EXPECT_EQ(engine::utf8Upper(broken), std::string("A\xff") + "\xd0" + "B");
}

TEST(Utf8Positions, CountCharactersNotBytes)
{
    // Six letters, a line break and three letters make 10 characters in 19 bytes. Positions start
    // at 1, so the break is 7 and "мир" begins at 8.
    const std::string text = "Привет\nмир";
    EXPECT_EQ(engine::utf8Length(text), 10u);
    EXPECT_EQ(engine::utf8Length(""), 0u);
    EXPECT_EQ(engine::utf8Length("\xff\xfe"), 2u);

    // Negative positions count from the end, so -3 is character 8. Positions outside the text are
    // clamped: 0 and -100 act as 1, and 100 acts as 10. A range that ends before it starts is
    // empty.
    const struct {
        int64_t first, last;
        const char* expected;
    } subs[] = {
        {1, 3, "При"}, {8, -1, "мир"}, {-3, -1, "мир"}, {0, 2, "Пр"}, {5, 100, "ет\nмир"},
        {4, 3, ""},    {-100, 1, "П"}, {11, 12, ""},    {7, 7, "\n"},
    };
    for (const auto& s : subs) {
        EXPECT_EQ(engine::utf8Sub(text, s.first, s.last), s.expected) << s.first << ".." << s.last;
    }
    EXPECT_EQ(engine::utf8Sub(text, 8), "мир");

    EXPECT_EQ(engine::utf8Find(text, "\n"), 7u);
    EXPECT_EQ(engine::utf8Find(text, "и"), 3u);
    // The search starts at 4, but the result still counts from the start of the text.
    EXPECT_EQ(engine::utf8Find(text, "и", 4), 9u);
    EXPECT_FALSE(engine::utf8Find(text, "и", 10).has_value());
    EXPECT_FALSE(engine::utf8Find(text, "x").has_value());
    EXPECT_FALSE(engine::utf8Find(text, "\n", 50).has_value());
}

TEST(Platform, LinuxIsDesktopAndOverridable)
{
    EXPECT_EQ(engine::platformName(), "linux");
    EXPECT_TRUE(engine::isDesktop());
    engine::overridePlatformName("android");
    EXPECT_EQ(engine::platformName(), "android");
    EXPECT_FALSE(engine::isDesktop());
    engine::overridePlatformName(std::nullopt);
    EXPECT_EQ(engine::platformName(), "linux");
}

TEST(Platform, LanguageSettingsFromTheEnvironment)
{
    // LC_ALL beats LC_MESSAGES, which beats LANG. LANGUAGE changes only the interface language:
    // its first entry is taken with its region, and a list of just ":" is skipped. Encoding and
    // modifier are cut, so "de_AT.UTF-8@euro" becomes "de_AT". C and POSIX name no language.
    const struct {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::optional<std::string> interface, localeLanguage, identifier;
    } cases[] = {
        {nullptr, nullptr, nullptr, "ru_RU.UTF-8", "ru", "ru", "ru_RU"},
        {"de_DE:en", nullptr, nullptr, "en_US.UTF-8", "de_DE", "en", "en_US"},
        {":", "de_AT.UTF-8@euro", "ru_RU", "en_GB", "de", "de", "de_AT"},
        {nullptr, nullptr, "ru_UA", "en_GB", "ru", "ru", "ru_UA"},
        {nullptr, nullptr, nullptr, "C.UTF-8", std::nullopt, std::nullopt, std::nullopt},
        {"en", nullptr, nullptr, "POSIX", "en", std::nullopt, std::nullopt},
        {nullptr, nullptr, nullptr, nullptr, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        ScopedEnv a("LANGUAGE", c.language);
        ScopedEnv b("LC_ALL", c.lcAll);
        ScopedEnv m("LC_MESSAGES", c.lcMessages);
        ScopedEnv l("LANG", c.lang);
        const auto s = engine::languageSettings();
        // A std::string cannot be built from a null pointer, so unset entries are shown as a dash.
        const std::string where = std::string(c.lang ? c.lang : "-") + " / " + (c.language ? c.language : "-");
        EXPECT_EQ(s.interfaceLanguage, c.interface) << where;
        EXPECT_EQ(s.localeLanguage, c.localeLanguage) << where;
        EXPECT_EQ(s.localeIdentifier, c.identifier) << where;
    }

    engine::overrideLanguageSettings(engine::LanguageSettings{"Russian", "en", std::nullopt});
    EXPECT_EQ(engine::languageSettings().interfaceLanguage, "Russian");
    // An override replaces the whole answer; a field left empty is not filled in from the
    // environment.
    EXPECT_FALSE(engine::languageSettings().localeIdentifier.has_value());
    engine::overrideLanguageSettings(std::nullopt);
}
