// Thousands of random and mutated inputs at the decoders; the sanitizers turn any memory or UB fault into a failure.
#include <engine/base64.hpp>
#include <engine/cipher.hpp>
#include <engine/record.hpp>
#include <engine/utf8.hpp>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Gives 0 to `maxSize` characters, empty included, from the whole byte range or, if an alphabet is
// given, from that alone. The generator comes by reference, so each call moves it on and a fixed
// seed repeats the whole run.
std::string randomBytes(std::mt19937& rng, size_t maxSize, std::string_view alphabet = {})
{
    std::uniform_int_distribution<size_t> size(0, maxSize);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string s(size(rng), '\0');
    for (auto& c : s) {
        c = alphabet.empty() ? static_cast<char>(byte(rng))
                             : alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
    }
    return s;
}

// Flips, drops, duplicates or inserts a few bytes, or cuts the text short.
std::string mutate(std::mt19937& rng, std::string s)
{
    std::uniform_int_distribution<int> kind(0, 4);
    std::uniform_int_distribution<int> count(1, 4);
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
        // An empty string gets position 0, because `size() - 1` would wrap round to a huge number.
        // Earlier steps of this loop can empty the text, so the test is needed each time.
        const size_t at = s.empty() ? 0 : std::uniform_int_distribution<size_t>(0, s.size() - 1)(rng);
        const char c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
        switch (kind(rng)) {
        case 0:
            if (!s.empty()) {
                // The low three bits of the random byte choose which of the eight bits to flip.
                s[at] = static_cast<char>(s[at] ^ (1 << (c & 7)));
            }
            break;
        case 1:
            if (!s.empty()) {
                s.erase(at, 1);
            }
            break;
        case 2:
            s.insert(at, 1, c);
            break;
        case 3:
            // The position is below the size, so a text that is not empty loses at least its last
            // byte.
            s.resize(at);
            break;
        default:
            if (!s.empty()) {
                // Repeats up to eight bytes in place: "abcd" at 2 becomes "abcdcd", as `substr`
                // stops at the end of the text.
                s.insert(at, s.substr(at, 8));
            }
            break;
        }
    }
    return s;
}

// Padding and line breaks are among the characters, so random texts get past the character check
// and reach the rules about where padding may stand.
constexpr std::string_view kBase64Chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=\n";
// The last two bytes form one Cyrillic letter but are drawn separately, so broken UTF-8 turns up
// as well as broken JSON.
constexpr std::string_view kJsonChars = "{}[]\":,0123456789.eE+-tfrueals nul\\u\xd0\xbf";

// Drops the blanks the decoder is expected to pass over, so that a decoded text can be compared
// with its encoding without line breaks.
std::string stripBlanks(std::string_view s)
{
    std::string out;
    for (char c : s) {
        if (c != '\n' && c != '\r' && c != ' ' && c != '\t' && c != '\f' && c != '\v') {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

TEST(Fuzz, Base64DecodesOnlyWhatItCouldHaveEncoded)
{
    // A fixed seed makes a failure come back on the next run.
    std::mt19937 rng(1);
    for (int i = 0; i < 4000; ++i) {
        const std::string bytes = randomBytes(rng, 200);
        ASSERT_EQ(engine::base64Decode(engine::base64Encode(bytes)), bytes);

        // Odd rounds take random characters, even ones a damaged real encoding, which stays much
        // closer to valid.
        const std::string text = i % 2 ? randomBytes(rng, 120, kBase64Chars) : mutate(rng, engine::base64Encode(bytes));
        if (const auto decoded = engine::base64Decode(text)) {
            // Whatever is accepted must be the one right spelling of its bytes. If "Zh==" were
            // read as "f", it would encode again as "Zg==" and fail here.
            ASSERT_EQ(engine::base64Encode(*decoded, false), stripBlanks(text)) << text;
        }
    }
}

TEST(Fuzz, CipherNeverAcceptsDamageSilently)
{
    std::mt19937 rng(2);
    const std::string plain = R"({"energy": 120, "ships": [{"id": "s1", "name": "Искра"}]})";
    const std::string good = engine::encryptToBase64(plain);
    const std::string raw = *engine::base64Decode(good);
    int opened = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string candidate;
        // The three kinds aim at different depths: damage to the base64 text mostly tests the
        // decoder, damage to the raw bytes is encoded properly and so reaches the cipher, and the
        // last puts random bytes behind a correct magic, often too few for a salt or a whole
        // block.
        switch (i % 3) {
        case 0:
            candidate = mutate(rng, good);
            break;
        case 1:
            candidate = engine::base64Encode(mutate(rng, raw));
            break;
        default:
            candidate = engine::base64Encode("Salted__" + randomBytes(rng, 80));
            break;
        }
        const auto result = engine::decryptFromBase64(candidate, engine::dataPassphrase(), true);
        // Opening to the original text is allowed, but counted for the limit at the end.
        if (result && *result == plain) {
            ++opened;
        }
        // Damage inside the ciphertext leaves the padding whole only by chance; the JSON reader then rejects it.
        if (result && *result != plain) {
            const auto record = engine::parseRecord(*result, "", true);
            if (record) {
                // Garbage that happens to read as JSON must still be a record that can be written
                // without an exception.
                ASSERT_NO_THROW((void)engine::dumpRecord(*record));
            }
        }
    }
    // Mutations that only touch line breaks or whole duplicated groups may still open; most must not.
    EXPECT_LT(opened, 600);
}

TEST(Fuzz, JsonReaderAndGettersSurviveAnything)
{
    std::mt19937 rng(3);
    const std::string seed = R"({"a": [1, 2.5, -3e2, "x", true, null, {"b": "Ёж"}], "c": {"d": "42"}, "e": false})";
    int parsed = 0;
    for (int i = 0; i < 5000; ++i) {
        // Mutations of the seed keep most of its structure, while random JSON characters give
        // short fragments that rarely fit together.
        const std::string text = i % 2 ? mutate(rng, seed) : randomBytes(rng, 60, kJsonChars);
        const auto record = engine::parseRecord(text, "", true);
        if (!record) {
            continue;
        }
        ++parsed;
        const std::string dumped = engine::dumpRecord(*record);
        const auto again = engine::parseRecord(dumped, "", true);
        // Anything the reader accepts must be written in a form that it accepts again.
        ASSERT_TRUE(again.has_value()) << dumped;
        // The record may be a number, a string or an array, so the getters also meet values
        // without keys. In the seed "d" exists only inside "c" and "x" nowhere, which covers
        // absent keys too.
        for (const char* key : {"a", "c", "d", "e", "x"}) {
            (void)engine::getString(*record, key);
            (void)engine::getNumber(*record, key);
            (void)engine::getInt(*record, key);
            (void)engine::getBool(*record, key);
            (void)engine::getRecord(*record, key);
        }
        if (record->is_array()) {
            for (const auto& v : *record) {
                (void)engine::asInt(v);
                (void)engine::asString(v);
            }
        }
    }
    // Guards the test itself: if nearly every text were refused, the loop would pass without
    // having called the getters.
    EXPECT_GT(parsed, 50);
}

// Random shapes nested around the reader's limit, whole or damaged: each one either reads and then survives
// copying, comparing and a save and reload unchanged, or reads as missing; none crashes.
TEST(Fuzz, DeepNestingReadsOrIsRefusedAndSurvivesLoadThenSave)
{
    std::mt19937 rng(5);
    int loaded = 0;
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        // Seventeen depths are equally likely, nine up to the limit and eight beyond it.
        const int depth =
            std::uniform_int_distribution<int>(engine::kMaxRecordDepth - 8, engine::kMaxRecordDepth + 8)(rng);
        std::string open;
        std::string close;
        for (int d = 0; d < depth; ++d) {
            if (std::uniform_int_distribution<int>(0, 1)(rng) != 0) {
                open += "{\"k\": ";
                // Closing marks go in at the front, so the innermost level closes first: an object
                // and then an array give {"k": [0, "leaf"]}.
                close.insert(0, "}");
            } else {
                open += "[0, ";
                close.insert(0, "]");
            }
        }
        std::string text = open + "\"leaf\"" + close;
        // Only every third text is damaged; the other 200 are well formed, so depth alone should
        // decide about them.
        if (i % 3 == 0) {
            text = mutate(rng, text);
        }
        const auto record = engine::parseRecord(text, "", true);
        if (!record) {
            ++refused;
            continue;
        }
        ++loaded;
        // The depth is measured on the text itself, which shows that the reader let nothing deeper
        // through, damaged or not.
        ASSERT_LE(engine::jsonNestingDepth(text), engine::kMaxRecordDepth);
        const engine::Record copy = *record;
        ASSERT_EQ(copy, *record);
        // Rounds alternate between two values of the second argument, and both outputs must read
        // back as an equal record.
        const auto again = engine::parseRecord(engine::dumpRecord(copy, i % 2 ? 1 : -1), "", true);
        ASSERT_TRUE(again.has_value());
        ASSERT_EQ(*again, *record);
    }
    // Of the 200 whole texts roughly half fall on each side of the limit, so fewer than about 50
    // of either kind means that the limit has moved or that one path is hardly tested.
    EXPECT_GT(loaded, 50);
    EXPECT_GT(refused, 50);
}

TEST(Fuzz, Utf8HelpersOnBrokenTexts)
{
    std::mt19937 rng(4);
    for (int i = 0; i < 3000; ++i) {
        const std::string text = i % 2 ? randomBytes(rng, 40) : mutate(rng, "Größe Привет ΣΩ ёЁ ẞ");
        (void)engine::utf8Upper(text);
        (void)engine::utf8Lower(text);
        const size_t length = engine::utf8Length(text);
        std::string joined;
        // Positions start at 1 and both ends are included, so equal ends cut out one character.
        // Joined again the pieces must give the whole text, which means that each broken byte is
        // counted and belongs to exactly one character.
        for (size_t k = 1; k <= length; ++k) {
            joined += engine::utf8Sub(text, static_cast<int64_t>(k), static_cast<int64_t>(k));
        }
        ASSERT_EQ(joined, text);
        // An end of -1 stands for the last character, so this range is the whole text, even when
        // it is empty.
        ASSERT_EQ(engine::utf8Sub(text, 1, -1), text);
        (void)engine::utf8Find(text, "\xd0", std::uniform_int_distribution<int>(-5, 50)(rng));
    }
}
