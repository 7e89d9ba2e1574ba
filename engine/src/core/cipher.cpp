// The key derivation runs on the SHA-256 block function itself and the cipher on the AES block functions, which
// OpenSSL 3 marks deprecated: the EVP layer would load OpenSSL's whole algorithm provider (about 2 MiB more of
// the process kept resident from the first file read on) for one cipher the game knows by name.
#define OPENSSL_SUPPRESS_DEPRECATED

#include <engine/cipher.hpp>

#include <engine/base64.hpp>
#include <engine/log.hpp>

#include <openssl/aes.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#if defined(__linux__)
#include <sys/random.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unordered_map>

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

constexpr size_t kShaBlock = 64;
constexpr size_t kShaDigest = 32;

// A SHA-256 state after one whole block (the pass phrase's key pad).
SHA256_CTX padState(const unsigned char* key, size_t keySize, unsigned char pad)
{
    unsigned char block[kShaBlock];
    std::memset(block, pad, sizeof block);
    for (size_t i = 0; i < keySize; ++i) {
        block[i] = static_cast<unsigned char>(key[i] ^ pad);
    }
    SHA256_CTX state;
    SHA256_Init(&state);
    SHA256_Transform(&state, block);
    // The block function leaves the length count alone; a later update must know the pad was hashed.
    state.Nl = kShaBlock * 8;
    return state;
}

// One more block from `state`: a 32-byte message after the key pad, padded as SHA-256 pads 96 bytes.
void digestAfterPad(const SHA256_CTX& state, unsigned char* block, unsigned char* digest)
{
    SHA256_CTX next = state;
    SHA256_Transform(&next, block);
    for (size_t i = 0; i < 8; ++i) {
        digest[4 * i] = static_cast<unsigned char>(next.h[i] >> 24);
        digest[4 * i + 1] = static_cast<unsigned char>(next.h[i] >> 16);
        digest[4 * i + 2] = static_cast<unsigned char>(next.h[i] >> 8);
        digest[4 * i + 3] = static_cast<unsigned char>(next.h[i]);
    }
}

using KeyIv = std::array<unsigned char, kKeySize + kIvSize>;

// A file read again, or read after this run wrote it, carries a salt already seen: its key is not derived twice.
class DerivedKeys {
public:
    std::optional<KeyIv> find(const std::string& key)
    {
        const std::lock_guard lock(mutex_);
        const auto known = keys_.find(key);
        return known == keys_.end() ? std::nullopt : std::optional<KeyIv>(known->second);
    }
    void add(const std::string& key, const KeyIv& value)
    {
        const std::lock_guard lock(mutex_);
        if (keys_.size() >= kMaxKeys) {
            keys_.clear();
        }
        keys_.emplace(key, value);
    }

private:
    static constexpr size_t kMaxKeys = 512;
    std::mutex mutex_;
    std::unordered_map<std::string, KeyIv> keys_;
};

DerivedKeys& derivedKeys()
{
    static DerivedKeys keys;
    return keys;
}

KeyIv deriveKeyIv(std::string_view passphrase, const unsigned char* salt)
{
    const std::string_view saltText(reinterpret_cast<const char*>(salt), kSaltSize);
    // The salt has a fixed size, so salt and pass phrase side by side name one pair.
    std::string cacheKey(saltText);
    cacheKey += passphrase;
    if (const std::optional<KeyIv> known = derivedKeys().find(cacheKey)) {
        return *known;
    }
    KeyIv keyIv{};
    const std::string key = pbkdf2HmacSha256(passphrase, saltText, kCipherIterations, keyIv.size());
    std::memcpy(keyIv.data(), key.data(), keyIv.size());
    derivedKeys().add(cacheKey, keyIv);
    return keyIv;
}

// Runs one whole pass of AES-256-CBC with PKCS#7 padding, as `openssl enc` does; false on decryption when the
// padding does not check out (a wrong key or a damaged file).
bool run(bool encrypt, std::string_view passphrase, const unsigned char* salt, std::string_view input, std::string& out)
{
    const KeyIv keyIv = deriveKeyIv(passphrase, salt);
    if (!encrypt && (input.empty() || input.size() % kBlockSize != 0)) {
        return false;
    }
    AES_KEY key;
    const int keyBits = static_cast<int>(kKeySize * 8);
    if ((encrypt ? AES_set_encrypt_key(keyIv.data(), keyBits, &key)
                 : AES_set_decrypt_key(keyIv.data(), keyBits, &key)) != 0) {
        return false;
    }
    unsigned char iv[kIvSize];
    std::memcpy(iv, keyIv.data() + kKeySize, kIvSize);
    const size_t start = out.size();
    const auto* source = reinterpret_cast<const unsigned char*>(input.data());
    if (encrypt) {
        // Every whole block as it stands, then the last part block filled up to 16 bytes with its pad count
        // (a whole block of 16s when the text ends on a block's edge).
        const size_t whole = input.size() - input.size() % kBlockSize;
        out.resize(start + whole + kBlockSize);
        auto* dest = reinterpret_cast<unsigned char*>(out.data() + start);
        if (whole > 0) {
            AES_cbc_encrypt(source, dest, whole, &key, iv, AES_ENCRYPT);
        }
        unsigned char last[kBlockSize];
        const size_t rest = input.size() - whole;
        std::memcpy(last, source + whole, rest);
        std::memset(last + rest, static_cast<int>(kBlockSize - rest), kBlockSize - rest);
        AES_cbc_encrypt(last, dest + whole, kBlockSize, &key, iv, AES_ENCRYPT);
        OPENSSL_cleanse(&key, sizeof key);
        return true;
    }
    out.resize(start + input.size());
    auto* dest = reinterpret_cast<unsigned char*>(out.data() + start);
    AES_cbc_encrypt(source, dest, input.size(), &key, iv, AES_DECRYPT);
    OPENSSL_cleanse(&key, sizeof key);
    const unsigned pad = dest[input.size() - 1];
    bool padded = pad >= 1 && pad <= kBlockSize;
    for (size_t i = 0; padded && i < pad; ++i) {
        padded = dest[input.size() - 1 - i] == pad;
    }
    if (!padded) {
        out.resize(start);
        return false;
    }
    out.resize(start + input.size() - pad);
    return true;
}

// Eight random bytes: the kernel's generator where there is one, which leaves OpenSSL's own unloaded.
bool randomSalt(unsigned char* salt)
{
#if defined(__linux__)
    size_t filled = 0;
    while (filled < kSaltSize) {
        const ssize_t n = getrandom(salt + filled, kSaltSize - filled, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        filled += static_cast<size_t>(n);
    }
    if (filled == kSaltSize) {
        return true;
    }
#endif
    return RAND_bytes(salt, static_cast<int>(kSaltSize)) == 1;
}

} // namespace

// HMAC's two key pads are hashed once, and each round hashes only its one remaining block on a copy of them:
// the same bytes as a general HMAC, a few times faster (every enciphered file read or written derives a key).
std::string pbkdf2HmacSha256(std::string_view passphrase, std::string_view salt, int iterations, size_t length)
{
    unsigned char longKey[kShaDigest];
    const auto* key = reinterpret_cast<const unsigned char*>(passphrase.data());
    size_t keySize = passphrase.size();
    if (keySize > kShaBlock) {
        SHA256(key, keySize, longKey);
        key = longKey;
        keySize = kShaDigest;
    }
    const SHA256_CTX inner = padState(key, keySize, 0x36);
    const SHA256_CTX outer = padState(key, keySize, 0x5c);

    // The last block of every inner and outer hash after the first round: 32 bytes, the end mark, the length
    // in bits of pad and message (64 + 32 bytes).
    unsigned char block[kShaBlock] = {};
    block[kShaDigest] = 0x80;
    block[kShaBlock - 2] = static_cast<unsigned char>(((kShaBlock + kShaDigest) * 8) >> 8);
    block[kShaBlock - 1] = static_cast<unsigned char>((kShaBlock + kShaDigest) * 8);

    std::string result;
    result.reserve(length + kShaDigest);
    for (uint32_t index = 1; result.size() < length; ++index) {
        // The first round hashes the salt and the block's index, of any length.
        unsigned char u[kShaDigest];
        SHA256_CTX first = inner;
        SHA256_Update(&first, salt.data(), salt.size());
        const unsigned char counter[4] = {static_cast<unsigned char>(index >> 24),
                                          static_cast<unsigned char>(index >> 16),
                                          static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
        SHA256_Update(&first, counter, sizeof counter);
        SHA256_Final(block, &first);
        digestAfterPad(outer, block, u);
        unsigned char sum[kShaDigest];
        std::memcpy(sum, u, sizeof sum);
        for (int round = 1; round < iterations; ++round) {
            std::memcpy(block, u, kShaDigest);
            digestAfterPad(inner, block, block);
            digestAfterPad(outer, block, u);
            for (size_t i = 0; i < kShaDigest; ++i) {
                sum[i] ^= u[i];
            }
        }
        result.append(reinterpret_cast<const char*>(sum), kShaDigest);
    }
    result.resize(length);
    return result;
}

std::string_view dataPassphrase()
{
    return VORLUNE_DATA_PASSPHRASE;
}

std::string encryptBytes(std::string_view plain, std::string_view passphrase)
{
    unsigned char salt[kSaltSize];
    if (!randomSalt(salt)) {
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
