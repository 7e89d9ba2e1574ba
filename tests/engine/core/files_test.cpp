/*
 * Checks where the engine looks for its resource and data folders, and how it reads, replaces and
 * removes files there. The folder test changes environment variables inside small scopes, and the
 * others work in subfolders of the data folder. Failures are judged by what is left on disk as
 * well as by the result: old content must survive and the number of entries must not grow. Odd
 * entries such as pipes and device links must be refused with a log line instead of being opened
 * and read.
 */
#include "support/ScopedEnv.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Counts direct entries only, hidden ones included and subfolders as one each, so a temporary file
// left beside a target raises the number.
size_t entriesIn(const fs::path& dir)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) {
        ++n;
    }
    return n;
}

} // namespace

TEST(Folders, OverridesAndDefaults)
{
    // Taken before any variable changes, because the later blocks build their own paths below it.
    const fs::path base = engine::documentsDir();
    EXPECT_EQ(base, fs::path(std::getenv("VORLUNE_DATA_DIR")));

    {
        ScopedEnv res("VORLUNE_RES_DIR", "/some/res");
        EXPECT_EQ(engine::resourceDir(), fs::path("/some/res"));
    }
    {
        // Without the override only the last part of the path and its being absolute are checked,
        // as the rest depends on where the test runs.
        ScopedEnv res("VORLUNE_RES_DIR", nullptr);
        EXPECT_EQ(engine::resourceDir().filename(), "res");
        EXPECT_TRUE(engine::resourceDir().is_absolute());
    }
    {
        ScopedEnv data("VORLUNE_DATA_DIR", nullptr);
        ScopedEnv xdg("XDG_DATA_HOME", (base / "xdg").c_str());
        EXPECT_EQ(engine::documentsDir(), base / "xdg" / "vorlune");
        // Nothing in the test creates this folder, so asking for the path must have done it.
        EXPECT_TRUE(fs::is_directory(base / "xdg" / "vorlune"));
    }
    {
        ScopedEnv data("VORLUNE_DATA_DIR", nullptr);
        // A relative XDG_DATA_HOME is passed over, as the XDG rules demand, and the path falls
        // back to the one below HOME.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
        ScopedEnv home("HOME", (base / "home").c_str());
        EXPECT_EQ(engine::documentsDir(), base / "home" / ".local" / "share" / "vorlune");
        EXPECT_TRUE(fs::is_directory(base / "home" / ".local" / "share" / "vorlune"));
    }
}

TEST(Files, WriteReadRemoveExists)
{
    const fs::path dir = engine::documentsDir() / "rw";
    fs::create_directories(dir);
    const fs::path file = dir / "GameShips";

    // A missing file reads as no value, which callers can tell from the empty string that an empty
    // file gives further down.
    EXPECT_FALSE(engine::readFile(file).has_value());
    EXPECT_FALSE(engine::fileExists(file));

    // The length is given because the text holds a zero byte; without it the string would end
    // after "a". Reading must return all six bytes, with no line end or character changed.
    const std::string binary("a\0b\nc\xff", 6);
    ASSERT_TRUE(engine::writeFileAtomic(file, binary));
    EXPECT_EQ(engine::readFile(file), binary);
    EXPECT_TRUE(engine::fileExists(file));

    // Replaced whole, also by an empty text, and no temporary file stays behind.
    ASSERT_TRUE(engine::writeFileAtomic(file, "new"));
    EXPECT_EQ(engine::readFile(file), "new");
    ASSERT_TRUE(engine::writeFileAtomic(file, ""));
    EXPECT_EQ(engine::readFile(file), "");
    // The single entry is the file itself; a temporary one left by any of the three writes would
    // make it two.
    EXPECT_EQ(entriesIn(dir), 1u);

    EXPECT_TRUE(engine::removeFile(file));
    EXPECT_FALSE(engine::fileExists(file));
    // Removing a file that is already gone counts as success, so callers need not check first.
    EXPECT_TRUE(engine::removeFile(file));

    // A folder is no file.
    EXPECT_FALSE(engine::fileExists(dir));
    EXPECT_FALSE(engine::readFile(dir).has_value());
}

TEST(Files, FailedWriteReportsTheReasonAndKeepsTheOldFile)
{
    const fs::path dir = engine::documentsDir() / "fail";
    fs::create_directories(dir);
    const fs::path blocker = dir / "plain";
    ASSERT_TRUE(engine::writeFileAtomic(blocker, "old content"));

    // Below a regular file nothing can be created, even as root.
    const auto below = engine::writeFileAtomic(blocker / "save", "x");
    EXPECT_FALSE(below.ok);
    // The error must carry the system's reason and, checked next, the name of the file, so that a
    // log line is useful by itself.
    EXPECT_NE(below.error.find("Not a directory"), std::string::npos) << below.error;
    EXPECT_NE(below.error.find("save"), std::string::npos) << below.error;

    // A rename that fails (the target is a non-empty folder) leaves the target and no temporary file.
    const fs::path target = dir / "target";
    fs::create_directories(target / "inside");
    const auto onFolder = engine::writeFileAtomic(target, "x");
    EXPECT_FALSE(onFolder.ok);
    EXPECT_FALSE(onFolder.error.empty());
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(engine::readFile(blocker), "old content");
    // "plain" and "target" are the two entries; "inside" lies one level deeper and is not counted.
    EXPECT_EQ(entriesIn(dir), 2u);
}

// Only regular files are read, up to a limit: a pipe in a save's place would block the start for ever, a link to
// a device would read without end. Each refusal is one console line, and the caller sees a missing file.
TEST(Files, OnlyRegularFilesUpToTheLimitAreRead)
{
    const fs::path dir = engine::documentsDir() / "odd";
    fs::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    // The link itself is harmless to look at, but the check must follow it to the device behind
    // it.
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_symlink(dir / "pipe", dir / "linkToPipe");
    ASSERT_TRUE(engine::writeFileAtomic(dir / "small", "12345678"));
    // Sparse: no disk is spent on it.
    {
        // The stream is a temporary that closes at the end of this statement, so its byte is
        // written before the file is stretched to one past the limit.
        std::ofstream(dir / "huge").put('x');
        fs::resize_file(dir / "huge", engine::kMaxReadBytes + 1);
    }
    // A null `logged` means that the read must succeed silently. The two "small" rows fix the
    // edge: eight bytes pass a limit of 8 and fail one of 7, so the limit itself is still allowed.
    const struct {
        const char* name;
        size_t limit;
        bool read;
        const char* logged;
    } cases[] = {
        {"pipe", engine::kMaxReadBytes, false, "not a regular file"},
        {"linkToPipe", engine::kMaxReadBytes, false, "not a regular file"},
        {"zero", engine::kMaxReadBytes, false, "not a regular file"},
        {"huge", engine::kMaxReadBytes, false, "larger than"},
        {"small", 8, true, nullptr},
        {"small", 7, false, "larger than"},
    };
    for (const auto& c : cases) {
        // A new capture for each row keeps the lines of earlier refusals out of the count.
        engine::LogCapture log;
        const std::optional<std::string> text = engine::readFile(dir / c.name, c.limit);
        EXPECT_EQ(text.has_value(), c.read) << c.name;
        // Stops the test on a wrong count, since the check below takes the first line.
        ASSERT_EQ(log.lines().size(), c.logged ? 1u : 0u) << c.name;
        if (c.logged) {
            EXPECT_NE(log.lines()[0].find(c.logged), std::string::npos) << log.lines()[0];
        }
    }
    // Without a limit argument the default must refuse the oversized file too.
    EXPECT_FALSE(engine::readFile(dir / "huge").has_value());
    for (const char* name : {"pipe", "linkToPipe", "zero"}) {
        // The existence check must agree with the reader, or a caller would be told of a save that
        // it cannot read.
        EXPECT_FALSE(engine::fileExists(dir / name)) << name;
    }
    EXPECT_TRUE(engine::fileExists(dir / "small"));
}
