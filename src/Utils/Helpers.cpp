/*
 * Small helpers for text, numbers and rectangles that keep no state between calls. They split
 * texts into pieces or numbers, choose integer or floating records, fill placeholders and
 * percent-encode bytes; character search and cutting are left to the engine's UTF-8 functions.
 */
#include "Utils/Helpers.hpp"

#include <engine/utf8.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The numbers among the non-empty pieces between separators.
std::vector<double> numericPieces(std::string_view text, char separator)
{
    std::vector<double> numbers;
    size_t begin = 0;
    // `<=` lets a trailing separator yield one last empty piece, skipped below; begin then becomes
    // size + 1 and the loop ends.
    while (begin <= text.size()) {
        size_t end = text.find(separator, begin);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (end > begin) {
            if (const std::optional<double> number = engine::textToNumber(text.substr(begin, end - begin))) {
                numbers.push_back(*number);
            }
        }
        begin = end + 1;
    }
    return numbers;
}

} // namespace

// The first separator, in the listed order, that yields any number wins. A text without separators
// is one piece, so "7" comes back as {7} with ":".
SplitResult splitValue(std::string_view text)
{
    for (const char separator : {':', ',', 'x', '~'}) {
        std::vector<double> numbers = numericPieces(text, separator);
        if (!numbers.empty()) {
            return {std::move(numbers), std::string(1, separator)};
        }
    }
    return {{0}, "+"};
}

Record numberRecord(double number)
{
    // Below 9.0e15 a double holds whole numbers exactly, so the cast loses nothing: 3.0 becomes
    // integer 3, while 2.5, NaN and infinities stay floating.
    const bool whole = std::floor(number) == number && std::fabs(number) < 9.0e15;
    return whole ? Record(static_cast<int64_t>(number)) : Record(number);
}

// Keeps empty pieces, unlike numericPieces: "a,,b" gives three, and an empty text gives one empty
// piece.
std::vector<std::string> splitByChar(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    size_t begin = 0;
    for (;;) {
        const size_t end = text.find(separator, begin);
        if (end == std::string_view::npos) {
            pieces.emplace_back(text.substr(begin));
            return pieces;
        }
        pieces.emplace_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

std::optional<size_t> find_uchar(std::string_view text, std::string_view character, int64_t start)
{
    if (character.empty()) {
        return std::nullopt;
    }
    return engine::utf8Find(text, character, std::max<int64_t>(start, 1));
}

std::string usub(std::string_view text, int64_t first, int64_t last)
{
    return engine::utf8Sub(text, first, last);
}

bool pointIsInside(double x, double y, double x1, double y1, double x2, double y2)
{
    // Min and max accept the corners in either order, and points on the edges count as inside.
    return std::min(x1, x2) <= x && x <= std::max(x1, x2) && std::min(y1, y2) <= y && y <= std::max(y1, y2);
}

bool pointIsInside(const Record& point, const Record& rect)
{
    return pointIsInside(engine::getNumber(point, "x"), engine::getNumber(point, "y"), engine::getNumber(rect, "x1"),
                         engine::getNumber(rect, "y1"), engine::getNumber(rect, "x2"), engine::getNumber(rect, "y2"));
}

// Section names play no part in the placeholders. When two sections share a key, the one visited
// first fills it.
std::string constructLocalizedData(std::string text, const Record& sections)
{
    if (!sections.is_object()) {
        return text;
    }
    for (const auto& [sectionName, section] : sections.items()) {
        if (!section.is_object()) {
            continue;
        }
        for (const auto& [key, value] : section.items()) {
            const std::string placeholder = "${" + key + "}";
            const std::string replacement = engine::asString(value);
            size_t at = 0;
            while ((at = text.find(placeholder, at)) != std::string::npos) {
                text.replace(at, placeholder.size(), replacement);
                // Stepping over the inserted text keeps a value that contains its own placeholder
                // from being replaced forever.
                at += replacement.size();
            }
        }
    }
    return text;
}

std::string percentEncode(std::string_view text)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned bytes keep `c >> 4` within 0 to 15 for non-ASCII text: the UTF-8 bytes C3 A9 become
    // "%C3%A9".
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}
