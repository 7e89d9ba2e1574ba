#pragma once
// Base64 with the standard alphabet and '=' padding.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Encodes bytes; with lineBreaks the text is cut into lines of 64 characters, each ending in '\n'.
std::string base64Encode(std::string_view bytes, bool lineBreaks = true);

// Decodes text, skipping line breaks and blanks; any other character outside the alphabet, misplaced padding
// a length that is not a whole number of groups or stray bits in the last group give nothing.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace engine
