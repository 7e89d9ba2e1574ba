#include "Utils/FileUtils.hpp"

#include <engine/cipher.hpp>
#include <engine/log.hpp>
#include <engine/native.hpp>

namespace fs = std::filesystem;

namespace {

void showFileError(const std::string& message)
{
    engine::native().showAlert("File Error!", message, {"OK"}, nullptr);
}

} // namespace

std::string encodeObject(const Record& record, bool iscleanfile)
{
    std::string text = engine::dumpRecord(record);
    if (iscleanfile) {
        return text;
    }
    return engine::encryptToBase64(text);
}

std::optional<Record> decodeObject(std::string_view text, bool iscleanfile)
{
    if (iscleanfile) {
        return engine::parseRecord(text, {}, true);
    }
    const std::optional<std::string> plain = engine::decryptFromBase64(text, engine::dataPassphrase(), true);
    if (!plain) {
        return std::nullopt;
    }
    return engine::parseRecord(*plain, {}, true);
}

engine::WriteResult writeObjectFile(const fs::path& path, const Record& record, bool iscleanfile)
{
    std::string text;
    try {
        text = encodeObject(record, iscleanfile);
    } catch (const std::exception& e) {
        // Only a system without random bytes for the salt gets here.
        return {false, path.string() + ": " + e.what()};
    }
    return engine::writeFileAtomic(path, text);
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
    const engine::WriteResult result = writeObjectFile(folder / params.fileName, *params.fileData, params.iscleanfile);
    if (!result) {
        showFileError(result.error);
    }
    return result.ok;
}

std::optional<Record> loadObject(const LoadObjectParams& params)
{
    const fs::path folder = params.directory ? *params.directory : engine::documentsDir();
    const std::optional<std::string> text = loadData(params.fileName, folder);
    if (!text) {
        return std::nullopt;
    }
    std::optional<Record> record = decodeObject(*text, params.iscleanfile);
    if (!record) {
        engine::logLine("loadObject: " + (folder / params.fileName).string() + " is damaged and reads as missing");
    }
    return record;
}

bool saveData(std::string_view text, std::string_view fileName, const fs::path& folder)
{
    const engine::WriteResult result = engine::writeFileAtomic(folder / fs::path(fileName), text);
    if (!result) {
        showFileError(result.error);
    }
    return result.ok;
}

std::optional<std::string> loadData(std::string_view fileName, const fs::path& folder)
{
    return engine::readFile(folder / fs::path(fileName));
}

void removeFile(std::string_view fileName, const fs::path& folder)
{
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
