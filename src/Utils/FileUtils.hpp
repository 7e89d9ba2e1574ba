#pragma once
// Save and data files: records as JSON text, enciphered and written as Base64 unless the file is clean.
// Only the engine core is used here, so the build tools can link this file as it is.

#include <engine/files.hpp>
#include <engine/record.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

using engine::Record;

struct SaveObjectParams {
    SaveObjectParams(std::string name, std::optional<Record> data, bool clean = false)
        : fileName(std::move(name)), fileData(std::move(data)), iscleanfile(clean)
    {
    }
    std::string fileName;
    // Nothing to store: the call does nothing and an existing file stays.
    std::optional<Record> fileData;
    bool iscleanfile = false;
};

struct LoadObjectParams {
    LoadObjectParams(std::string name, std::optional<std::filesystem::path> folder = std::nullopt, bool clean = false)
        : fileName(std::move(name)), directory(std::move(folder)), iscleanfile(clean)
    {
    }
    std::string fileName;
    // The folder to read from; the documents folder when absent.
    std::optional<std::filesystem::path> directory;
    bool iscleanfile = false;
};

// The text a record is stored as: its JSON text, or for an enciphered file the Base64 of its ciphertext.
std::string encodeObject(const Record& record, bool iscleanfile = false);
// The record a stored text holds, or nothing when it is no Base64, does not decipher or is no JSON.
std::optional<Record> decodeObject(std::string_view text, bool iscleanfile = false);

// Encodes a record and replaces the file at `path` with it (written beside and renamed). Shows no alert.
engine::WriteResult writeObjectFile(const std::filesystem::path& path, const Record& record, bool iscleanfile = false);

// Writes a record to the documents folder (or `folder`). A failed write shows the "File Error!" alert and
// leaves the old file whole; false then. Nothing happens (true) when there is no fileData.
bool saveObject(const SaveObjectParams& params);
bool saveObject(const SaveObjectParams& params, const std::filesystem::path& folder);
// The record of a file, or nothing when the file is missing or unusable.
std::optional<Record> loadObject(const LoadObjectParams& params);

// Replaces the file `fileName` in `folder` with the text; on failure the "File Error!" alert with the system's
// message and one "OK" button, and false.
bool saveData(std::string_view text, std::string_view fileName = "game.xi",
              const std::filesystem::path& folder = engine::documentsDir());
// The whole text of a file, or nothing when it is missing or cannot be read.
std::optional<std::string> loadData(std::string_view fileName = "game.xi",
                                    const std::filesystem::path& folder = engine::documentsDir());
// Deletes a file; a missing one is no error.
void removeFile(std::string_view fileName = "game.xi", const std::filesystem::path& folder = engine::documentsDir());
// True when the file at the full path can be opened for reading.
bool file_exists(const std::filesystem::path& path);

// True for an id that may become part of a file name: one or more letters, digits, "_" and "-".
bool isPlainId(std::string_view id);
// prefix + id + suffix ("GamePlanetSystem_" + "3"), or nothing when the id is not plain.
std::optional<std::string> idFileName(std::string_view prefix, std::string_view id, std::string_view suffix = {});
