/*
 * Changes case, counts, cuts and searches UTF-8 text by character instead of by byte. All of it
 * rests on sequenceLength, which checks and decodes one sequence; a byte that starts no valid
 * sequence counts as one character, and case mapping copies it unchanged. Case mapping runs
 * decode, table lookup and encode for each character. Positions in utf8Sub and utf8Find count from
 * 1, and negative ones count back from the end, with -1 as the last character.
 */
#include <engine/utf8.hpp>

#include <algorithm>
#include <vector>

namespace engine {

namespace {

// Length in bytes of the valid sequence starting at pos, or 0 when the byte there starts none.
size_t sequenceLength(std::string_view s, size_t pos, uint32_t& cp)
{
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t n = 0;
    // The smallest code point that needs this many bytes. Longer spellings of smaller ones are
    // refused below: C0 80 decodes to 0, which is under 0x80.
    uint32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (pos + n > s.size()) {
        return 0;
    }
    for (size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC. cp changes even when
        // the sequence is refused later, so callers may use it only after a length other than 0.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, values past the end of Unicode and the surrogates, which UTF-8 does
    // not allow.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return n;
}

// Byte length of the character at pos: a valid sequence, or a single stray byte.
size_t charLength(std::string_view s, size_t pos)
{
    uint32_t cp = 0;
    const size_t n = sequenceLength(s, pos, cp);
    return n == 0 ? 1 : n;
}

// The reverse of sequenceLength: 0x20AC becomes E2 82 AC.
void append(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool inPairs(uint32_t cp, uint32_t first, uint32_t last)
{
    return cp >= first && cp <= last;
}

// Ranges where upper and lower case alternate: the upper letter sits on the parity of `first`.
struct PairRange {
    uint32_t first, last;
};
// Each range must begin at an upper letter, because the parity is counted from there. The ranges
// break where the alternation does, as at 0x138.
constexpr PairRange kPairRanges[] = {
    {0x100, 0x12F}, {0x132, 0x137}, {0x139, 0x148}, {0x14A, 0x177}, {0x179, 0x17E},
    {0x460, 0x481}, {0x48A, 0x4BF}, {0x4C1, 0x4CE}, {0x4D0, 0x52F},
};

// A block of upper letters and the block of lower letters `offset` above it.
struct ShiftRange {
    uint32_t first, last, offset;
};
// 0xD7 and, 0x20 above it, 0xF7 are the multiplication and division signs, so the Latin letters
// are split into two blocks around them.
constexpr ShiftRange kShiftRanges[] = {
    {'A', 'Z', 0x20},     {0xC0, 0xD6, 0x20},   {0xD8, 0xDE, 0x20},   {0x391, 0x3A1, 0x20}, {0x3A3, 0x3AB, 0x20},
    {0x388, 0x38A, 0x25}, {0x38E, 0x38F, 0x3F}, {0x400, 0x40F, 0x50}, {0x410, 0x42F, 0x20},
};

struct Single {
    uint32_t upper, lower;
};
constexpr Single kSingles[] = {{0x178, 0xFF}, {0x386, 0x3AC}, {0x38C, 0x3CC}, {0x4C0, 0x4CF}, {0x1E9E, 0xDF}};

uint32_t toLower(uint32_t cp)
{
    for (const auto& r : kShiftRanges) {
        if (inPairs(cp, r.first, r.last)) {
            return cp + r.offset;
        }
    }
    for (const auto& r : kPairRanges) {
        // Counting from r.first lets a range start at an odd code: 0x139 gives 0x13A, while 0x13A
        // is already lower and passes through.
        if (inPairs(cp, r.first, r.last) && (cp - r.first) % 2 == 0) {
            return cp + 1;
        }
    }
    for (const auto& s : kSingles) {
        if (cp == s.upper) {
            return s.lower;
        }
    }
    return cp;
}

uint32_t toUpper(uint32_t cp)
{
    // Must be handled apart: 0x3C2 - 0x20 is 0x3A2, which falls in the gap between the two Greek
    // blocks, so no table would match it.
    if (cp == 0x3C2) {
        // The final sigma has no upper form of its own.
        return 0x3A3;
    }
    for (const auto& r : kShiftRanges) {
        if (inPairs(cp, r.first + r.offset, r.last + r.offset)) {
            return cp - r.offset;
        }
    }
    for (const auto& r : kPairRanges) {
        if (inPairs(cp, r.first, r.last) && (cp - r.first) % 2 == 1) {
            return cp - 1;
        }
    }
    for (const auto& s : kSingles) {
        // ß is upper-cased to "SS" by the caller.
        if (cp == s.lower && cp != 0xDF) {
            return s.upper;
        }
    }
    return cp;
}

// The map appends to the output instead of returning a code point, so one character can become
// several, as ß becomes "SS". The reserved size is only an estimate.
template <typename Map> std::string mapText(std::string_view text, Map map)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        uint32_t cp = 0;
        const size_t n = sequenceLength(text, pos, cp);
        if (n == 0) {
            out.push_back(text[pos]);
            ++pos;
            continue;
        }
        map(out, cp);
        pos += n;
    }
    return out;
}

// Byte offsets of every character start, plus the end of the text.
std::vector<size_t> charOffsets(std::string_view text)
{
    std::vector<size_t> offsets;
    size_t pos = 0;
    while (pos < text.size()) {
        offsets.push_back(pos);
        pos += charLength(text, pos);
    }
    // The extra entry makes the character count offsets.size() - 1 and gives the last character an
    // end: "aß" yields 0, 1, 3.
    offsets.push_back(text.size());
    return offsets;
}

} // namespace

std::string utf8Upper(std::string_view text)
{
    return mapText(text, [](std::string& out, uint32_t cp) {
        if (cp == 0xDF) {
            out += "SS";
        } else {
            append(out, toUpper(cp));
        }
    });
}

std::string utf8Lower(std::string_view text)
{
    return mapText(text, [](std::string& out, uint32_t cp) { append(out, toLower(cp)); });
}

size_t utf8Length(std::string_view text)
{
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); pos += charLength(text, pos)) {
        ++count;
    }
    return count;
}

std::string utf8Sub(std::string_view text, int64_t first, int64_t last)
{
    const std::vector<size_t> offsets = charOffsets(text);
    const auto length = static_cast<int64_t>(offsets.size() - 1);
    // For a text of 6 characters, first -3 becomes 4 and last -1 becomes 6, so the cut runs from
    // offsets[3] to offsets[6], the last three characters.
    if (first < 0) {
        first = std::max<int64_t>(length + first + 1, 1);
    } else if (first == 0) {
        first = 1;
    }
    if (last < 0) {
        last = length + last + 1;
    } else if (last > length) {
        last = length;
    }
    // A negative last may still be zero or less here. As first is at least 1, such a range is
    // returned as empty before it can index the offsets.
    if (first > last) {
        return {};
    }
    const size_t begin = offsets[static_cast<size_t>(first - 1)];
    const size_t end = offsets[static_cast<size_t>(last)];
    return std::string(text.substr(begin, end - begin));
}

std::optional<size_t> utf8Find(std::string_view text, std::string_view needle, int64_t start)
{
    const std::vector<size_t> offsets = charOffsets(text);
    const auto length = static_cast<int64_t>(offsets.size() - 1);
    if (start < 0) {
        start = std::max<int64_t>(length + start + 1, 1);
    } else if (start == 0) {
        start = 1;
    }
    // One past the last character is a valid start, where only an empty needle can match.
    if (start > length + 1) {
        return std::nullopt;
    }
    // Comparing only at character starts keeps a match from beginning inside a character. The
    // result is a character number: "к" in "жук" is found at 3, though its byte offset is 4.
    for (size_t i = static_cast<size_t>(start - 1); i < offsets.size(); ++i) {
        if (text.substr(offsets[i]).starts_with(needle)) {
            return i + 1;
        }
    }
    return std::nullopt;
}

} // namespace engine
