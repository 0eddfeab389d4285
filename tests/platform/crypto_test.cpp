/*
 * Checks hashes, HMAC, AES-256-CBC, Base64 and RSA signatures against published vectors, by round
 * trips, and with inputs that must be refused. Operations that can fail return a result that
 * converts to false, so the tests assert on it before reading through it. The refusal cases mostly
 * change a single thing about an input that is known to work, so that a failure points to the
 * check concerned.
 */
#include "platform/crypto/crypto.h"

#include <gtest/gtest.h>

namespace crypto = platform::crypto;
using crypto::AsBytes;
using crypto::Bytes;

namespace {

// Reads two digits at a time. The loop condition drops an odd last digit, so "a1b" gives the
// single byte 0xa1, and std::stoi throws if a pair does not begin with a hex digit.
Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

}  // namespace

TEST(Crypto, DigestsMatchKnownVectors) {
    EXPECT_EQ(crypto::ToHex(crypto::Sha256(AsBytes("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Empty input is legal for both digests and has a fixed result of its own.
    EXPECT_EQ(crypto::ToHex(crypto::Sha256(AsBytes(""))),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(crypto::ToHex(crypto::Md5(AsBytes(""))), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(crypto::ToHex(crypto::Md5(AsBytes("abc"))), "900150983cd24fb0d6963f7d28e17f72");
}

// SHA-256 works on 64-byte blocks, and HMAC treats keys differently on either side of that length.
// Keys of 20, 4, 131 and 0 bytes cover both sides and the lower end.
TEST(Crypto, HmacSha256MatchesRfc4231) {
    // Test case 1.
    const Bytes key1(20, 0x0b);
    EXPECT_EQ(crypto::ToHex(crypto::HmacSha256(key1, AsBytes("Hi There"))),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    // Test case 2: a key shorter than the block.
    EXPECT_EQ(crypto::ToHex(crypto::HmacSha256(AsBytes("Jefe"), AsBytes("what do ya want for nothing?"))),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // Test case 6: a key longer than the block is hashed first.
    const Bytes key6(131, 0xaa);
    EXPECT_EQ(crypto::ToHex(crypto::HmacSha256(key6, AsBytes("Test Using Larger Than Block-Size Key - Hash Key First"))),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    // An empty key is valid HMAC input.
    EXPECT_EQ(crypto::ToHex(crypto::HmacSha256({}, {})),
              "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(Crypto, AesCbcMatchesNistVectorAndRoundTrips) {
    // NIST SP 800-38A F.2.5, first block; PKCS#7 adds one full block of padding.
    const Bytes key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172a");
    auto cipher = crypto::Aes256CbcEncrypt(key, iv, plain);
    ASSERT_TRUE(cipher);
    // The plaintext fills one block exactly, so a whole block of padding follows: 16 + 16.
    ASSERT_EQ(cipher->size(), 32u);
    // The vector covers the first block; the second one holds padding that the vector does not
    // include.
    EXPECT_EQ(crypto::ToHex(std::span(*cipher).first(16)), "f58c4c04d6e5f1ba779eabfb5f7bfbd6");
    auto back = crypto::Aes256CbcDecrypt(key, iv, *cipher);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, plain);

    // Sizes on both sides of a block edge, along with empty and longer data.
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 1000u}) {
        Bytes data(size);
        for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 7);
        auto enc = crypto::Aes256CbcEncrypt(key, iv, data);
        ASSERT_TRUE(enc);
        // Padding adds between 1 and 16 bytes, so sizes 0 and 15 give 16, size 16 gives 32 and
        // size 1000 gives 1008.
        EXPECT_EQ(enc->size(), (size / 16 + 1) * 16) << size;
        auto dec = crypto::Aes256CbcDecrypt(key, iv, *enc);
        ASSERT_TRUE(dec) << size;
        EXPECT_EQ(*dec, data) << size;
    }
}

TEST(Crypto, AesCbcRejectsBadInput) {
    const Bytes key(32, 1), iv(16, 2);
    // The text has 19 bytes and encrypts to 32, so cutting one byte off below leaves 31, which is
    // not a whole number of blocks.
    auto cipher = crypto::Aes256CbcEncrypt(key, iv, AsBytes("some secret payload"));
    ASSERT_TRUE(cipher);

    // Wrong sizes of key and iv.
    EXPECT_FALSE(crypto::Aes256CbcEncrypt(Bytes(31, 1), iv, AsBytes("x")));
    EXPECT_FALSE(crypto::Aes256CbcEncrypt(key, Bytes(15, 2), AsBytes("x")));
    // Sixteen bytes are a valid AES key length in general, but this function takes 32-byte keys
    // alone.
    EXPECT_FALSE(crypto::Aes256CbcDecrypt(Bytes(16, 1), iv, *cipher));
    // Truncated to a partial block, or empty.
    EXPECT_FALSE(crypto::Aes256CbcDecrypt(key, iv, std::span(*cipher).first(cipher->size() - 1)));
    // Even an empty plaintext encrypts to one block, so an empty ciphertext cannot be the result
    // of an encryption.
    EXPECT_FALSE(crypto::Aes256CbcDecrypt(key, iv, {}));

    // A block whose decryption ends in invalid padding: encrypt 16 bytes ending in 0x00 and drop
    // the padding block, so the last byte read as padding is zero.
    Bytes block(16, 0x41);
    block[15] = 0x00;
    // Gives two blocks, the second made up of padding. In CBC mode a block decrypts without the
    // ones after it, so the first can be passed alone and its last byte is then taken for the
    // padding length.
    auto withPad = crypto::Aes256CbcEncrypt(key, iv, block);
    ASSERT_TRUE(withPad);
    EXPECT_FALSE(crypto::Aes256CbcDecrypt(key, iv, std::span(*withPad).first(16)));
    // Padding bytes that disagree with the padding length (0x02 preceded by 0x41).
    block[15] = 0x02;
    // This time the length itself is in range, so it takes a look at the other padding byte to
    // refuse the block.
    withPad = crypto::Aes256CbcEncrypt(key, iv, block);
    ASSERT_TRUE(withPad);
    EXPECT_FALSE(crypto::Aes256CbcDecrypt(key, iv, std::span(*withPad).first(16)));
}

TEST(Crypto, RandomBytesDiffer) {
    std::array<std::uint8_t, 32> a{}, b{};
    ASSERT_TRUE(crypto::RandomBytes(a));
    ASSERT_TRUE(crypto::RandomBytes(b));
    // Two random 32-byte values coincide with a chance of 1 in 2^256, so this does not fail by
    // accident.
    EXPECT_NE(a, b);
    // Asking for no bytes counts as success, not as an error.
    EXPECT_TRUE(crypto::RandomBytes({}));
}

TEST(Crypto, ConstantTimeEqualComparesLengthAndContent) {
    // The value d is a prefix of a, so comparing just the common length would wrongly call them
    // equal.
    const Bytes a = {1, 2, 3}, b = {1, 2, 3}, c = {1, 2, 4}, d = {1, 2};
    EXPECT_TRUE(crypto::ConstantTimeEqual(a, b));
    EXPECT_FALSE(crypto::ConstantTimeEqual(a, c));
    EXPECT_FALSE(crypto::ConstantTimeEqual(a, d));
    EXPECT_TRUE(crypto::ConstantTimeEqual({}, {}));
}

TEST(Crypto, Base64RoundTripsAndDecodesStrictly) {
    // RFC 4648 section 10.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}};
    // Lengths 0 to 6 cover the three possible remainders by 3, and with them no, two and one
    // padding characters.
    for (auto [plain, encoded] : vectors) {
        EXPECT_EQ(crypto::Base64Encode(AsBytes(plain)), encoded);
        auto back = crypto::Base64Decode(encoded);
        ASSERT_TRUE(back) << encoded;
        EXPECT_EQ(std::string(back->begin(), back->end()), plain);
    }
    // The bits of 0xfb 0xff split into 62, 63 and 60, which covers both symbols of the standard
    // alphabet: "+", "/" and then "8".
    const Bytes high = {0xfb, 0xff};
    EXPECT_EQ(crypto::Base64Encode(high), "+/8=");
    // Covers missing or misplaced padding, text after padding, whitespace and the URL alphabet's
    // "-". In "Zh==" the unused low bits of "h" (33, binary 100001) are not zero; a lenient
    // decoder would read it as "f", the same as "Zg==".
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zg==Zg==", "Zm9v\n", "Zm 9", "Zm9-", "Zh==", "Zm9=", "====", "Zg=a"})
        EXPECT_FALSE(crypto::Base64Decode(bad)) << bad;
}

TEST(Crypto, RsaSignatureVerifiesOnlyForItsKeyAndMessage) {
    auto pair = crypto::GenerateRsaKeyPair(2048, 17);
    ASSERT_TRUE(pair);
    // A 2048-bit modulus takes 256 bytes, and the signature checked below has the same length.
    EXPECT_EQ(pair->publicKey.modulus.size(), 256u);
    // The braces build a vector with the one byte 17, not 17 zero bytes, so the exponent is
    // expected without leading zeros.
    EXPECT_EQ(pair->publicKey.exponent, Bytes{17});

    const auto message = AsBytes("a text to be signed\r\n");
    auto sig = crypto::RsaSha256Sign(pair->privateKeyPem, message);
    ASSERT_TRUE(sig);
    ASSERT_EQ(sig->size(), 256u);
    const auto& n = pair->publicKey.modulus;
    const auto& e = pair->publicKey.exponent;
    EXPECT_TRUE(crypto::RsaSha256Verify(n, e, message, *sig));

    // The text is signed byte for byte: dropping the carriage return makes it a different message.
    EXPECT_FALSE(crypto::RsaSha256Verify(n, e, AsBytes("a text to be signed\n"), *sig));
    Bytes flipped = *sig;
    // Flips a single bit and keeps the length, so the refusal cannot come from a length check.
    flipped[100] ^= 0x01;
    EXPECT_FALSE(crypto::RsaSha256Verify(n, e, message, flipped));
    EXPECT_FALSE(crypto::RsaSha256Verify(n, e, message, std::span(*sig).first(255)));
    EXPECT_FALSE(crypto::RsaSha256Verify(n, e, message, {}));
    EXPECT_FALSE(crypto::RsaSha256Verify({}, e, message, *sig));
    EXPECT_FALSE(crypto::RsaSha256Verify(n, Bytes{3}, message, *sig));

    auto other = crypto::GenerateRsaKeyPair(2048, 17);
    ASSERT_TRUE(other);
    // The other key has the same size and exponent, so the modulus alone makes the difference.
    EXPECT_FALSE(crypto::RsaSha256Verify(other->publicKey.modulus, e, message, *sig));

    // The PEM forms carry the same public key.
    auto fromPublic = crypto::RsaPublicKeyFromPem(pair->publicKeyPem);
    // The private PEM is accepted here too and yields its public half. The reverse does not hold:
    // signing with the public PEM is refused below.
    auto fromPrivate = crypto::RsaPublicKeyFromPem(pair->privateKeyPem);
    ASSERT_TRUE(fromPublic);
    ASSERT_TRUE(fromPrivate);
    EXPECT_EQ(fromPublic->modulus, n);
    EXPECT_EQ(fromPrivate->exponent, e);
    EXPECT_FALSE(crypto::RsaPublicKeyFromPem("not a key"));
    EXPECT_FALSE(crypto::RsaSha256Sign(pair->publicKeyPem, message));
    EXPECT_FALSE(crypto::RsaSha256Sign("", message));

    // An empty message signs and verifies too.
    auto emptySig = crypto::RsaSha256Sign(pair->privateKeyPem, {});
    ASSERT_TRUE(emptySig);
    EXPECT_TRUE(crypto::RsaSha256Verify(n, e, {}, *emptySig));
}
