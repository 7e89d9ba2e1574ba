/*
 * Converts bytes to Base64 text and back, three bytes to four characters. Encoding can break lines
 * after 64 characters. Decoding looks each character up in a table built at compile time, skips
 * white space and returns nothing for malformed text. It accepts only full groups with correct
 * padding, so unpadded text is refused too.
 */
#include <engine/base64.hpp>

#include <array>
#include <cstdint>

namespace engine {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int8_t kSkip = -2;
constexpr int8_t kInvalid = -1;

// Everything starts as invalid, '=' included, which is why the decoder must test for '=' before it
// tests for invalid characters.
constexpr std::array<int8_t, 256> makeTable()
{
    std::array<int8_t, 256> table{};
    for (auto& v : table) {
        v = kInvalid;
    }
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
    for (char c : {' ', '\t', '\n', '\r', '\f', '\v'}) {
        table[static_cast<unsigned char>(c)] = kSkip;
    }
    return table;
}

constexpr std::array<int8_t, 256> kTable = makeTable();

} // namespace

std::string base64Encode(std::string_view bytes, bool lineBreaks)
{
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    const size_t encodedSize = (bytes.size() + 2) / 3 * 4;
    out.reserve(encodedSize + (lineBreaks ? encodedSize / 64 + 1 : 0));
    size_t lineLength = 0;
    auto put = [&](char c) {
        out.push_back(c);
        if (lineBreaks && ++lineLength == 64) {
            out.push_back('\n');
            lineLength = 0;
        }
    };
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                           static_cast<uint8_t>(bytes[i + 2]);
        put(kAlphabet[(n >> 18) & 63]);
        put(kAlphabet[(n >> 12) & 63]);
        put(kAlphabet[(n >> 6) & 63]);
        put(kAlphabet[n & 63]);
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The missing bytes count as zero bits. "Ma" is 4D 61, giving the values 19, 22 and 4, so
        // "TWE" and one '='.
        uint32_t n = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
        if (rest == 2) {
            n |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        }
        put(kAlphabet[(n >> 18) & 63]);
        put(kAlphabet[(n >> 12) & 63]);
        put(rest == 2 ? kAlphabet[(n >> 6) & 63] : '=');
        put('=');
    }
    // A full last line already got its break in put: 48 bytes make exactly 64 characters and one
    // line break, not two.
    if (lineBreaks && lineLength > 0) {
        out.push_back('\n');
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int count = 0;
    int padding = 0;
    for (const char ch : text) {
        const int8_t v = kTable[static_cast<unsigned char>(ch)];
        if (v == kSkip) {
            continue;
        }
        if (ch == '=') {
            // Padding may only fill the last one or two places of the final group.
            if (count < 2) {
                return std::nullopt;
            }
            ++padding;
            // Padding shifts in six zero bits, so the bytes sit at the same places as in a full
            // group. "TWE=" gives 4D6100, whose low byte is zero; "TWF=" gives 4D6140 and is
            // refused.
            group <<= 6;
            if (++count == 4) {
                // The bits below the last byte must be zero, so every byte string has exactly one encoding.
                if ((group & (padding == 1 ? 0xFFu : 0xFFFFu)) != 0) {
                    return std::nullopt;
                }
                out.push_back(static_cast<char>((group >> 16) & 0xFF));
                if (padding == 1) {
                    out.push_back(static_cast<char>((group >> 8) & 0xFF));
                }
                count = 0;
                group = 0;
            }
            continue;
        }
        // The padding count is not reset when its group ends, so data after the padding is
        // refused; white space is still skipped.
        if (v == kInvalid || padding > 0) {
            return std::nullopt;
        }
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<char>((group >> 16) & 0xFF));
            out.push_back(static_cast<char>((group >> 8) & 0xFF));
            out.push_back(static_cast<char>(group & 0xFF));
            count = 0;
            group = 0;
        }
    }
    // Leftover characters mean a cut-off group. Empty text passes and gives an empty string, not a
    // failure.
    if (count != 0) {
        return std::nullopt;
    }
    return out;
}

} // namespace engine
