#pragma once
// UTF-8 texts: case mapping (Latin with German, Greek, Cyrillic) and positions counted in characters.
// Bytes that are not valid UTF-8 count as one character each and are kept unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Upper case; "ß" becomes "SS".
std::string utf8Upper(std::string_view text);
// Lower case; "ẞ" becomes "ß".
std::string utf8Lower(std::string_view text);

// The number of characters (code points).
size_t utf8Length(std::string_view text);

// Characters first..last, both included, counted from 1; negative positions count from the end (-1 is the last
// character); out-of-range positions are clamped, and an empty range gives "".
std::string utf8Sub(std::string_view text, int64_t first, int64_t last = -1);

// The character position (from 1) of the first occurrence of `needle` starting at character `start`, or nothing.
std::optional<size_t> utf8Find(std::string_view text, std::string_view needle, int64_t start = 1);

} // namespace engine
