#pragma once
// The two folders of the game and whole-file operations on them.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The read-only folder of shipped files: $VORLUNE_RES_DIR, else res/ beside the executable.
std::filesystem::path resourceDir();

// The writable folder of saves and preferences: $VORLUNE_DATA_DIR, else $XDG_DATA_HOME/vorlune, else
// ~/.local/share/vorlune. Created when missing (a failure shows up at the first write).
std::filesystem::path documentsDir();

// The whole content of a file, or nothing when it is missing or cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

struct WriteResult {
    bool ok = false;
    // The system's message when the write failed, as "<path>: <reason>".
    std::string error;
    explicit operator bool() const { return ok; }
};

// Replaces the file whole: the data goes to a temporary file in the same folder, which is flushed to disk and
// renamed over the old one, so a failure or crash at any point leaves either the old file or the new one.
WriteResult writeFileAtomic(const std::filesystem::path& path, std::string_view data);

// Removes the temporary files that writeFileAtomic left below `folder` when its process was killed between the
// write and the rename (their process is gone); returns how many went.
size_t removeStaleTempFiles(const std::filesystem::path& folder);

// Start-up of the process's files: a write past the file-size limit fails with an error instead of the signal
// killing the game mid-save, and the documents folder loses its stale temporary files.
void prepareFiles();

// Deletes a file; true when it is gone afterwards (a missing file counts as removed).
bool removeFile(const std::filesystem::path& path);

// True when the file can be opened for reading.
bool fileExists(const std::filesystem::path& path);

} // namespace engine
