/*
 * Checks the base64 codec, the PBKDF2 key derivation and the salted encryption that turns a text
 * into base64 and back. The codec is tested first because the cipher tests use it to take
 * encrypted texts apart and to build damaged ones. The derivation is compared with the OpenSSL
 * library's own function, and the whole file format with the openssl command, in both directions.
 * Refusals are checked through a captured log as well as the return value, since a damaged text
 * must give no result and exactly one line.
 */
#include <engine/base64.hpp>
#include <engine/cipher.hpp>
#include <engine/files.hpp>
#include <engine/log.hpp>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(Base64, KnownVectorsBothWays)
{
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
    for (const auto& c : cases) {
        EXPECT_EQ(engine::base64Encode(c.plain, false), c.encoded);
        EXPECT_EQ(engine::base64Decode(c.encoded), c.plain);
    }
}

TEST(Base64, LinesOf64AndTolerantDecoding)
{
    const std::string bytes(100, '\x5a');
    const std::string text = engine::base64Encode(bytes);
    // 100 bytes -> 136 characters: two full lines and one of 8, each ending in a line break.
    ASSERT_EQ(text.size(), 136u + 3u);
    // Line one takes 0 to 63 and its break 64, line two takes 65 to 128 and its break 129, and the
    // last eight characters end with the break at 138.
    EXPECT_EQ(text.find('\n'), 64u);
    EXPECT_EQ(text[129], '\n');
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(engine::base64Decode(text), bytes);

    // The same text with Windows line ends and blanks around it must decode to the same bytes, so
    // the decoder has to pass over more than its own line breaks.
    std::string crlf;
    for (char c : text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_EQ(engine::base64Decode("  " + crlf + " \t"), bytes);
}

TEST(Base64, RejectsDamagedText)
{
    // Besides wrong padding, foreign characters and data after the padding, unused bits that are
    // not zero are refused. In "Zh==" the h is 33, binary 100001, and its low four bits belong to
    // no byte; ignoring them would give "f", which encodes as "Zg==".
    for (const char* bad :
         {"Zg", "Zg=", "Z===", "Zm9v!", "Zg==Zg==", "Zg=a", "=Zg=", "Zm9", "é", "Zh==", "Zm9=", "Zm8=Zg=="}) {
        EXPECT_FALSE(engine::base64Decode(bad).has_value()) << bad;
    }
}

TEST(Cipher, RoundTripWithFreshSalt)
{
    const std::string plain = R"({"energy": 100, "name": "Зонд"})";
    const std::string a = engine::encryptToBase64(plain);
    const std::string b = engine::encryptToBase64(plain);
    // Equal plain texts must encrypt differently, which fails if the salt is ever fixed; both
    // results still open because the salt travels with the text.
    EXPECT_NE(a, b);
    EXPECT_EQ(engine::decryptFromBase64(a), plain);
    EXPECT_EQ(engine::decryptFromBase64(b), plain);

    const auto raw = engine::base64Decode(a);
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->substr(0, 8), "Salted__");
    // The magic and the salt take eight bytes each; what follows must be whole AES blocks.
    EXPECT_EQ((raw->size() - 16) % 16, 0u);

    // Padding fills up to the next 16-byte edge and is there even on the edge: 15 bytes get one
    // more, 16 get a whole block, 17 get fifteen, and an empty text becomes one block of padding.
    for (size_t size : {0u, 15u, 16u, 17u, 5000u}) {
        const std::string text(size, 'q');
        EXPECT_EQ(engine::decryptFromBase64(engine::encryptToBase64(text)), text) << size;
    }
    EXPECT_EQ(engine::dataPassphrase().size(), 9u);
}

TEST(Cipher, KeyDerivationMatchesOpensslAcrossBlockEdges)
{
    // Pass phrases and salts on both sides of SHA-256's 64-byte block, one round to many, and outputs that end
    // inside a second and a third digest.
    const size_t phraseSizes[] = {0, 9, 63, 64, 65, 200};
    // The derivation appends a four-byte block index to the salt, so 60 fills a hash block exactly
    // and 100 spills into a further one.
    const size_t saltSizes[] = {0, 8, 55, 56, 60, 100};
    const int rounds[] = {1, 2, 1000};
    // A digest has 32 bytes: 1 cuts the first short, 32 ends on its edge, 48 stops halfway through
    // the second and 65 takes one byte of the third.
    const size_t lengths[] = {1, 32, 48, 65};
    for (size_t phraseSize : phraseSizes) {
        std::string phrase;
        for (size_t i = 0; i < phraseSize; ++i) {
            phrase += static_cast<char>('A' + i % 50);
        }
        for (size_t saltSize : saltSizes) {
            std::string salt;
            for (size_t i = 0; i < saltSize; ++i) {
                // From the fifth byte on (4 * 37 + 11 = 159) values above 127 occur, so a salt
                // treated as plain ASCII or sign-extended would show.
                salt += static_cast<char>(i * 37 + 11);
            }
            for (int iterations : rounds) {
                for (size_t length : lengths) {
                    std::string expected(length, '\0');
                    // The reference must succeed first, or the comparison would run against a
                    // buffer that was never filled.
                    ASSERT_EQ(PKCS5_PBKDF2_HMAC(phrase.data(), static_cast<int>(phrase.size()),
                                                reinterpret_cast<const unsigned char*>(salt.data()),
                                                static_cast<int>(salt.size()), iterations, EVP_sha256(),
                                                static_cast<int>(length),
                                                reinterpret_cast<unsigned char*>(expected.data())),
                              1);
                    EXPECT_EQ(engine::pbkdf2HmacSha256(phrase, salt, iterations, length), expected)
                        << phraseSize << " " << saltSize << " " << iterations << " " << length;
                }
            }
        }
    }
}

TEST(Cipher, DamageGivesNothingWithOneLine)
{
    // Forty bytes and eight of padding make three blocks, so with the 16-byte header the raw form
    // has 64 bytes.
    const std::string good = engine::encryptToBase64(std::string(40, 'x'));
    const auto raw = *engine::base64Decode(good);

    std::string flippedMagic = raw;
    flippedMagic[0] = 's';
    // In CBC one changed ciphertext bit garbles its whole plain block, here the one that holds the
    // padding.
    std::string lastBlock = raw;
    lastBlock.back() ^= 0x01;

    // The third text loses a whole block, so its length still fits, but its plain text now ends in
    // 'x', 120, which is no padding length from 1 to 16. The fourth loses one byte and no longer
    // divides into blocks.
    const std::string damaged[] = {
        "not base64 at all!",
        engine::base64Encode("Salted__"),
        engine::base64Encode(raw.substr(0, raw.size() - 16)),
        engine::base64Encode(raw.substr(0, raw.size() - 1)),
        engine::base64Encode(flippedMagic),
        engine::base64Encode(lastBlock),
        engine::base64Encode(R"({"plain": "json"})"),
    };
    engine::LogCapture log;
    for (const auto& text : damaged) {
        // Cleared for each text, so that the count below belongs to this one alone.
        log.clear();
        EXPECT_FALSE(engine::decryptFromBase64(text).has_value()) << text;
        EXPECT_EQ(log.lines().size(), 1u) << text;
    }
    // A wrong pass phrase almost always fails the padding check; it never yields the plain text.
    const auto wrong = engine::decryptFromBase64(good, "WrongPass", true);
    EXPECT_TRUE(!wrong || *wrong != std::string(40, 'x'));
}

namespace {

bool haveOpenssl()
{
    // The shell returns a non-zero status when it cannot find the command, so zero means that it
    // ran and succeeded.
    return std::system("openssl version > /dev/null 2>&1") == 0;
}

std::string opensslCommand(const std::string& args)
{
    // Cipher, round count and digest must match the engine's, or neither side opens the other's
    // files. Without "-d" in the arguments the command encrypts. The line goes through a shell, so
    // callers put paths in single quotes.
    return "openssl enc -aes-256-cbc -pbkdf2 -iter 1000 -md sha256 -a -pass pass:" +
           std::string(engine::dataPassphrase()) + " " + args + " 2>/dev/null";
}

} // namespace

TEST(Cipher, OpensslOpensOurFilesAndWeOpenItsFiles)
{
    if (!haveOpenssl()) {
        GTEST_SKIP() << "the openssl command is not installed";
    }
    const fs::path dir = engine::documentsDir();
    const std::string text = "{\"ship\": \"Разведчик\", \"größe\": [1, 2, 3]}\n" + std::string(300, 'z');
    // Both ways on each side of a block's edge, where the padding differs.
    for (size_t size : {size_t{0}, size_t{15}, size_t{16}, size_t{17}, text.size()}) {
        SCOPED_TRACE(size);
        // Sizes count bytes, not letters: 15 ends inside the third Cyrillic letter, so the cipher
        // must carry bytes that are not valid UTF-8.
        const std::string plain = text.substr(0, size);

        // Ours -> openssl.
        ASSERT_TRUE(engine::writeFileAtomic(dir / "ours.b64", engine::encryptToBase64(plain)));
        ASSERT_EQ(std::system(opensslCommand("-d -in '" + (dir / "ours.b64").string() + "' -out '" +
                                             (dir / "ours.txt").string() + "'")
                                  .c_str()),
                  0);
        EXPECT_EQ(engine::readFile(dir / "ours.txt"), plain);

        // Openssl -> ours.
        ASSERT_TRUE(engine::writeFileAtomic(dir / "theirs.txt", plain));
        ASSERT_EQ(std::system(opensslCommand("-in '" + (dir / "theirs.txt").string() + "' -out '" +
                                             (dir / "theirs.b64").string() + "'")
                                  .c_str()),
                  0);
        // The text is passed on as openssl wrote it, line breaks included, so this also needs the
        // tolerant decoder.
        const auto theirs = engine::readFile(dir / "theirs.b64");
        ASSERT_TRUE(theirs.has_value());
        EXPECT_EQ(engine::decryptFromBase64(*theirs), plain);
    }
}
