#include "Utils/FileUtils.hpp"
#include "support/DeepJson.hpp"
#include "support/ScopedEnv.hpp"

#include <engine/base64.hpp>
#include <engine/cipher.hpp>
#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/native.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Remembers every alert instead of showing it.
class AlertRecorder : public engine::LoggingNativeServices {
public:
    struct Alert {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
    };
    void showAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                   std::function<void(int)>) override
    {
        alerts.push_back({title, message, buttons});
    }
    std::vector<Alert> alerts;
};

class FileUtilsTest : public testing::Test {
protected:
    void SetUp() override
    {
        recorder = std::make_shared<AlertRecorder>();
        engine::setNativeServices(recorder);
        docs = engine::documentsDir();
    }
    void TearDown() override { engine::setNativeServices(nullptr); }

    static void writeRaw(const fs::path& path, std::string_view bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::shared_ptr<AlertRecorder> recorder;
    fs::path docs;
};

Record sampleRecord()
{
    Record ships = Record::object();
    // Ids are map keys: whatever was a number comes back as its text.
    ships[engine::numberToText(int64_t{17})] = {{"typeId", 3}, {"name", "Корабль Größe"}};
    ships[engine::numberToText(int64_t{2})] = {{"typeId", 1.5}, {"flags", {true, false, nullptr}}};
    return {{"currentId", 17}, {"ships", ships}, {"list", {1, 2, 3}}, {"empty", Record::array()}};
}

TEST_F(FileUtilsTest, RoundTripKeepsTheRecordAndStoresCipherTextOnly)
{
    const Record record = sampleRecord();
    ASSERT_TRUE(saveObject({"GameShips", record}));

    const std::string stored = *engine::readFile(docs / "GameShips");
    EXPECT_EQ(stored.rfind("U2FsdGVkX1", 0), 0u) << "the file begins with the Base64 of the salt header";
    EXPECT_EQ(stored.find("currentId"), std::string::npos);
    EXPECT_TRUE(engine::base64Decode(stored).has_value());

    const std::optional<Record> loaded = loadObject({"GameShips"});
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, record);
    EXPECT_TRUE((*loaded)["ships"].contains("17"));
    EXPECT_TRUE((*loaded)["list"].is_array());
    EXPECT_EQ((*loaded)["ships"]["17"]["name"], "Корабль Größe");

    // A second save replaces the file whole, and leaves no temporary file beside it.
    ASSERT_TRUE(saveObject({"GameShips", Record{{"currentId", 1}}}));
    EXPECT_EQ(*loadObject({"GameShips"}), (Record{{"currentId", 1}}));
    for (const auto& entry : fs::directory_iterator(docs)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
    EXPECT_TRUE(recorder->alerts.empty());
}

TEST_F(FileUtilsTest, CleanFilesAreReadableJsonAndReadFromAnyFolder)
{
    const fs::path folder = docs / "shipped";
    fs::create_directories(folder / "initData");
    ASSERT_TRUE(writeObjectFile(folder / "initData/quests_e.json", sampleRecord(), true));
    EXPECT_EQ(*engine::parseRecord(*engine::readFile(folder / "initData/quests_e.json")), sampleRecord());

    EXPECT_EQ(loadObject({"initData/quests_e.json", folder, true}), sampleRecord());
    EXPECT_EQ(loadObject({"initData/quests_e.json", folder, false}), std::nullopt);

    ASSERT_TRUE(writeObjectFile(folder / "initData/Ships.json", sampleRecord()));
    EXPECT_EQ(loadObject({"initData/Ships.json", folder}), sampleRecord());
    EXPECT_EQ(loadObject({"initData/Ships.json", folder, true}), std::nullopt);
    // Not found in the documents folder, where it is not.
    EXPECT_EQ(loadObject({"initData/Ships.json"}), std::nullopt);
}

TEST_F(FileUtilsTest, UnusableFilesReadAsNothing)
{
    const std::string good = encodeObject(sampleRecord());
    std::string flipped = good;
    flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';
    std::string lastBlockFlipped = good;
    const size_t last = good.find_last_not_of("=\n") - 1;
    lastBlockFlipped[last] = lastBlockFlipped[last] == 'A' ? 'B' : 'A';

    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"empty file", ""},
        {"plain JSON", engine::dumpRecord(sampleRecord())},
        {"not Base64", "this is not base64 at all!"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"cut at a block", engine::base64Encode(engine::base64Decode(good)->substr(0, 32))},
        {"damaged middle", flipped},
        {"damaged end", lastBlockFlipped},
        {"wrong pass phrase", engine::encryptToBase64(engine::dumpRecord(sampleRecord()), "Other1234")},
        {"enciphered non-JSON", engine::encryptToBase64("{\"a\": 1,")},
        {"Base64 of random bytes", engine::base64Encode(std::string(64, '\x5a'))},
        {"salt header only", engine::base64Encode("Salted__12345678")},
        {"nested past the limit", engine::encryptToBase64(objectWithNested("ships", engine::kMaxRecordDepth + 1))},
        {"nested 100000 deep", engine::encryptToBase64(nestedArrays(100000))},
    };
    for (const auto& c : cases) {
        writeRaw(docs / "Events", c.content);
        EXPECT_EQ(loadObject({"Events"}), std::nullopt) << c.what;
    }
    EXPECT_EQ(loadObject({"NeverWritten"}), std::nullopt);
    EXPECT_EQ(loadObject({"NeverWritten", std::nullopt, true}), std::nullopt);
    writeRaw(docs / "Clean.json", good);
    EXPECT_EQ(loadObject({"Clean.json", std::nullopt, true}), std::nullopt);
    EXPECT_TRUE(recorder->alerts.empty()) << "a damaged file is no reason to alert";
}

TEST_F(FileUtilsTest, RecordsJustUnderTheNestingLimitSaveAndLoad)
{
    const Record deep = *engine::parseRecord(objectWithNested("ships", engine::kMaxRecordDepth - 1));
    for (const bool clean : {false, true}) {
        ASSERT_TRUE(saveObject({"GameShips", deep, clean}));
        const std::optional<Record> back = loadObject({"GameShips", std::nullopt, clean});
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, deep);
    }
}

TEST_F(FileUtilsTest, SaveWithoutDataLeavesTheFileAlone)
{
    ASSERT_TRUE(saveObject({"MainResources", Record{{"energy", 5}}}));
    const std::string before = *engine::readFile(docs / "MainResources");
    EXPECT_TRUE(saveObject({"MainResources", std::nullopt}));
    EXPECT_EQ(*engine::readFile(docs / "MainResources"), before);
    EXPECT_FALSE(file_exists(docs / "Nothing"));
    EXPECT_TRUE(saveObject({"Nothing", std::nullopt}));
    EXPECT_FALSE(file_exists(docs / "Nothing"));
}

// A folder that cannot be written raises one alert until a save gets through again; every failure is logged.
TEST_F(FileUtilsTest, UnwritableDocumentsFolderShowsOneAlertUntilASaveSucceeds)
{
    ASSERT_TRUE(saveObject({"GameShips", sampleRecord()}));
    // Runs as root in CI: a folder below a regular file is unwritable for anybody.
    writeRaw(docs / "plainfile", "x");
    engine::LogCapture log;
    {
        const ScopedEnv unwritable("VORLUNE_DATA_DIR", (docs / "plainfile" / "docs").c_str());
        EXPECT_FALSE(saveObject({"GameShips", sampleRecord()}));
        ASSERT_EQ(recorder->alerts.size(), 1u);
        EXPECT_FALSE(saveObject({"GameGalaxy", sampleRecord(), true}));
        EXPECT_FALSE(saveData("text", "user"));
        EXPECT_EQ(recorder->alerts.size(), 1u);
    }
    size_t logged = 0;
    for (const std::string& line : log.lines()) {
        logged += line.find("Not a directory") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(logged, 3u);
    // The same record into the file that holds it is no proof the folder works again.
    EXPECT_TRUE(saveObject({"GameShips", sampleRecord()}));
    {
        const ScopedEnv unwritable("VORLUNE_DATA_DIR", (docs / "plainfile" / "docs").c_str());
        EXPECT_FALSE(saveObject({"GameShips", sampleRecord()}));
    }
    EXPECT_EQ(recorder->alerts.size(), 1u);
    // A save that gets through arms the alert again.
    EXPECT_TRUE(saveObject({"GameGalaxy", sampleRecord()}));
    {
        const ScopedEnv unwritable("VORLUNE_DATA_DIR", (docs / "plainfile" / "docs").c_str());
        EXPECT_FALSE(saveData("text", "user"));
    }

    ASSERT_EQ(recorder->alerts.size(), 2u);
    for (const auto& alert : recorder->alerts) {
        EXPECT_EQ(alert.title, "File Error!");
        EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
        EXPECT_NE(alert.message.find("Not a directory"), std::string::npos) << alert.message;
    }
}

TEST_F(FileUtilsTest, WriteFailingAfterOpenAlertsAndKeepsTheOldFile)
{
    ASSERT_TRUE(saveObject({"GameGalaxy", Record{{"currentId", 1}}}));
    const std::string before = *engine::readFile(docs / "GameGalaxy");

    Record big = Record::object();
    big["blob"] = std::string(20000, 'z');
    // A file size limit makes the write itself fail, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The kernel's signal for a write past the limit would end the game mid-save; the start-up turns it off.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_DFL);
    engine::prepareFiles();
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = saveObject({"GameGalaxy", big});
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    ASSERT_EQ(recorder->alerts.size(), 1u);
    EXPECT_EQ(recorder->alerts[0].title, "File Error!");
    EXPECT_EQ(*engine::readFile(docs / "GameGalaxy"), before);
    EXPECT_EQ(*loadObject({"GameGalaxy"}), (Record{{"currentId", 1}}));
    EXPECT_NE(recorder->alerts[0].message.find("File too large"), std::string::npos) << recorder->alerts[0].message;
}

// A save killed at any moment leaves the old record or the new one, whole; the next start removes the
// temporary file a kill between the write and the rename left behind.
TEST_F(FileUtilsTest, SavesKilledAtRandomLeaveAWholeRecordAndTheNextStartNoTempFile)
{
    const fs::path folder = docs / "kills";
    fs::create_directories(folder);
    auto recordOf = [](int64_t n) {
        return Record{{"n", n}, {"blob", std::string(static_cast<size_t>(n % 40) * 2000, 'x')}};
    };
    ASSERT_TRUE(saveObject({"GameShips", recordOf(0)}, folder));
    std::mt19937 rng(16);
    int64_t last = 0;
    size_t leftovers = 0;
    for (int round = 0; round < 60; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int64_t n = last + 1;; ++n) {
                saveObject({"GameShips", recordOf(n)}, folder);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(100, 30000)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        const std::optional<Record> saved = loadObject({"GameShips", folder});
        ASSERT_TRUE(saved.has_value()) << "round " << round;
        const int64_t n = engine::getInt(*saved, "n", -1);
        ASSERT_GE(n, last);
        ASSERT_EQ(*saved, recordOf(n));
        last = n;

        const ScopedEnv start("VORLUNE_DATA_DIR", folder.c_str());
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            leftovers += entry.path().filename() != "GameShips" ? 1 : 0;
        }
        engine::prepareFiles();
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
            ++files;
        }
        ASSERT_EQ(files, 1u) << "round " << round;
    }
    EXPECT_GT(last, 0);
    std::signal(SIGXFSZ, SIG_DFL);
    RecordProperty("leftTempFiles", static_cast<int>(leftovers));
}

// A leftover is a temporary file no writer holds locked, whatever process id its name carries: a container
// that gives every start the same id must still lose the files of a killed start.
TEST(TempFiles, OnlyFilesNoWriterHoldsAreRemoved)
{
    const fs::path folder = engine::documentsDir() / "temps";
    fs::create_directories(folder / "Galaxy");
    const std::string me = std::to_string(::getpid());
    const struct {
        std::string name;
        bool stays;
    } cases[] = {
        {"GameShips.tmp-" + me + "-0", false},
        {"Galaxy/PlanetSystem_3.json.tmp-1-12", false},
        {"MainResources.tmp-9f3a00c1d2e4b5a6-3", false},
        {"GameShips", true},
        {"notes.tmp-x-1", true},
        {"GameShips.tmp-" + me, true},
        {"GameShips.tmp-" + me + "-1-2", true},
        {".tmp-12-1", true},
    };
    for (const auto& c : cases) {
        std::ofstream(folder / c.name) << "x";
    }
    // A save in progress in another game: its writer holds the lock.
    const fs::path busy = folder / "GameGalaxy.tmp-0123456789abcdef-0";
    std::ofstream(busy) << "x";
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int fd = ::open(busy.c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    EXPECT_EQ(engine::removeStaleTempFiles(folder), 3u);
    EXPECT_TRUE(fs::exists(busy));
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(folder / c.name), c.stays) << c.name;
    }

    ASSERT_EQ(::write(release[1], &byte, 1), 1);
    ASSERT_EQ(::waitpid(writer, nullptr, 0), writer);
    for (const int fd : {ready[0], ready[1], release[0], release[1]}) {
        ::close(fd);
    }
    // Once its writer is gone, the file is a leftover too.
    EXPECT_EQ(engine::removeStaleTempFiles(folder), 1u);
    EXPECT_FALSE(fs::exists(busy));
    EXPECT_EQ(engine::removeStaleTempFiles(folder / "missing"), 0u);
}

// Two games with the same process id never pick the same temporary name.
TEST(TempFiles, NamesDoNotCollideAcrossStartsWithOneProcessId)
{
    const fs::path folder = engine::documentsDir() / "samepid";
    fs::create_directories(folder);
    // What killed starts with this very process id left behind, under a naming by process id and counter.
    for (int n = 0; n < 5000; ++n) {
        std::ofstream(folder / ("GameShips.tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n))) << "x";
    }
    for (int n = 0; n < 4; ++n) {
        ASSERT_TRUE(engine::writeFileAtomic(folder / "GameShips", std::to_string(n))) << n;
    }
    EXPECT_EQ(*engine::readFile(folder / "GameShips"), "3");
    EXPECT_EQ(engine::removeStaleTempFiles(folder), 5000u);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::set<std::string>{"GameShips"});
}

// The same record saved again into the file this run read or wrote leaves the file as it is (a fresh salt would
// change every byte); any other record, or a file someone else replaced, changed or removed, is written.
TEST_F(FileUtilsTest, UnchangedSavesLeaveTheFileAndEveryChangeIsWritten)
{
    const Record record = sampleRecord();
    ASSERT_TRUE(saveObject({"GameShips", record}));
    const std::string first = *engine::readFile(docs / "GameShips");
    ASSERT_TRUE(saveObject({"GameShips", record}));
    EXPECT_EQ(*engine::readFile(docs / "GameShips"), first);

    Record changed = record;
    changed["currentId"] = 2;
    ASSERT_TRUE(saveObject({"GameShips", changed}));
    EXPECT_EQ(*loadObject({"GameShips"}), changed);

    // Another writer puts the first record back: the record this run saved last is written again.
    ASSERT_TRUE(engine::writeFileAtomic(docs / "GameShips", first));
    ASSERT_TRUE(saveObject({"GameShips", changed}));
    EXPECT_EQ(*loadObject({"GameShips"}), changed);

    // The file overwritten in place with text of the same length; file times move in ticks of the kernel's clock.
    const std::string current = *engine::readFile(docs / "GameShips");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    writeRaw(docs / "GameShips", std::string(current.size(), 'A'));
    ASSERT_TRUE(saveObject({"GameShips", changed}));
    EXPECT_EQ(*loadObject({"GameShips"}), changed);

    // A file read from disk counts as known: saving what it holds leaves it; removed, it is written anew.
    writeRaw(docs / "Events", encodeObject(record));
    const std::string events = *engine::readFile(docs / "Events");
    ASSERT_EQ(loadObject({"Events"}), record);
    ASSERT_TRUE(saveObject({"Events", record}));
    EXPECT_EQ(*engine::readFile(docs / "Events"), events);
    removeFile("Events");
    ASSERT_TRUE(saveObject({"Events", record}));
    EXPECT_EQ(loadObject({"Events"}), record);
    fs::remove(docs / "Events");
    ASSERT_TRUE(saveObject({"Events", record}));
    EXPECT_EQ(loadObject({"Events"}), record);

    // Clean and enciphered forms of one record are different files.
    ASSERT_TRUE(saveObject({"Events", record, true}));
    EXPECT_EQ(engine::parseRecord(*engine::readFile(docs / "Events")), record);
    EXPECT_TRUE(recorder->alerts.empty());
}

TEST_F(FileUtilsTest, DataFilesAndRemoval)
{
    EXPECT_EQ(loadData("initData/NoSuchFile.json", engine::resourceDir()), std::nullopt);
    ASSERT_TRUE(saveData(""));
    EXPECT_EQ(loadData(), std::string{}) << "an empty file is an empty text, not nothing";
    EXPECT_TRUE(file_exists(docs / "game.xi"));
    removeFile();
    EXPECT_FALSE(file_exists(docs / "game.xi"));
    removeFile("game.xi");
    EXPECT_FALSE(file_exists(docs));
    EXPECT_TRUE(recorder->alerts.empty());
}

TEST(FileNames, OnlyPlainIdsBecomeFileNames)
{
    const struct {
        std::string id;
        bool plain;
    } cases[] = {
        {"0", true},
        {"17", true},
        {"p3-12", true},
        {"Gen_a", true},
        {"", false},
        {"../GameShips", false},
        {"a/b", false},
        {"1 2", false},
        {"1.5", false},
        {"ä", false},
        {std::string("1\0", 2), false},
        {"/etc", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isPlainId(c.id), c.plain) << c.id;
        EXPECT_EQ(idFileName("GamePlanetSystem_", c.id).has_value(), c.plain) << c.id;
    }
    EXPECT_EQ(idFileName("GamePlanetSystem_", "3"), "GamePlanetSystem_3");
    EXPECT_EQ(idFileName("Galaxy/PlanetSystem_", "12", ".json"), "Galaxy/PlanetSystem_12.json");
}

TEST_F(FileUtilsTest, RandomAndMutatedFilesNeverCrashTheLoader)
{
    engine::LogCapture quiet;
    std::mt19937 rng(20261226);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const Record original = sampleRecord();
    const std::string cipherFile = encodeObject(original);
    const std::string cleanFile = encodeObject(original, true);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=\n{}[]\":,";

    int decoded = 0;
    for (int round = 0; round < 3000; ++round) {
        const bool clean = round % 3 == 2;
        std::string data = clean ? cleanFile : cipherFile;
        switch (round % 6) {
        case 0: // random bytes
            data.assign(pick(300), '\0');
            for (auto& ch : data) {
                ch = static_cast<char>(pick(256));
            }
            break;
        case 1: // random text from the Base64 and JSON alphabets
            data.assign(pick(400), '\0');
            for (auto& ch : data) {
                ch = alphabet[pick(alphabet.size())];
            }
            break;
        case 3: // cut anywhere
            data.resize(pick(data.size()));
            break;
        default: // a few bytes changed, inserted or removed
            for (size_t n = 1 + pick(4); n > 0 && !data.empty(); --n) {
                const size_t at = pick(data.size());
                switch (pick(3)) {
                case 0:
                    data[at] = static_cast<char>(pick(256));
                    break;
                case 1:
                    data.insert(at, 1, alphabet[pick(alphabet.size())]);
                    break;
                default:
                    data.erase(at, 1);
                    break;
                }
            }
            break;
        }
        writeRaw(docs / "Fuzz", data);
        const std::optional<Record> loaded = loadObject({"Fuzz", std::nullopt, clean});
        if (loaded) {
            ++decoded;
            // Only a change the format ignores (a line break, say) may still read; garbage never does.
            if (!clean && data.find("U2FsdGVkX1") == 0) {
                EXPECT_EQ(*loaded, original) << "round " << round;
            }
        }
    }
    // Random JSON-alphabet texts do parse now and then; everything else is rejected.
    EXPECT_LT(decoded, 1500);
}

} // namespace
