/*
 * Checks that preferences survive a reload, that a damaged file reads as empty, and that values
 * are kept for the run when they cannot be written. The fixture points VORLUNE_DATA_DIR at a fresh
 * folder and reloads, since the store keeps its values in memory between reloads.
 */
#include "support/DeepJson.hpp"
#include "support/ScopedEnv.hpp"
#include "support/TestFolder.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/prefs.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
namespace prefs = engine::prefs;

namespace {

// Each test gets its own documents folder, so the store starts empty.
class Prefs : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = testsupport::freshTestFolder();
        env_.emplace("VORLUNE_DATA_DIR", dir_.c_str());
        prefs::reload();
    }
    // The variable has to be restored before the reload, or the store would stay tied to this
    // test's folder.
    void TearDown() override
    {
        env_.reset();
        prefs::reload();
    }
    fs::path file() const { return dir_ / "preferences.json"; }

    fs::path dir_;
    // Optional, so that TearDown() can end it before the fixture itself is destroyed.
    std::optional<ScopedEnv> env_;
};

} // namespace

TEST_F(Prefs, ValuesPersistAcrossReloadsByCategory)
{
    EXPECT_FALSE(prefs::getString("app", "lang").has_value());
    ASSERT_TRUE(prefs::setString("app", "lang", "ru"));
    ASSERT_TRUE(prefs::setBool("app", "is_sound_on", false));
    ASSERT_TRUE(prefs::setString("other", "lang", "de"));
    ASSERT_TRUE(prefs::setString("app", "suspendTime", "1766700000"));

    prefs::reload();
    EXPECT_EQ(prefs::getString("app", "lang"), "ru");
    EXPECT_EQ(prefs::getString("other", "lang"), "de");
    EXPECT_EQ(prefs::getBool("app", "is_sound_on"), false);
    // A stored bool can be read as text, but "ru" below is no bool and reads as absent.
    EXPECT_EQ(prefs::getString("app", "is_sound_on"), "false");
    EXPECT_EQ(prefs::getString("app", "suspendTime"), "1766700000");
    EXPECT_FALSE(prefs::getBool("app", "lang").has_value());

    ASSERT_TRUE(prefs::setString("app", "lang", "en"));
    ASSERT_TRUE(prefs::remove("app", "suspendTime"));
    // Removing a key that does not exist counts as success.
    EXPECT_TRUE(prefs::remove("app", "never-set"));
    prefs::reload();
    EXPECT_EQ(prefs::getString("app", "lang"), "en");
    EXPECT_FALSE(prefs::getString("app", "suspendTime").has_value());

    // The file is replaced whole: no temporary file stays in the folder.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) {
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST_F(Prefs, DamagedStoreReadsEmptyWithOneLineAndIsRewritten)
{
    // Well-formed JSON, but nested 100000 levels deep, so it must be turned down for its depth.
    const std::string deep = "{\"app\": {\"lang\": \"ru\", \"x\": " + nestedArrays(100000) + "}}";
    for (const std::string& damaged : {std::string("{\"app\": {\"lang\": \"ru\""), std::string("[1, 2]"),
                                       std::string("\x01\x02garbage"), std::string("\"app\""), deep}) {
        ASSERT_TRUE(engine::writeFileAtomic(file(), damaged));
        prefs::reload();
        engine::LogCapture log;
        EXPECT_FALSE(prefs::getString("app", "lang").has_value()) << damaged.substr(0, 40);
        EXPECT_FALSE(prefs::getBool("app", "tutfin").has_value());
        // Two reads give one line: the file is read at the first access after reload(), which is
        // why the capture may start after it.
        EXPECT_EQ(log.lines().size(), 1u) << damaged.substr(0, 40);

        // Writing replaces the damaged file, so the next reload finds a good one.
        ASSERT_TRUE(prefs::setString("app", "lang", "de"));
        prefs::reload();
        EXPECT_EQ(prefs::getString("app", "lang"), "de");
    }

    // A category that is no object is replaced by one.
    ASSERT_TRUE(engine::writeFileAtomic(file(), R"({"app": 5, "ui": {"x": [1]}})"));
    prefs::reload();
    EXPECT_FALSE(prefs::getString("ui", "x").has_value());
    ASSERT_TRUE(prefs::setBool("app", "rated", true));
    EXPECT_EQ(prefs::getBool("app", "rated"), true);
}

TEST_F(Prefs, UnwritableFolderKeepsValuesForTheRun)
{
    ASSERT_TRUE(engine::writeFileAtomic(dir_ / "blocker", "x"));
    // The parent is a plain file, so the folder cannot be created whatever rights the test runs
    // with.
    ScopedEnv below("VORLUNE_DATA_DIR", (dir_ / "blocker" / "docs").c_str());
    prefs::reload();
    engine::LogCapture log;
    // The false result tells that saving failed, yet the value stays readable from memory.
    EXPECT_FALSE(prefs::setString("app", "lang", "ru"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(prefs::getString("app", "lang"), "ru");
}
