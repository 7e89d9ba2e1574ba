// The build tools run as the build runs them: as programs on files.
#include "Utils/FileUtils.hpp"
#include "support/DeepJson.hpp"
#include "support/TestFolder.hpp"

#include <engine/cipher.hpp>

#include <engine/files.hpp>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using engine::Record;

namespace {

struct ToolRun {
    // Stays -1 when the command could not be started or did not exit normally; real exit codes run
    // from 0 to 255.
    int status = -1;
    std::string output;
};

// Makes one shell word of the argument. Inside single quotes the shell leaves everything alone
// except the quote itself, so that one closes the quoting, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'.
std::string quoted(const std::string& arg)
{
    std::string q = "'";
    for (const char c : arg) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// Runs a program through the shell and waits for it to end. The first element is the program and
// the rest are its arguments, each quoted on its own so that spaces in a path do not split it.
ToolRun run(const std::vector<std::string>& args)
{
    std::string command;
    for (const std::string& a : args) {
        command += quoted(a) + " ";
    }
    // Added without quoting, because the shell has to read it as a redirection; it brings error
    // messages into the same pipe as normal output.
    command += "2>&1";
    ToolRun result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buf{};
    size_t n = 0;
    // The pipe is read to its end before pclose, since a program with much to say would otherwise
    // block on a full pipe or be cut off while writing. Appending by length also keeps zero bytes.
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        result.output.append(buf.data(), n);
    }
    // pclose waits for the command and returns its wait status, which has to be unpacked to get
    // the exit code.
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class ToolsTest : public testing::Test {
protected:
    void SetUp() override { dir_ = testsupport::freshTestFolder(); }
    // Creates the parent folders first, so tests can write to nested paths directly. Binary mode
    // keeps the text byte for byte.
    void write(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that cannot be read gives "<missing>", which shows up clearly in a failed comparison.
    // It is 9 characters long, so pngSize turns it into 0 by 0.
    std::string read(const fs::path& path) { return engine::readFile(path).value_or("<missing>"); }
    fs::path dir_;
};

TEST_F(ToolsTest, PackdataEnciphersWithTheGameCodeAndCopiesPlainFiles)
{
    // Non-ASCII text, a fraction and an empty object have to survive the round trip. The line
    // breaks and indentation matter to the --plain half, which compares bytes.
    const std::string source =
        "{\n  \"objects\": {\"7\": {\"name\": \"Пушка\", \"power\": 2.5}},\n  \"updates\": {}\n}\n";
    write(dir_ / "in.json", source);
    // The folders below out do not exist yet, so the program has to create them itself.
    ToolRun packed =
        run({VORLUNE_PACKDATA_EXE, (dir_ / "in.json").string(), (dir_ / "out/initData/Units/W.json").string()});
    ASSERT_EQ(packed.status, 0) << packed.output;
    // The game reads it back with its own loader from the resource folder.
    const std::optional<Record> record = loadObject({"initData/Units/W.json", dir_ / "out", false});
    ASSERT_TRUE(record);
    // Compared as parsed records, so the packed text may be laid out differently from the source.
    EXPECT_EQ(*record, Record::parse(source));
    // A key that can be read in the stored file would mean it was not enciphered. The load above
    // has already shown that the file exists.
    EXPECT_EQ(read(dir_ / "out/initData/Units/W.json").find("objects"), std::string::npos);

    ToolRun copied =
        run({VORLUNE_PACKDATA_EXE, "--plain", (dir_ / "in.json").string(), (dir_ / "plain.json").string()});
    ASSERT_EQ(copied.status, 0) << copied.output;
    EXPECT_EQ(read(dir_ / "plain.json"), source);
}

TEST_F(ToolsTest, PackdataStopsOnASyntaxErrorNamingFileAndLine)
{
    // The doubled comma stands on the third line of this text, which is where the ":3:" expected
    // below comes from.
    write(dir_ / "bad.json", "{\n  \"a\": 1,\n  \"b\": [1, 2,,]\n}\n");
    // Plain mode is included because it has to parse the file too, even though it copies the text
    // unchanged.
    for (const bool plain : {false, true}) {
        std::vector<std::string> args = {VORLUNE_PACKDATA_EXE};
        if (plain) {
            args.push_back("--plain");
        }
        args.push_back((dir_ / "bad.json").string());
        args.push_back((dir_ / "out.json").string());
        const ToolRun r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find((dir_ / "bad.json").string() + ":3:"), std::string::npos) << r.output;
        // A failed run must leave no output, or a later step could take it for a good file. The
        // second pass relies on this as well, since both use the same output path.
        EXPECT_FALSE(fs::exists(dir_ / "out.json"));
    }
}

TEST_F(ToolsTest, SavetoolPacksAndShowsBack)
{
    const Record record = Record::parse(R"({"currentId": 1, "ships": {"1": {"id": 1, "params": {"hp": [1, 2]}}}})");
    write(dir_ / "ships.json", record.dump());
    ToolRun packed = run({VORLUNE_SAVETOOL_EXE, "pack", (dir_ / "ships.json").string(), (dir_ / "GameShips").string()});
    ASSERT_EQ(packed.status, 0) << packed.output;
    // A save the game itself can open.
    const std::optional<Record> loaded = loadObject({"GameShips", dir_, false});
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, record);

    const ToolRun shown = run({VORLUNE_SAVETOOL_EXE, "show", (dir_ / "GameShips").string()});
    ASSERT_EQ(shown.status, 0) << shown.output;
    EXPECT_EQ(Record::parse(shown.output), record);
    // Parsing accepts any layout, so the indentation is checked apart from it: a top-level key has
    // to start on its own line after two spaces.
    EXPECT_NE(shown.output.find("\n  \"ships\""), std::string::npos) << "not indented:\n" << shown.output;

    // A save of the game is shown the same way.
    ASSERT_TRUE(saveObject({"MainResources", Record{{"energy", 250}}}, dir_));
    const ToolRun save = run({VORLUNE_SAVETOOL_EXE, "show", (dir_ / "MainResources").string()});
    EXPECT_EQ(save.status, 0);
    // The extra parentheses are needed because the preprocessor would split the macro's arguments
    // at the comma inside the braces.
    EXPECT_EQ(Record::parse(save.output), (Record{{"energy", 250}}));
}

TEST_F(ToolsTest, SavetoolRefusesWhatItCannotRead)
{
    write(dir_ / "junk", "U2FsdGVkX1+AAAA\n");
    // Status 1 goes with a file that is unreadable or absent, and status 2 with a command the
    // program does not accept, so a script can tell the two apart.
    const ToolRun junk = run({VORLUNE_SAVETOOL_EXE, "show", (dir_ / "junk").string()});
    EXPECT_EQ(junk.status, 1);
    EXPECT_NE(junk.output.find("junk"), std::string::npos) << junk.output;
    EXPECT_EQ(run({VORLUNE_SAVETOOL_EXE, "show", (dir_ / "none").string()}).status, 1);
    EXPECT_EQ(run({VORLUNE_SAVETOOL_EXE, "unpack", "x"}).status, 2);
}

TEST_F(ToolsTest, ToolsRefuseFilesNestedPastTheLimit)
{
    const std::string deep = objectWithNested("ships", 100000);
    write(dir_ / "deep.json", deep);
    // Enciphered here directly, because the pack command is itself expected to refuse this text.
    write(dir_ / "GameShips", engine::encryptToBase64(deep));
    // Covers both ways of showing a file, enciphered and plain, and both programs that write one.
    // The two writers share the output name out, so one check below serves all four runs.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {VORLUNE_SAVETOOL_EXE, "show", (dir_ / "GameShips").string()},
             {VORLUNE_SAVETOOL_EXE, "show", (dir_ / "deep.json").string()},
             {VORLUNE_SAVETOOL_EXE, "pack", (dir_ / "deep.json").string(), (dir_ / "out").string()},
             {VORLUNE_PACKDATA_EXE, (dir_ / "deep.json").string(), (dir_ / "out").string()},
         }) {
        const ToolRun r = run(args);
        // Exactly 1 matters: a program that overflowed its stack would be killed by a signal,
        // which comes back as -1 or as the shell's code above 128. The output is cut to 300
        // characters because the input is huge.
        EXPECT_EQ(r.status, 1) << args[1] << "\n" << r.output.substr(0, 300);
        // savetool takes a command word before the file, so its input is the third element;
        // packdata's is the second.
        const std::string& input = args[0] == VORLUNE_PACKDATA_EXE ? args[1] : args[2];
        EXPECT_NE(r.output.find(input), std::string::npos) << r.output.substr(0, 300);
        EXPECT_FALSE(fs::exists(dir_ / "out"));
    }
}

TEST_F(ToolsTest, DatacheckProgramFailsOnAGap)
{
    // The key "a" exists in en and ru but not in de, and that single gap has to fail the run.
    write(dir_ / "res/initData/Locales/Interface.json", R"({"en": {"a": "A"}, "ru": {"a": "А"}, "de": {}})");
    // The locale file above was written unenciphered, so it is named in the list of plain files.
    write(dir_ / "plain.txt", "# plain\ninitData/Locales/Interface.json\n");
    const ToolRun r =
        run({VORLUNE_DATACHECK_EXE, "--res", (dir_ / "res").string(), "--plain-list", (dir_ / "plain.txt").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("text key \"a\" is missing in de"), std::string::npos) << r.output;
}

// The size in the PNG header.
std::pair<uint32_t, uint32_t> pngSize(const std::string& png)
{
    // Besides the length this checks the letters PNG at bytes 1 to 3, after the non-ASCII first
    // byte of the signature, so a file of another format also gives 0 by 0.
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) {
        return {0, 0};
    }
    auto be = [&](size_t at) {
        // Big-endian, widened through uint8_t so that high bytes are not sign-extended: 00 00 00
        // F0 gives 240, the width of the doubled button below.
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    return {be(16), be(20)};
}

class ArtgenTest : public ToolsTest {
protected:
    // Uses the same three paths on each call, so later runs in a test find the output and stamps
    // of earlier ones. The manifest has to be written first.
    ToolRun artgen()
    {
        return run({VORLUNE_ARTGEN_EXE, "--manifest", (dir_ / "assets/manifest.json").string(), "--out",
                    (dir_ / "res").string(), "--stamps", (dir_ / "stamps.json").string()});
    }
    // The path is relative to the output folder. last_write_time throws when the file is missing,
    // which fails the test.
    fs::file_time_type mtime(const std::string& rel) { return fs::last_write_time(dir_ / "res" / rel); }
    // Each argument is the text of a whole JSON array, brackets included, and is pasted in
    // unchecked, so a test can pass faulty entries. A call replaces the earlier manifest.
    void manifest(const std::string& images, const std::string& sounds = "[]", const std::string& slices = "[]")
    {
        write(dir_ / "assets/manifest.json",
              "{\"images\": " + images + ", \"sounds\": " + sounds + ", \"slices\": " + slices + "}");
    }
};

TEST_F(ArtgenTest, MakesImagesVariantsAndSoundsInBothFormats)
{
    manifest(R"([{"path": "GameResources/interface/btn.png", "size": [120, 40], "label": "OK", "x2": true},
                 {"path": "GameResources/interface/null@2x.png", "size": [8, 8], "shape": "none"}])",
             R"([{"path": "interface/clickTap", "tones": [{"wave": "sine", "from": 900, "to": 600, "dur": 0.05}]},
                 {"path": "music/theme", "music": true, "tones": [{"wave": "pluck", "from": 220, "dur": 0.2}]}])");
    const ToolRun r = artgen();
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(pngSize(read(dir_ / "res/GameResources/interface/btn.png")), std::make_pair(120u, 40u));
    // x2 adds a second picture with both sides doubled: 120 by 40 becomes 240 by 80.
    EXPECT_EQ(pngSize(read(dir_ / "res/GameResources/interface/btn@2x.png")), std::make_pair(240u, 80u));
    // "@2x" in an entry's own path does not scale anything; the size stays the 8 by 8 that was
    // asked for.
    EXPECT_EQ(pngSize(read(dir_ / "res/GameResources/interface/null@2x.png")), std::make_pair(8u, 8u));
    EXPECT_EQ(read(dir_ / "res/GameResources/sounds_android/interface/clickTap.ogg").substr(0, 4), "OggS");
    const std::string mp3 = read(dir_ / "res/GameResources/sounds_ios/interface/clickTap.mp3");
    // An mp3 file may open with an ID3 tag or go straight to a frame, whose first byte is 0xFF.
    // The cast is needed because a signed char would hold -1 there and never equal 0xFF.
    EXPECT_TRUE(mp3.rfind("ID3", 0) == 0 || (mp3.size() > 1 && uint8_t(mp3[0]) == 0xFF)) << mp3.substr(0, 8);
    // Music is mp3 on every platform.
    EXPECT_TRUE(fs::exists(dir_ / "res/GameResources/sounds_android/music/theme.mp3"));
    EXPECT_TRUE(fs::exists(dir_ / "res/GameResources/sounds_ios/music/theme.mp3"));
    EXPECT_FALSE(fs::exists(dir_ / "res/GameResources/sounds_android/music/theme.ogg"));
}

TEST_F(ArtgenTest, RemakesOnlyWhatChangedAndDropsRemovedEntries)
{
    const std::string a = R"({"path": "GameResources/a.png", "size": [32, 32], "shape": "circle"})";
    const std::string b = R"({"path": "GameResources/b.png", "size": [32, 32], "shape": "star"})";
    manifest("[" + a + ", " + b + "]");
    ASSERT_EQ(artgen().status, 0);
    const std::string firstA = read(dir_ / "res/GameResources/a.png");
    const auto timeA = mtime("GameResources/a.png");
    const auto timeB = mtime("GameResources/b.png");
    // Lets the clock move on, so that a file written again gets a different time even where file
    // times are coarse.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    const ToolRun same = artgen();
    ASSERT_EQ(same.status, 0);
    // A run with nothing to do prints nothing, so any text here would point to needless work.
    EXPECT_EQ(same.output, "");
    EXPECT_EQ(mtime("GameResources/a.png"), timeA);

    // Differs from b by its fill alone, which has to be enough to draw b.png again while a.png
    // keeps its time.
    const std::string b2 = R"({"path": "GameResources/b.png", "size": [32, 32], "shape": "star", "fill": "#ff0000"})";
    manifest("[" + a + ", " + b2 + "]");
    ASSERT_EQ(artgen().status, 0);
    EXPECT_EQ(mtime("GameResources/a.png"), timeA);
    EXPECT_NE(mtime("GameResources/b.png"), timeB);

    manifest("[" + b2 + "]");
    ASSERT_EQ(artgen().status, 0);
    // The entry for a.png is gone from the manifest, so its file has to go as well.
    EXPECT_FALSE(fs::exists(dir_ / "res/GameResources/a.png"));

    // The same recipe draws the same bytes again.
    manifest("[" + a + ", " + b2 + "]");
    ASSERT_EQ(artgen().status, 0);
    // a.png was deleted and drawn anew, so equal bytes show that drawing depends on the recipe and
    // not on the run.
    EXPECT_EQ(read(dir_ / "res/GameResources/a.png"), firstA);
}

TEST_F(ArtgenTest, ATransparentDetailCutsAHole)
{
    // On a clear ground (as icons are drawn) a hole over a whole detail leaves nothing, half over it half the detail
    const std::string ground =
        R"("size": [8, 8], "shape": "rect", "fill": "#00000000", "fill2": "#00000000", "outlineWidth": 0, "label": "")";
    const std::string detail = R"({"rect": [2, 2, 4, 4], "fill": "#ff0000"})";
    // Builds an entry whose decor is the red detail followed by hole. The hole text is pasted
    // right after the detail, so it has to bring its own leading comma or be empty.
    const auto entry = [&](const std::string& name, const std::string& hole) {
        return R"({"path": "GameResources/)" + name + R"(.png", )" + ground + R"(, "decor": [)" + detail + hole + "]}";
    };
    // The details cover x and y from 2 to 6. The hole in cut has the same rectangle, and the one
    // in half is 2 wide instead of 4, so it removes the left half.
    manifest(R"([{"path": "GameResources/empty.png", "size": [8, 8], "shape": "none"}, )" + entry("solid", "") + ", " +
             entry("cut", R"(, {"rect": [2, 2, 4, 4], "fill": "#00000000"})") + ", " +
             entry("half", R"(, {"rect": [2, 2, 2, 4], "fill": "#00000000"})") + "]");
    const ToolRun r = artgen();
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string empty = read(dir_ / "res/GameResources/empty.png");
    const std::string solid = read(dir_ / "res/GameResources/solid.png");
    const std::string half = read(dir_ / "res/GameResources/half.png");
    EXPECT_EQ(read(dir_ / "res/GameResources/cut.png"), empty);
    // Guards the comparison above: if the detail were not drawn at all, cut would equal empty
    // without any hole being made.
    EXPECT_NE(solid, empty);
    EXPECT_NE(half, empty);
    // Together with the line before, this shows the hole took away part of the detail, neither all
    // of it nor nothing.
    EXPECT_NE(half, solid);
}

TEST_F(ArtgenTest, SlicesCutOneDrawingIntoItsPieces)
{
    // The arrow is an ordinary image made in the same run as the slices; it brings a flipped shape
    // and a circle as decor, and is checked for existence alone.
    manifest(R"([{"path": "GameResources/i/arrow.png", "size": [16, 16], "shape": "arrow", "flipX": true,
                  "decor": [{"shape": "circle", "rect": [2, 2, 4, 4], "fill": "#ff0000"}]}])",
             "[]",
             R"([{"name": "frame", "size": [120, 90], "shape": "roundrect", "fill": "#203040", "fill2": "#203040",
                  "pieces": [{"path": "GameResources/i/w-l.png", "rect": [0, 0, 40, 90]},
                             {"path": "GameResources/i/w-c.png", "rect": [40, 0, 40, 90]},
                             {"path": "GameResources/i/w-r.png", "rect": [80, 10, 40, 80]}]}])");
    const ToolRun r = artgen();
    ASSERT_EQ(r.status, 0) << r.output;
    // The three pieces are 40 wide and fill the 120 of the drawing. The right one starts at y 10
    // and is 80 high, so it ends exactly on the lower edge at 90, which is still allowed.
    EXPECT_EQ(pngSize(read(dir_ / "res/GameResources/i/w-l.png")), std::make_pair(40u, 90u));
    EXPECT_EQ(pngSize(read(dir_ / "res/GameResources/i/w-c.png")), std::make_pair(40u, 90u));
    EXPECT_EQ(pngSize(read(dir_ / "res/GameResources/i/w-r.png")), std::make_pair(40u, 80u));
    EXPECT_NE(read(dir_ / "res/GameResources/i/w-l.png"), read(dir_ / "res/GameResources/i/w-c.png"))
        << "the left piece carries the frame's corner";
    EXPECT_TRUE(fs::exists(dir_ / "res/GameResources/i/arrow.png"));

    // a piece outside the drawing, and a slice without pieces, name their entry
    for (const char* bad :
         {R"([{"size": [40, 40], "pieces": [{"path": "GameResources/p.png", "rect": [30, 0, 20, 40]}]}])",
          R"([{"size": [40, 40], "pieces": []}])"}) {
        manifest("[]", "[]", bad);
        const ToolRun failed = artgen();
        EXPECT_EQ(failed.status, 1) << bad;
        EXPECT_NE(failed.output.find("slices[0]"), std::string::npos) << failed.output;
    }
}

TEST_F(ArtgenTest, BadEntriesFailNamingTheEntry)
{
    struct Case {
        std::string images;
        std::string sounds;
        std::string expected;
    };
    // Each row breaks one rule in either images or sounds and leaves the other list empty, so the
    // expected text can come from that entry alone. The row with two entries is about a path used
    // twice.
    const Case cases[] = {
        {R"([{"path": "GameResources/a.png", "size": [10, 10], "shape": "blob"}])", "[]", "images[0]"},
        {R"([{"path": "GameResources/a.png", "size": [0, 10]}])", "[]", "\"size\""},
        {R"([{"path": "../outside.png", "size": [10, 10]}])", "[]", "relative path"},
        {R"([{"path": "GameResources/a.png", "size": [10, 10], "fill": "red"}])", "[]", "#rrggbb"},
        {R"([{"path": "GameResources/a.png", "size": [10, 10]}, {"path": "GameResources/a.png", "size": [5, 5]}])",
         "[]", "another entry"},
        {"[]", R"([{"path": "x/y", "tones": [{"wave": "organ", "dur": 0.1}]}])", "sounds[0]"},
        {"[]", R"([{"path": "x/y", "tones": []}])", "\"tones\""},
    };
    for (const Case& c : cases) {
        manifest(c.images, c.sounds);
        const ToolRun r = artgen();
        EXPECT_EQ(r.status, 1) << c.images << c.sounds;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    }
    // Seen from the output folder res, "../outside.png" would be this file.
    EXPECT_FALSE(fs::exists(dir_ / "outside.png"));

    // Written directly because the whole file has to be malformed. The trailing comma is on the
    // second line, which gives the ":2:" expected below.
    write(dir_ / "assets/manifest.json", "{\"images\": [\n  {\"path\": 1,}\n]}");
    const ToolRun syntax = artgen();
    EXPECT_EQ(syntax.status, 1);
    EXPECT_NE(syntax.output.find("manifest.json:2:"), std::string::npos) << syntax.output;
}

} // namespace

// ArtgenTest lives in the unnamed namespace above, but its name is still visible here because this
// is the same source file.
TEST_F(ArtgenTest, PicturesEndingInJpgAreJpegFiles)
{
    // The jpg entry is valid and the gif one is not, so the failure has to come from the ending of
    // the second path.
    manifest(R"([{"path": "GameResources/dialogs/images/sky.jpg", "size": [64, 48], "shape": "rect", "fill": "#d08a40"},
                 {"path": "GameResources/dialogs/images/sky.gif", "size": [64, 48]}])");
    ToolRun r = artgen();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("must end in .png or .jpg"), std::string::npos) << r.output;

    manifest(
        R"([{"path": "GameResources/dialogs/images/sky.jpg", "size": [64, 48], "shape": "rect", "fill": "#d08a40"}])");
    r = artgen();
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string jpeg = read(dir_ / "res/GameResources/dialogs/images/sky.jpg");
    // Fatal, because the checks below index from both ends of the data.
    ASSERT_GT(jpeg.size(), 4u);
    // A JPEG file opens with the marker FF D8 and closes with FF D9. Checking both ends shows that
    // the file has the right format and was not cut short.
    EXPECT_EQ(uint8_t(jpeg[0]), 0xFF);
    EXPECT_EQ(uint8_t(jpeg[1]), 0xD8);
    EXPECT_EQ(uint8_t(jpeg[jpeg.size() - 2]), 0xFF);
    EXPECT_EQ(uint8_t(jpeg[jpeg.size() - 1]), 0xD9);
}
