#include "Utils/FileUtils.hpp"

#include <engine/cipher.hpp>
#include <engine/log.hpp>
#include <engine/native.hpp>

#include <atomic>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Set while saves fail: a folder that cannot be written raises one alert, not one per save, until a save
// gets through again.
std::atomic<bool> fileErrorShown{false};

// `written` is false for a save skipped because the file holds it already: that proves nothing of the folder.
void reportWrite(const engine::WriteResult& result, bool written = true)
{
    if (result) {
        if (written) {
            fileErrorShown = false;
        }
        return;
    }
    engine::logLine("save failed: " + result.error);
    if (!fileErrorShown.exchange(true)) {
        engine::native().showAlert("File Error!", result.error, {"OK"}, nullptr);
    }
}

// What a save holds, as this run last read or wrote it, with the file's identity then: a save of the same
// record into the untouched file is not written again (enciphering and flushing it to disk is most of a save).
// Every whole write renames a new file into place, so another writer changes the inode, if not size and times.
struct FileStamp {
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const FileStamp& other) const
    {
        return inode == other.inode && size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
               changed.tv_nsec == other.changed.tv_nsec;
    }
};

struct KnownFile {
    std::string plain;
    bool clean = false;
    FileStamp stamp;
};

struct KnownFiles {
    std::mutex mutex;
    std::map<std::string, KnownFile> files;
};

KnownFiles& knownFiles()
{
    static KnownFiles known;
    return known;
}

std::optional<FileStamp> fileStamp(const fs::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileStamp{info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// `stamp` is the file's before it was read, or after it was written: a file changed between the two is never
// taken for the one known.
void rememberFile(const fs::path& path, const std::optional<FileStamp>& stamp, std::string plain, bool clean)
{
    KnownFiles& known = knownFiles();
    const std::lock_guard lock(known.mutex);
    if (!stamp) {
        known.files.erase(path.string());
        return;
    }
    known.files[path.string()] = KnownFile{std::move(plain), clean, *stamp};
}

void forgetFile(const fs::path& path)
{
    KnownFiles& known = knownFiles();
    const std::lock_guard lock(known.mutex);
    known.files.erase(path.string());
}

bool holdsAlready(const fs::path& path, const std::string& plain, bool clean)
{
    const std::optional<FileStamp> stamp = fileStamp(path);
    if (!stamp) {
        return false;
    }
    KnownFiles& known = knownFiles();
    const std::lock_guard lock(known.mutex);
    const auto file = known.files.find(path.string());
    return file != known.files.end() && file->second.clean == clean && file->second.stamp == *stamp &&
           file->second.plain == plain;
}

std::string encodePlain(const std::string& plain, bool iscleanfile)
{
    return iscleanfile ? plain : engine::encryptToBase64(plain);
}

} // namespace

std::string encodeObject(const Record& record, bool iscleanfile)
{
    return encodePlain(engine::dumpRecord(record), iscleanfile);
}

namespace {

// The JSON text a stored text holds: the text itself when clean, else what it deciphers to.
std::optional<std::string> plainOf(std::string_view text, bool iscleanfile)
{
    if (iscleanfile) {
        return std::string(text);
    }
    return engine::decryptFromBase64(text, engine::dataPassphrase(), true);
}

} // namespace

std::optional<Record> decodeObject(std::string_view text, bool iscleanfile)
{
    const std::optional<std::string> plain = plainOf(text, iscleanfile);
    if (!plain) {
        return std::nullopt;
    }
    return engine::parseRecord(*plain, {}, true);
}

namespace {

engine::WriteResult writeObjectFile(const fs::path& path, const Record& record, bool iscleanfile, bool& written)
{
    written = false;
    std::string plain = engine::dumpRecord(record);
    if (holdsAlready(path, plain, iscleanfile)) {
        return {true, ""};
    }
    written = true;
    std::string text;
    try {
        text = encodePlain(plain, iscleanfile);
    } catch (const std::exception& e) {
        // Only a system without random bytes for the salt gets here.
        return {false, path.string() + ": " + e.what()};
    }
    engine::WriteResult result = engine::writeFileAtomic(path, text);
    if (result) {
        rememberFile(path, fileStamp(path), std::move(plain), iscleanfile);
    } else {
        forgetFile(path);
    }
    return result;
}

} // namespace

engine::WriteResult writeObjectFile(const fs::path& path, const Record& record, bool iscleanfile)
{
    bool written = false;
    return writeObjectFile(path, record, iscleanfile, written);
}

bool saveObject(const SaveObjectParams& params)
{
    return saveObject(params, engine::documentsDir());
}

bool saveObject(const SaveObjectParams& params, const fs::path& folder)
{
    if (!params.fileData) {
        return true;
    }
    bool written = false;
    const engine::WriteResult result =
        writeObjectFile(folder / params.fileName, *params.fileData, params.iscleanfile, written);
    reportWrite(result, written);
    return result.ok;
}

std::optional<Record> loadObject(const LoadObjectParams& params)
{
    const fs::path folder = params.directory ? *params.directory : engine::documentsDir();
    // Only saves are known: the shipped data files are never written.
    const bool save = !params.directory;
    const std::optional<FileStamp> stamp = save ? fileStamp(folder / params.fileName) : std::nullopt;
    const std::optional<std::string> text = loadData(params.fileName, folder);
    if (!text) {
        return std::nullopt;
    }
    std::optional<std::string> plain = plainOf(*text, params.iscleanfile);
    std::optional<Record> record = plain ? engine::parseRecord(*plain, {}, true) : std::nullopt;
    if (!record) {
        engine::logLine("loadObject: " + (folder / params.fileName).string() + " is damaged and reads as missing");
        return std::nullopt;
    }
    if (save) {
        rememberFile(folder / params.fileName, stamp, std::move(*plain), params.iscleanfile);
    }
    return record;
}

bool saveData(std::string_view text, std::string_view fileName, const fs::path& folder)
{
    const engine::WriteResult result = engine::writeFileAtomic(folder / fs::path(fileName), text);
    reportWrite(result);
    return result.ok;
}

std::optional<std::string> loadData(std::string_view fileName, const fs::path& folder)
{
    return engine::readFile(folder / fs::path(fileName));
}

void removeFile(std::string_view fileName, const fs::path& folder)
{
    forgetFile(folder / fs::path(fileName));
    engine::removeFile(folder / fs::path(fileName));
}

bool file_exists(const fs::path& path)
{
    return engine::fileExists(path);
}

bool isPlainId(std::string_view id)
{
    if (id.empty()) {
        return false;
    }
    for (const char c : id) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> idFileName(std::string_view prefix, std::string_view id, std::string_view suffix)
{
    if (!isPlainId(id)) {
        return std::nullopt;
    }
    std::string name(prefix);
    name += id;
    name += suffix;
    return name;
}
