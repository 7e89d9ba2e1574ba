#pragma once
// The two folders of the game and whole-file operations on them.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The read-only folder of shipped files: $VORLUNE_RES_DIR, else res/ beside the executable.
std::filesystem::path resourceDir();

// The writable folder of saves and preferences: $VORLUNE_DATA_DIR, else $XDG_DATA_HOME/vorlune, else
// ~/.local/share/vorlune. Created when missing (a failure shows up at the first write).
std::filesystem::path documentsDir();

// The largest file readFile takes by default: many times the largest shipped file or save.
inline constexpr size_t kMaxReadBytes = 64u << 20;

// The whole content of a regular file of at most `maxBytes` (default kMaxReadBytes), or nothing when it is
// missing or cannot be read. A pipe, a device or a larger file reads as missing, with one console line.
std::optional<std::string> readFile(const std::filesystem::path& path);
std::optional<std::string> readFile(const std::filesystem::path& path, size_t maxBytes);

struct WriteResult {
    bool ok = false;
    // The system's message when the write failed, as "<path>: <reason>".
    std::string error;
    explicit operator bool() const { return ok; }
};

// Replaces the file whole: the data goes to a temporary file in the same folder, which is flushed to disk and
// renamed over the old one, so a failure or crash at any point leaves either the old file or the new one.
WriteResult writeFileAtomic(const std::filesystem::path& path, std::string_view data);

// A temporary file whose lock cannot be tested is taken for a leftover after this long.
inline constexpr long kStaleTempSeconds = 3600;

// Removes the temporary files that writeFileAtomic left below `folder` when its process was killed between the
// write and the rename (no writer holds their lock any more); returns how many went.
size_t removeStaleTempFiles(const std::filesystem::path& folder);

// Called with the target's path before every writeFileAtomic, for tests that stop the game at a chosen write:
// false refuses the write (nothing on disk changes; the write fails). An empty function removes it. Returns the
// previous one.
using WriteHook = std::function<bool(const std::filesystem::path&)>;
WriteHook setWriteHook(WriteHook hook);

// Start-up of the process's files: a write past the file-size limit fails with an error instead of the signal
// killing the game mid-save, and the documents folder loses its stale temporary files.
void prepareFiles();

// Deletes a file; true when it is gone afterwards (a missing file counts as removed).
bool removeFile(const std::filesystem::path& path);

// True when a regular file is there and may be read.
bool fileExists(const std::filesystem::path& path);

} // namespace engine
