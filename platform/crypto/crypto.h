// Cryptographic primitives on OpenSSL libcrypto: AES-256-CBC with PKCS#7, random bytes,
// SHA-256, HMAC-SHA256, MD5 and RSA PKCS#1 v1.5 signature verification.
// Nothing outside platform/ includes OpenSSL; callers use these functions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::crypto {

using Bytes = std::vector<std::uint8_t>;

// Fills `out` with cryptographically strong random bytes; false when the generator fails.
bool RandomBytes(std::span<std::uint8_t> out);

// AES-256 in CBC mode with PKCS#7 padding. `key` must be 32 bytes and `iv` 16 bytes.
// Decryption answers nullopt on a wrong key size, bad padding or any library failure.
std::optional<Bytes> Aes256CbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> plain);
std::optional<Bytes> Aes256CbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> cipher);

std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> data);
std::array<std::uint8_t, 32> HmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);
std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data);

// Compares two byte ranges in time that depends only on their length.
bool ConstantTimeEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// Verifies an RSA PKCS#1 v1.5 signature over SHA-256 of `message`, with the public key given as
// big-endian modulus and exponent bytes.
bool RsaSha256Verify(std::span<const std::uint8_t> modulus, std::span<const std::uint8_t> exponent,
                     std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature);

// Standard Base64 (RFC 4648 alphabet, "=" fill). Decoding is strict: it answers nullopt on any
// character outside the alphabet, on whitespace, on a length that is not a multiple of four and
// on misplaced or non-canonical fill.
std::string Base64Encode(std::span<const std::uint8_t> data);
std::optional<Bytes> Base64Decode(std::string_view text);

// An RSA public key as big-endian modulus and exponent bytes (no leading zero bytes).
struct RsaPublicKey {
    Bytes modulus;
    Bytes exponent;
};

// Reads the public part of an RSA key from PEM text (a public key, or a private key whose public
// part is taken); nullopt when the text holds no RSA key.
std::optional<RsaPublicKey> RsaPublicKeyFromPem(std::string_view pem);

// An RSA key pair made by GenerateRsaKeyPair: the public part as bytes and both parts as PEM
// (PKCS#8 private key, SubjectPublicKeyInfo public key). For tools and tests.
struct RsaKeyPair {
    RsaPublicKey publicKey;
    std::string privateKeyPem;
    std::string publicKeyPem;
};

// Generates a fresh RSA key pair of `bits` bits with the given public exponent (odd, at least 3).
std::optional<RsaKeyPair> GenerateRsaKeyPair(unsigned bits, std::uint32_t publicExponent);

// Signs `message` with RSA PKCS#1 v1.5 over SHA-256 using a PEM private key; nullopt when the
// key cannot be read or signing fails.
std::optional<Bytes> RsaSha256Sign(std::string_view privateKeyPem, std::span<const std::uint8_t> message);

// Lower-case hexadecimal text of bytes.
std::string ToHex(std::span<const std::uint8_t> data);

inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace platform::crypto
