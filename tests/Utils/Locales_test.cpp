/*
 * Checks how a language is chosen, how interface texts are loaded and looked up, and how
 * enciphered content files are read. loadLocales fills the global LOCALES_TABLE for
 * localesLanguage or a language passed in, and LOC reads that table, so a load has to come before
 * a lookup. The content loaders return their record directly instead. Both globals outlive a test,
 * so the tests have to reset what they change.
 */
#include "Utils/Locales.hpp"
#include "support/ScopedEnv.hpp"
#include "support/TestFolder.hpp"

#include <engine/cipher.hpp>
#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/platform.hpp>
#include <engine/prefs.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using engine::Record;

namespace {

struct LanguageCase {
    const char* what;
    std::optional<std::string> stored;
    // The values stand in the order interface language, locale language, locale identifier; {}
    // leaves all three unset.
    engine::LanguageSettings device;
    const char* expected;
};

// A stored value shuts out the device: it is searched for en, ru and de in that order, and en is
// the result when none occurs. Without one, a locale language of exactly en wins, then a match for
// ru in the device settings, then one for de, then en. So {"Russian", "en", "ru_RU"} gives en, but
// {"ru", "de", "de_DE"} gives ru.
TEST(LanguageChoice, FollowsStoredChoiceThenDeviceSettings)
{
    const std::optional<std::string> none;
    const LanguageCase cases[] = {
        {"locale en wins over a Russian interface", none, {"Russian", "en", "ru_RU"}, "en"},
        {"stored ru-RU reduces to ru", "ru-RU", {}, "ru"},
        {"stored de_DE reduces to de", "de_DE", {"ru", "ru", "ru_RU"}, "de"},
        {"stored pl becomes en", "pl", {"ru", "ru", "ru_RU"}, "en"},
        {"stored value: en is tested first", "ru-en", {}, "en"},
        {"stored value: ru before de", "de-ru", {}, "ru"},
        {"stored empty text is a choice, not a gap", "", {"ru", "ru", "ru_RU"}, "en"},
        {"locale language ru", none, {std::nullopt, "ru", std::nullopt}, "ru"},
        {"interface language names Russian", none, {"Russian", "fr", "fr_FR"}, "ru"},
        {"identifier holds ru", none, {std::nullopt, "uk", "ru_UA"}, "ru"},
        {"ru is tested before de", none, {"ru", "de", "de_DE"}, "ru"},
        {"locale language de", none, {std::nullopt, "de", std::nullopt}, "de"},
        {"interface language Deutsch", none, {"Deutsch", "fr", std::nullopt}, "de"},
        {"identifier holds de", none, {std::nullopt, std::nullopt, "de_AT"}, "de"},
        {"tests are case-sensitive", none, {"RU", "DE", "RU_DE"}, "en"},
        {"locale en_US is not en but matches nothing else", none, {std::nullopt, "en_US", "en_US"}, "en"},
        {"another language", none, {"fr", "fr", "fr_FR"}, "en"},
        {"the device supplies nothing", none, {}, "en"},
    };
    for (const LanguageCase& c : cases) {
        EXPECT_EQ(chooseLanguage(c.stored, c.device), c.expected) << c.what;
    }
}

TEST(LanguageChoice, InitReadsThePreferenceAndTheDevice)
{
    engine::overrideLanguageSettings(engine::LanguageSettings{std::nullopt, "de", "de_DE"});
    engine::prefs::remove("app", "lang");
    initLocalesLanguage();
    EXPECT_EQ(localesLanguage, "de");

    // The device still reports German here, so ru can only come from the preference.
    engine::prefs::setString("app", "lang", "ru");
    initLocalesLanguage();
    EXPECT_EQ(localesLanguage, "ru");

    // No fixture cleans up after this test, so the preference, the device override and the global
    // language are put back by hand.
    engine::prefs::remove("app", "lang");
    engine::overrideLanguageSettings(std::nullopt);
    localesLanguage = "en";
}

// A resource folder of our own for each test, with the texts a test writes into it.
class LocalesTest : public testing::Test {
protected:
    void SetUp() override
    {
        res = testsupport::freshTestFolder();
        // The loaders look for their files under this folder, so the variable must be set before a
        // test loads anything; the optional delays that until the folder exists.
        resEnv.emplace("VORLUNE_RES_DIR", res.c_str());
        localesLanguage = "en";
    }
    void TearDown() override
    {
        resEnv.reset();
        LOCALES_TABLE.clear();
        localesLanguage = "en";
    }

    void write(const std::string& name, const std::string& text) const
    {
        // An ofstream creates no directories and would fail silently without them.
        fs::create_directories((res / name).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a loader opens it.
        std::ofstream(res / name, std::ios::binary) << text;
    }
    void writeInterface(const Record& record) const { write("initData/Locales/Interface.json", record.dump()); }
    // Produces the form the content loaders expect: JSON text enciphered and written as base64.
    // The interface file, by contrast, is plain JSON.
    void writeEnciphered(const std::string& name, const Record& record) const
    {
        write(name, engine::encryptToBase64(record.dump()));
    }

    fs::path res;
    std::optional<ScopedEnv> resEnv;
};

const Record kInterface = {
    {"en", {{"hello", "Hello %@ and %@"}, {"only.en", "English only"}, {"plain", "Plain"}}},
    {"ru", {{"hello", "Привет %@ и %@"}, {"plain", "Просто"}}},
    {"de", {{"hello", "Hallo %@ und %@"}, {"plain", "Einfach"}}},
};

TEST_F(LocalesTest, LooksTextsUpInTheLoadedLanguage)
{
    writeInterface(kInterface);
    loadLocales("ru");
    EXPECT_EQ(LOC("plain"), "Просто");
    EXPECT_EQ(LOC("hello", 5), "Привет 5 и 5");
    // The table is rebuilt whole: an English-only key is gone in Russian.
    EXPECT_EQ(LOC("only.en"), "only.en");

    localesLanguage = "de";
    loadLocales();
    EXPECT_EQ(LOC("plain"), "Einfach");
}

TEST_F(LocalesTest, FillsEveryPlaceholderLiterally)
{
    writeInterface(kInterface);
    loadLocales("en");
    struct Case {
        LocArg arg;
        const char* expected;
    };
    // Whole doubles print without a fraction, and 1/3 stops at 14 significant digits. An argument
    // that itself contains %@ or a replacement sequence such as $& is inserted as it is and not
    // expanded again. A null record or an empty argument leaves the placeholders standing.
    const Case cases[] = {
        {5, "Hello 5 and 5"},
        {1.0, "Hello 1 and 1"},
        {0.5, "Hello 0.5 and 0.5"},
        {1.0 / 3.0, "Hello 0.33333333333333 and 0.33333333333333"},
        {-12, "Hello -12 and -12"},
        {"50%", "Hello 50% and 50%"},
        {"%@", "Hello %@ and %@"},
        {"%1 \\0 $&", "Hello %1 \\0 $& and %1 \\0 $&"},
        {Record("Ann"), "Hello Ann and Ann"},
        {Record(7), "Hello 7 and 7"},
        {Record(), "Hello %@ and %@"},
        {{}, "Hello %@ and %@"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LOC("hello", c.arg), c.expected);
    }
    // A key no section has comes back itself, with its own placeholder filled.
    EXPECT_EQ(LOC("missing %@ key", "x"), "missing x key");
    EXPECT_EQ(LOC(Record("plain")), "Plain");
    EXPECT_EQ(LOC(Record()), "LOCALE KEY IS NIL");
}

// The fallback concerns only the table: localesLanguage keeps pl, and a single log line quotes the
// missing language.
TEST_F(LocalesTest, LanguageTheFileLacksReadsAsEnglish)
{
    writeInterface(kInterface);
    localesLanguage = "pl";
    engine::LogCapture log;
    loadLocales();
    EXPECT_EQ(LOC("plain"), "Plain");
    EXPECT_EQ(localesLanguage, "pl");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines().front().find("\"pl\""), std::string::npos) << log.lines().front();
    // A language the file holds says nothing.
    engine::LogCapture quiet;
    loadLocales("de");
    EXPECT_TRUE(quiet.lines().empty());
}

// Only a boolean true counts as set: a false flag is passed over and the text "yes" is ignored.
// With Russian false and Deutsch true the result is therefore de. Polish gives pl here, although
// chooseLanguage turns a stored pl into en.
TEST(SettingsLanguage, TheFirstFlagSetInTheDialoguesOrderNamesTheLanguage)
{
    const std::pair<Record, std::optional<std::string>> cases[] = {
        {Record{{"settingsLanguageToEnglish", true}}, "en"},
        {Record{{"settingsLanguageToRussian", true}}, "ru"},
        {Record{{"settingsLanguageToPolish", true}}, "pl"},
        {Record{{"settingsLanguageToDeutsch", true}}, "de"},
        // two set: English is tested first, then Russian, Polish, Deutsch
        {Record{{"settingsLanguageToDeutsch", true}, {"settingsLanguageToEnglish", true}}, "en"},
        {Record{{"settingsLanguageToDeutsch", true}, {"settingsLanguageToPolish", true}}, "pl"},
        {Record{{"settingsLanguageToRussian", false}, {"settingsLanguageToDeutsch", true}}, "de"},
        // none, or only flags that name no language
        {Record::object(), std::nullopt},
        {Record{{"settingsLanguageToRussian", false}}, std::nullopt},
        {Record{{"settingsLanguageToFrench", true}, {"finish", true}}, std::nullopt},
        {Record{{"settingsLanguageToRussian", "yes"}}, std::nullopt},
    };
    for (const auto& [data, expected] : cases) {
        EXPECT_EQ(settingsLanguageFor(data), expected) << data.dump();
    }
}

TEST_F(LocalesTest, UnusableInterfaceFileLeavesOnlyKeys)
{
    // nullptr means no file and has to come first, while the folder is still empty; each later
    // text overwrites the previous file. The last two parse as JSON but hold no usable en section.
    const char* files[] = {nullptr, "{ not json", "[1, 2]", R"({"ru": {"plain": "Просто"}})", R"({"en": "text"})"};
    for (const char* text : files) {
        // The stale entry proves that a failed load still empties the table; otherwise LOC would
        // return "stale" instead of the key.
        LOCALES_TABLE["Interface"]["plain"] = "stale";
        if (text) {
            write("initData/Locales/Interface.json", text);
        }
        loadLocales("en");
        EXPECT_EQ(LOC("plain"), "plain") << (text ? text : "missing file");
    }
}

TEST_F(LocalesTest, ContentLoadersDecipherTheirFilesAndPickTheLanguage)
{
    const Record texts = {{"en", {{"name", "Sun"}}}, {"ru", {{"name", "Солнце"}}}};
    writeEnciphered("initData/Locales/Galaxy/PlanetSystem_3.json", texts);
    writeEnciphered("initData/Locales/Books/Manual.json", texts);
    writeEnciphered("initData/Locales/Dialogs/Dialog_12.json", texts);
    writeEnciphered("initData/Locales/quests/quests_4.json", texts);

    // The loaders build the path from the id: "12" leads to Dialogs/Dialog_12.json and "4" to
    // quests/quests_4.json, while galaxy and book ids are the whole file name without its
    // extension. With no second argument the language is localesLanguage.
    localesLanguage = "ru";
    EXPECT_EQ(loadGalaxyLocales("PlanetSystem_3"), texts["ru"]);
    EXPECT_EQ(loadBooksLocales("Manual"), texts["ru"]);
    EXPECT_EQ(loadDialogsLocales("12"), texts["ru"]);
    EXPECT_EQ(loadQuestsLocales("4"), texts["ru"]);
    EXPECT_EQ(loadDialogsLocales("12", "en"), texts["en"]);
    // A language the file lacks reads as English.
    EXPECT_EQ(loadDialogsLocales("12", "pl"), texts["en"]);
    EXPECT_EQ(loadDialogsLocales("12", "de"), texts["en"]);
}

TEST_F(LocalesTest, OnlyQuestBookEIsPlain)
{
    const Record texts = {{"en", {{"q1", "Quest"}}}};
    write("initData/Locales/quests/quests_e.json", texts.dump());
    write("initData/Locales/quests/quests_5.json", texts.dump());
    EXPECT_EQ(loadQuestsLocales("e"), texts["en"]);
    EXPECT_EQ(loadQuestsLocales("5"), std::nullopt);

    // This overwrites the plain file. Id e is read without deciphering, so the base64 text does
    // not parse as JSON.
    writeEnciphered("initData/Locales/quests/quests_e.json", texts);
    EXPECT_EQ(loadQuestsLocales("e"), std::nullopt);
}

// The files fail at different stages: 1 is readable but has no en to fall back on, 2 was not made
// by the cipher, 3 deciphers to a JSON string rather than an object, and 4 to broken JSON. All end
// in nullopt, the same as a missing file or an id that is empty or contains a path separator.
TEST_F(LocalesTest, ContentLoadersGiveNothingForUnusableFiles)
{
    writeEnciphered("initData/Locales/Dialogs/Dialog_1.json", {{"ru", {{"a", "б"}}}});
    write("initData/Locales/Dialogs/Dialog_2.json", "bm90IGNpcGhlcg==");
    writeEnciphered("initData/Locales/Dialogs/Dialog_3.json", Record("no record"));
    write("initData/Locales/Dialogs/Dialog_4.json", engine::encryptToBase64("{ broken"));
    // Reachable only through a path that is no plain id.
    writeEnciphered("initData/Locales/Dialog_5.json", {{"en", {{"a", "b"}}}});

    const char* ids[] = {"1", "2", "3", "4", "missing", "../Dialog_5", "", "a/b"};
    for (const char* id : ids) {
        EXPECT_EQ(loadDialogsLocales(id, "en"), std::nullopt) << id;
    }
    EXPECT_EQ(loadGalaxyLocales("../Dialog_5"), std::nullopt);
}

} // namespace

namespace {

// The texts the build ships into the resource folder load as they are.
TEST(ShippedLocales, InterfaceTextsLoadInEveryLanguage)
{
    // The words differ per language, so a fallback to English, or to the key itself, would show up
    // as a mismatch.
    const std::pair<const char*, const char*> expected[] = {{"en", "Energy"}, {"ru", "Энергия"}, {"de", "Energie"}};
    for (const auto& [language, energy] : expected) {
        loadLocales(language);
        EXPECT_EQ(LOC("features.energy"), energy) << language;
    }
    LOCALES_TABLE.clear();
}

} // namespace
