#pragma once
// The preferences store: text and flag values by category ("app") and key, kept in the file preferences.json
// of the documents folder and rewritten atomically on every change. A damaged file reads as an empty store.

#include <optional>
#include <string>
#include <string_view>

namespace engine::prefs {

// The stored value, or nothing. A flag reads as "true"/"false" text; a text "true"/"false" reads as a flag.
std::optional<std::string> getString(std::string_view category, std::string_view key);
std::optional<bool> getBool(std::string_view category, std::string_view key);

// Store a value and write the file; false (with one console line) when the file cannot be written, the value
// then stays in memory for this run.
bool setString(std::string_view category, std::string_view key, std::string_view value);
bool setBool(std::string_view category, std::string_view key, bool value);
bool remove(std::string_view category, std::string_view key);

// Forgets what is held in memory, so the next access reads the file again.
void reload();

} // namespace engine::prefs
