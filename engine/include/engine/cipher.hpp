#pragma once
// The cipher of saves and data files: AES-256-CBC in the `openssl enc` layout ("Salted__", an 8-byte random
// salt, then the ciphertext), key and IV from PBKDF2-HMAC-SHA256 over the pass phrase, PKCS#7 padding. So
// `openssl enc -d -aes-256-cbc -pbkdf2 -iter 1000 -md sha256 -a -pass pass:PHRASE` opens any file.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr int kCipherIterations = 1000;

// PBKDF2 with HMAC-SHA256: `length` bytes of key material from a pass phrase and a salt.
std::string pbkdf2HmacSha256(std::string_view passphrase, std::string_view salt, int iterations, size_t length);

// The pass phrase of every enciphered file, set when the game is built.
std::string_view dataPassphrase();

// Raw enciphered bytes (salt header included). Throws std::runtime_error only when the system gives no random
// bytes for the salt.
std::string encryptBytes(std::string_view plain, std::string_view passphrase = dataPassphrase());
// Nothing when the bytes are not a whole, undamaged text enciphered under this pass phrase.
std::optional<std::string> decryptBytes(std::string_view cipher, std::string_view passphrase = dataPassphrase());

// The file form: Base64 text (64-character lines) of the enciphered bytes.
std::string encryptToBase64(std::string_view plain, std::string_view passphrase = dataPassphrase());
// Nothing, with one console line (unless quiet), when the text is no Base64 or does not decipher.
std::optional<std::string> decryptFromBase64(std::string_view text, std::string_view passphrase = dataPassphrase(),
                                             bool quiet = false);

} // namespace engine
