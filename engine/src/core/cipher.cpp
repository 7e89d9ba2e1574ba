#include <engine/cipher.hpp>

#include <engine/base64.hpp>
#include <engine/log.hpp>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

#ifndef VORLUNE_DATA_PASSPHRASE
#error "VORLUNE_DATA_PASSPHRASE must be defined by the build"
#endif

namespace engine {

namespace {

constexpr std::string_view kMagic = "Salted__";
constexpr size_t kSaltSize = 8;
constexpr size_t kKeySize = 32;
constexpr size_t kIvSize = 16;
constexpr size_t kBlockSize = 16;

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

bool deriveKeyIv(std::string_view passphrase, const unsigned char* salt,
                 std::array<unsigned char, kKeySize + kIvSize>& out)
{
    return PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), salt, static_cast<int>(kSaltSize),
                             kCipherIterations, EVP_sha256(), static_cast<int>(out.size()), out.data()) == 1;
}

// Runs one whole pass of the cipher; false when OpenSSL refuses (on decryption: wrong key or damaged padding).
bool run(bool encrypt, std::string_view passphrase, const unsigned char* salt, std::string_view input, std::string& out)
{
    std::array<unsigned char, kKeySize + kIvSize> keyIv{};
    if (!deriveKeyIv(passphrase, salt, keyIv)) {
        return false;
    }
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, keyIv.data(), keyIv.data() + kKeySize,
                                  encrypt ? 1 : 0) != 1) {
        return false;
    }
    const size_t start = out.size();
    out.resize(start + input.size() + kBlockSize);
    auto* dest = reinterpret_cast<unsigned char*>(out.data() + start);
    size_t written = 0;
    // EVP takes int lengths: feed large inputs in pieces.
    constexpr size_t kChunk = 1 << 20;
    for (size_t offset = 0; offset < input.size(); offset += kChunk) {
        const size_t piece = std::min(kChunk, input.size() - offset);
        int n = 0;
        if (EVP_CipherUpdate(ctx.get(), dest + written, &n,
                             reinterpret_cast<const unsigned char*>(input.data() + offset),
                             static_cast<int>(piece)) != 1) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    int n = 0;
    if (EVP_CipherFinal_ex(ctx.get(), dest + written, &n) != 1) {
        return false;
    }
    written += static_cast<size_t>(n);
    out.resize(start + written);
    return true;
}

} // namespace

std::string_view dataPassphrase()
{
    return VORLUNE_DATA_PASSPHRASE;
}

std::string encryptBytes(std::string_view plain, std::string_view passphrase)
{
    unsigned char salt[kSaltSize];
    if (RAND_bytes(salt, static_cast<int>(kSaltSize)) != 1) {
        throw std::runtime_error("no random bytes for the cipher salt");
    }
    std::string out(kMagic);
    out.append(reinterpret_cast<const char*>(salt), kSaltSize);
    if (!run(true, passphrase, salt, plain, out)) {
        throw std::runtime_error("the cipher failed to encipher");
    }
    return out;
}

std::optional<std::string> decryptBytes(std::string_view cipher, std::string_view passphrase)
{
    const size_t header = kMagic.size() + kSaltSize;
    if (cipher.size() < header + kBlockSize || (cipher.size() - header) % kBlockSize != 0 ||
        cipher.substr(0, kMagic.size()) != kMagic) {
        return std::nullopt;
    }
    const auto* salt = reinterpret_cast<const unsigned char*>(cipher.data() + kMagic.size());
    std::string out;
    if (!run(false, passphrase, salt, cipher.substr(header), out)) {
        return std::nullopt;
    }
    return out;
}

std::string encryptToBase64(std::string_view plain, std::string_view passphrase)
{
    return base64Encode(encryptBytes(plain, passphrase));
}

std::optional<std::string> decryptFromBase64(std::string_view text, std::string_view passphrase, bool quiet)
{
    const auto bytes = base64Decode(text);
    if (!bytes) {
        if (!quiet) {
            logLine("cipher: the text is not Base64");
        }
        return std::nullopt;
    }
    auto plain = decryptBytes(*bytes, passphrase);
    if (!plain && !quiet) {
        logLine("cipher: the text does not decipher");
    }
    return plain;
}

} // namespace engine
