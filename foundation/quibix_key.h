// Signed-text check: a text that starts with "//sig-" header lines, one of them "//sig-0:" with a
// Base64 RSA PKCS#1 v1.5 SHA-256 signature of the body after the header lines. The public key is
// built from the stored fields on every check. Depends on platform/crypto and the string helpers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/crypto/crypto.h"

class QuibixKey {
public:
    // The public exponent, stored whole.
    static std::array<std::uint8_t, 1> E;
    // Two 256-byte halves; the 2048-bit modulus is byte i of the first half xor byte i of the
    // second. Both fields hold the key setting (see quibix_key.cpp); tests may replace them.
    static std::array<std::uint8_t, 512> N;

    // The body of a signed text when its signature verifies under the built-in key, else nullopt.
    // A missing text has nothing to verify: callers answer null for it without calling.
    static std::optional<std::string> GetVerifiedString(std::string_view txt);

    // The public key (exponent and modulus) built from E and N.
    static platform::crypto::RsaPublicKey GetParams();

    // Stores a public key of a one-byte exponent and a 256-byte modulus into E and N, masking the
    // modulus with `mask`; false (nothing changed) for a key of any other shape. For tools and tests.
    static bool SetParams(const platform::crypto::RsaPublicKey& key, const std::array<std::uint8_t, 256>& mask);
};
