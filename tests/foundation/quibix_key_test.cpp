/*
 * Checks signed texts: a header line "//sig-0:" carries a Base64 RSA signature of all that follows
 * the header, and GetVerifiedString returns that body or nothing. The fixture overwrites the
 * static key arrays with a pair it generated, so its tests can sign whatever they need, and
 * restores them after each test. The last test stays outside the fixture because it checks the
 * built-in key against the development key files. As the key is process-wide, these tests must not
 * run side by side in one process.
 */
#include "foundation/quibix_key.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace crypto = platform::crypto;

namespace {

// A file that cannot be opened yields an empty string, not an error, so the caller notices it only
// when the key fails to parse or sign. Binary mode keeps the line ends as stored.
std::string ReadSourceFile(const std::string& relative) {
    std::ifstream in(std::string(TR_ASSET_DIR) + "/../" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Installs a key pair of the test's own as the built-in key, and puts the original back after.
class QuibixKeyTest : public ::testing::Test {
protected:
    // Generating RSA keys is slow, so the suite shares two pairs that the tests only read. The
    // exponent 17 fits the single byte of QuibixKey::E; the common 65537 would need three.
    static void SetUpTestSuite() {
        pair_ = new crypto::RsaKeyPair(*crypto::GenerateRsaKeyPair(2048, 17));
        other_ = new crypto::RsaKeyPair(*crypto::GenerateRsaKeyPair(2048, 17));
    }
    static void TearDownTestSuite() {
        delete pair_;
        delete other_;
    }
    void SetUp() override {
        // Saved before anything can fail: gtest calls TearDown even when an assertion in SetUp
        // stops the test, and it then writes these values back.
        savedE_ = QuibixKey::E;
        savedN_ = QuibixKey::N;
        std::array<std::uint8_t, 256> mask{};
        ASSERT_TRUE(crypto::RandomBytes(mask));
        ASSERT_TRUE(QuibixKey::SetParams(pair_->publicKey, mask));
    }
    void TearDown() override {
        QuibixKey::E = savedE_;
        QuibixKey::N = savedN_;
    }

    // The default argument is evaluated at each call, by which time the suite setup has filled
    // pair_.
    static std::string Signature(std::string_view body, const crypto::RsaKeyPair& key = *pair_) {
        return crypto::Base64Encode(*crypto::RsaSha256Sign(key.privateKeyPem, crypto::AsBytes(body)));
    }
    static std::string Signed(std::string_view body) { return "//sig-0:" + Signature(body) + "\n" + std::string(body); }

    static inline crypto::RsaKeyPair* pair_ = nullptr;
    static inline crypto::RsaKeyPair* other_ = nullptr;
    std::array<std::uint8_t, 1> savedE_{};
    std::array<std::uint8_t, 512> savedN_{};
};

}  // namespace

TEST_F(QuibixKeyTest, GetParamsUnmasksTheModulus) {
    const auto key = QuibixKey::GetParams();
    EXPECT_EQ(key.modulus, pair_->publicKey.modulus);
    EXPECT_EQ(key.exponent, crypto::Bytes{17});
    // N has 512 bytes, twice the 256 of a 2048-bit modulus. Its second half must differ from the
    // modulus that GetParams gives back.
    EXPECT_NE(std::vector<std::uint8_t>(QuibixKey::N.begin() + 256, QuibixKey::N.end()), key.modulus)
        << "the stored half is masked";
    EXPECT_FALSE(QuibixKey::SetParams({pair_->publicKey.modulus, {1, 0, 1}}, {})) << "a three-byte exponent";
}

TEST_F(QuibixKeyTest, SignedTextTable) {
    // Mixes both kinds of line end and finishes with a blank line, so any trimming or newline
    // conversion would change the signed bytes.
    const std::string body = "{\"costumes\": [1, 2, 3]}\r\n\n";
    const std::string sig = Signature(body);
    const std::string otherSig = Signature("another body");
    struct Case {
        const char* name;
        std::string text;
        bool verifies;
    };
    // Lines for other slots are skipped whatever they hold, and the last "//sig-0:" line decides.
    // A 256-byte signature takes 344 Base64 characters, so cutting one leaves 343, which is not a
    // multiple of four. Header lines never count as signed text, even when the signature was made
    // over one.
    const Case cases[] = {
        {"line feed header", "//sig-0:" + sig + "\n" + body, true},
        {"carriage return and line feed header", "//sig-0:" + sig + "\r\n" + body, true},
        {"extra slot line before", "//sig-1:anything at all\r\n//sig-0:" + sig + "\n" + body, true},
        {"extra slot line after", "//sig-0:" + sig + "\n//sig-7:\n" + body, true},
        {"two signature lines, last counts", "//sig-0:" + otherSig + "\n//sig-0:" + sig + "\n" + body, true},
        {"two signature lines, last is wrong", "//sig-0:" + sig + "\n//sig-0:" + otherSig + "\n" + body, false},
        {"extra slot line only", "//sig-1:" + sig + "\n" + body, false},
        {"no header", body, false},
        {"empty text", "", false},
        {"five characters", "//sig", false},
        {"header without line feed", "//sig-0:" + sig, false},
        {"bad Base64", "//sig-0:" + sig.substr(1) + "\n" + body, false},
        {"Base64 with a space", "//sig-0: " + sig + "\n" + body, false},
        {"empty signature", "//sig-0:\n" + body, false},
        {"signature of another key", "//sig-0:" + Signature(body, *other_) + "\n" + body, false},
        {"carriage return of the body removed", "//sig-0:" + sig + "\n{\"costumes\": [1, 2, 3]}\n\n", false},
        {"trailing line feed removed", "//sig-0:" + sig + "\n{\"costumes\": [1, 2, 3]}\r\n", false},
        {"trailing line feed added", "//sig-0:" + sig + "\n" + body + "\n", false},
        {"signature line counted into body", "//sig-0:" + Signature("//sig-0:x\n" + body) + "\n" + body, false},
    };
    for (const Case& c : cases) {
        const auto result = QuibixKey::GetVerifiedString(c.text);
        EXPECT_EQ(result.has_value(), c.verifies) << c.name;
        if (c.verifies && result) {
            EXPECT_EQ(*result, body) << c.name;
        }
    }
}

// The signatures here are correct, so a null answer comes from the length alone: five characters
// fail and six pass.
TEST_F(QuibixKeyTest, ShortBodiesAnswerNull) {
    // Fewer than six characters after the header cannot be tested for a further header line.
    EXPECT_FALSE(QuibixKey::GetVerifiedString(Signed("")));
    EXPECT_FALSE(QuibixKey::GetVerifiedString(Signed("abcde")));
    EXPECT_FALSE(QuibixKey::GetVerifiedString(Signed("\xc3\xa9\xc3\xa9\xc3\xa9"))) << "three characters in six bytes";
    EXPECT_EQ(QuibixKey::GetVerifiedString(Signed("abcdef")), "abcdef");
    EXPECT_EQ(QuibixKey::GetVerifiedString(Signed("h\xc3\xa9llo!")), "h\xc3\xa9llo!");
    // A header line of seven characters cannot be tested for "//sig-0:".
    EXPECT_FALSE(QuibixKey::GetVerifiedString("//sig-\n"));
}

TEST_F(QuibixKeyTest, EverySingleByteChangeIsRejected) {
    const std::string text = Signed("{\"price\": 199,\r\n \"id\": \"rocket\"}\n");
    // The untouched text must verify first, or the rejections below would prove nothing.
    ASSERT_TRUE(QuibixKey::GetVerifiedString(text));
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The three masks give a neighbouring character, a letter in the other case and a byte
        // outside ASCII.
        for (std::uint8_t flip : {0x01, 0x20, 0x80}) {
            std::string changed = text;
            changed[i] = static_cast<char>(changed[i] ^ flip);
            EXPECT_FALSE(QuibixKey::GetVerifiedString(changed)) << "byte " << i << " xor " << int(flip);
        }
        std::string shorter = text;
        // Removing a byte shifts the rest; at the header's line feed it joins the header to the
        // body.
        shorter.erase(i, 1);
        EXPECT_FALSE(QuibixKey::GetVerifiedString(shorter)) << "byte " << i << " removed";
    }
}

TEST(QuibixKeyBuiltIn, IsTheDevelopmentPublicKey) {
    const auto pem = crypto::RsaPublicKeyFromPem(ReadSourceFile("tools/dev-keys/dev_public.pem"));
    ASSERT_TRUE(pem);
    const auto key = QuibixKey::GetParams();
    EXPECT_EQ(key.modulus, pem->modulus);
    EXPECT_EQ(key.exponent, pem->exponent);

    // Signing with the private half shows that the two key files belong together and that the
    // built-in key accepts the result.
    const std::string privatePem = ReadSourceFile("tools/dev-keys/dev_private.pem");
    const std::string body = "signed with the development key\n";
    const auto sig = crypto::RsaSha256Sign(privatePem, crypto::AsBytes(body));
    ASSERT_TRUE(sig);
    EXPECT_EQ(QuibixKey::GetVerifiedString("//sig-0:" + crypto::Base64Encode(*sig) + "\n" + body), body);
}
