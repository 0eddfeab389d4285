// Cryptographic primitives on OpenSSL libcrypto (EVP interfaces only). Every OpenSSL object is
// owned by a unique_ptr with its free function; failures clear the thread's error queue and
// answer an empty value.
#include "platform/crypto/crypto.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <climits>
#include <memory>

namespace platform::crypto {

namespace {

// The free function is part of the type, so the deleter holds no state and the unique_ptr needs no
// pointer to it. unique_ptr does not call it for a null pointer.
template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T* p) const {
        Free(p);
    }
};

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX_free>>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX_free>>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX_free>>;
using Pkey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Bignum = std::unique_ptr<BIGNUM, Deleter<BN_free>>;
using ParamBld = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO_free_all>>;

// Largest piece handed to a single OpenSSL call that takes an int length.
constexpr std::size_t kChunk = 1u << 30;

// The empty key/data of a call still needs a valid pointer for some OpenSSL paths.
const std::uint8_t kEmpty[1] = {0};
const std::uint8_t* DataOrEmpty(std::span<const std::uint8_t> s) { return s.empty() ? kEmpty : s.data(); }

// OpenSSL's error queue belongs to the thread, and an entry left behind could be taken for the
// failure of a later, unrelated call. Callers name T because nullopt or nullptr alone would deduce
// the wrong type.
template <typename T>
T Fail(T value) {
    ERR_clear_error();
    return value;
}

// Both directions share this path, with OpenSSL's default PKCS#7 padding left on. Encrypting
// therefore always adds 1 to 16 bytes: 20 bytes become 32, 16 become 32 and none become 16.
std::optional<Bytes> AesCbc(bool encrypt, std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                            std::span<const std::uint8_t> in) {
    // OpenSSL gets the key and IV as bare pointers and reads 32 and 16 bytes from them, so the
    // sizes must be checked first.
    if (key.size() != 32 || iv.size() != 16) return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return Fail<std::optional<Bytes>>(std::nullopt);
    if (EVP_CipherInit_ex2(ctx.get(), EVP_aes_256_cbc(), key.data(), iv.data(), encrypt ? 1 : 0, nullptr) != 1)
        return Fail<std::optional<Bytes>>(std::nullopt);
    // One spare block covers the padding that the final call writes when encrypting. The true
    // length is known only at the end, when the buffer is cut to it.
    Bytes out(in.size() + 16);
    std::size_t written = 0;
    // The cipher context carries partial blocks from piece to piece, so splitting does not change
    // the result. Empty input skips the loop and leaves all the work to the final call.
    for (std::size_t pos = 0; pos < in.size();) {
        const std::size_t n = std::min(kChunk, in.size() - pos);
        int len = 0;
        if (EVP_CipherUpdate(ctx.get(), out.data() + written, &len, in.data() + pos, static_cast<int>(n)) != 1)
            return Fail<std::optional<Bytes>>(std::nullopt);
        written += static_cast<std::size_t>(len);
        pos += n;
    }
    int len = 0;
    // When decrypting, this is where the padding is checked. A malformed last block fails here and
    // the bytes already written to out are dropped.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &len) != 1) return Fail<std::optional<Bytes>>(std::nullopt);
    written += static_cast<std::size_t>(len);
    out.resize(written);
    return out;
}

// N must equal the digest size of md, which the final length test enforces. A failure answers N
// zero bytes rather than a partly written digest.
template <std::size_t N>
std::array<std::uint8_t, N> Digest(const EVP_MD* md, std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, N> out{};
    MdCtx ctx(EVP_MD_CTX_new());
    // ok guards every later step through short-circuiting, so a context that could not be made is
    // not handed to OpenSSL.
    bool ok = ctx && EVP_DigestInit_ex2(ctx.get(), md, nullptr) == 1;
    for (std::size_t pos = 0; ok && pos < data.size();) {
        const std::size_t n = std::min(kChunk, data.size() - pos);
        ok = EVP_DigestUpdate(ctx.get(), data.data() + pos, n) == 1;
        pos += n;
    }
    unsigned int len = 0;
    ok = ok && EVP_DigestFinal_ex(ctx.get(), out.data(), &len) == 1 && len == N;
    if (!ok) {
        ERR_clear_error();
        out.fill(0);
    }
    return out;
}

// Gives the big-endian magnitude without leading zero bytes: 65537 becomes 01 00 01, and zero
// becomes an empty list.
Bytes BignumBytes(const BIGNUM* bn) {
    Bytes out(static_cast<std::size_t>(BN_num_bytes(bn)));
    if (!out.empty()) BN_bn2bin(bn, out.data());
    return out;
}

// Answers nullopt for a null key or one that is not RSA, so callers may pass on whatever a PEM
// held.
std::optional<RsaPublicKey> PublicKeyOf(const EVP_PKEY* pkey) {
    if (!pkey || !EVP_PKEY_is_a(pkey, "RSA")) return std::nullopt;
    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    if (EVP_PKEY_get_bn_param(pkey, OSSL_PKEY_PARAM_RSA_N, &n) != 1 ||
        EVP_PKEY_get_bn_param(pkey, OSSL_PKEY_PARAM_RSA_E, &e) != 1) {
        // The first number may already be allocated when the second fails, so both are freed by
        // hand. BN_free accepts the one still null.
        BN_free(n);
        BN_free(e);
        return Fail<std::optional<RsaPublicKey>>(std::nullopt);
    }
    // The getters allocate new numbers that the caller owns. The owners free them on return, after
    // BignumBytes has copied their contents.
    Bignum nOwned(n), eOwned(e);
    return RsaPublicKey{BignumBytes(n), BignumBytes(e)};
}

// Reads both parts as big-endian numbers and assembles a public key from them. Every failure,
// including an empty or zero part, answers a null Pkey, which is what RsaSha256Verify tests for.
Pkey PublicKeyFrom(std::span<const std::uint8_t> modulus, std::span<const std::uint8_t> exponent) {
    // BN_bin2bn takes its length as an int, so larger inputs are refused before the casts.
    if (modulus.empty() || exponent.empty() || modulus.size() > INT_MAX || exponent.size() > INT_MAX) return nullptr;
    Bignum n(BN_bin2bn(modulus.data(), static_cast<int>(modulus.size()), nullptr));
    Bignum e(BN_bin2bn(exponent.data(), static_cast<int>(exponent.size()), nullptr));
    ParamBld bld(OSSL_PARAM_BLD_new());
    if (!n || !e || !bld || BN_is_zero(n.get()) || BN_is_zero(e.get())) return Fail<Pkey>(nullptr);
    if (OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1)
        return Fail<Pkey>(nullptr);
    // The builder only refers to n and e until this call copies them into the parameter array, so
    // both must stay alive up to here.
    Params params(OSSL_PARAM_BLD_to_param(bld.get()));
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1) return Fail<Pkey>(nullptr);
    EVP_PKEY* raw = nullptr;
    if (EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) return Fail<Pkey>(nullptr);
    return Pkey(raw);
}

// The BIO keeps ownership of its buffer; the text is copied out, so the string outlives the BIO.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    return len > 0 ? std::string(data, static_cast<std::size_t>(len)) : std::string();
}

// The BIO reads straight from the caller's text without copying it, so the text must outlive the
// BIO. Text longer than an int can count answers null.
Bio MemoryBioOf(std::string_view text) {
    if (text.size() > INT_MAX) return nullptr;
    return Bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Answers the 6-bit value, the character's index in kBase64Alphabet: 'a' is 26 and '0' is 52.
// Anything else answers -1, '=' and white space included, which makes Base64Decode refuse the
// text.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

// On false, earlier pieces may already be filled, so the whole buffer must be discarded. An empty
// span succeeds without asking for anything.
bool RandomBytes(std::span<std::uint8_t> out) {
    for (std::size_t pos = 0; pos < out.size();) {
        const std::size_t n = std::min(kChunk, out.size() - pos);
        if (RAND_bytes(out.data() + pos, static_cast<int>(n)) != 1) return Fail(false);
        pos += n;
    }
    return true;
}

std::optional<Bytes> Aes256CbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> plain) {
    return AesCbc(true, key, iv, plain);
}

std::optional<Bytes> Aes256CbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                      std::span<const std::uint8_t> cipher) {
    // Padded CBC output is at least one block and always whole blocks, so an empty or a 20-byte
    // cipher text is refused before any key is set up.
    if (cipher.empty() || cipher.size() % 16 != 0) return std::nullopt;
    return AesCbc(false, key, iv, cipher);
}

std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> data) { return Digest<32>(EVP_sha256(), data); }

std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data) { return Digest<16>(EVP_md5(), data); }

// Empty keys and messages are allowed. A null answer from the MAC call or an unexpected length
// gives 32 zero bytes, as Digest does on failure.
std::array<std::uint8_t, 32> HmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, 32> out{};
    std::size_t len = 0;
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, DataOrEmpty(key), key.size(), DataOrEmpty(data),
                   data.size(), out.data(), out.size(), &len) ||
        len != out.size()) {
        ERR_clear_error();
        out.fill(0);
    }
    return out;
}

// Different lengths answer at once, so the time taken can tell lengths apart; for equal lengths it
// does not depend on where the contents differ. Use it for MACs and digests instead of ==.
bool ConstantTimeEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Checks a PKCS#1 v1.5 signature over the SHA-256 of the message. A malformed key, an OpenSSL
// failure and a signature that does not match all answer false alike.
bool RsaSha256Verify(std::span<const std::uint8_t> modulus, std::span<const std::uint8_t> exponent,
                     std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature) {
    if (signature.empty()) return false;
    Pkey key = PublicKeyFrom(modulus, exponent);
    if (!key) return false;
    MdCtx ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;  // owned by ctx
    if (!ctx || EVP_DigestVerifyInit_ex(ctx.get(), &pctx, "SHA256", nullptr, nullptr, key.get(), nullptr) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) <= 0)
        return Fail(false);
    // OpenSSL answers 1 for a match, 0 for a mismatch and possibly a negative value for an error,
    // so testing for nonzero would accept errors.
    const int rc = EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), DataOrEmpty(message), message.size());
    if (rc != 1) return Fail(false);
    return true;
}

// Accepts a public key PEM or a private one, from which only the public half is returned. A key of
// another type answers nullopt through PublicKeyOf.
std::optional<RsaPublicKey> RsaPublicKeyFromPem(std::string_view pem) {
    Bio bio = MemoryBioOf(pem);
    if (!bio) return Fail<std::optional<RsaPublicKey>>(std::nullopt);
    Pkey key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key) {
        // The failed first attempt left errors queued and moved the BIO's read position, so the
        // second attempt starts with a clear queue and a new BIO on the same text.
        ERR_clear_error();
        bio = MemoryBioOf(pem);
        if (!bio) return Fail<std::optional<RsaPublicKey>>(std::nullopt);
        // An empty passphrase callback result keeps an encrypted key from prompting on the terminal.
        key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, [](char*, int, int, void*) { return 0; }, nullptr));
    }
    if (!key) return Fail<std::optional<RsaPublicKey>>(std::nullopt);
    return PublicKeyOf(key.get());
}

std::optional<RsaKeyPair> GenerateRsaKeyPair(unsigned bits, std::uint32_t publicExponent) {
    // The exponent must be odd and at least 3: 65537 passes, 65536 does not.
    if (bits < 512 || publicExponent < 3 || publicExponent % 2 == 0) return std::nullopt;
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    Bignum e(BN_new());
    // The exponent setter copies e, so the Bignum still owns and frees its own number. Key
    // generation must be initialised before the size and exponent are set on the context.
    if (!ctx || !e || BN_set_word(e.get(), publicExponent) != 1 || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), static_cast<int>(bits)) <= 0 ||
        EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), e.get()) <= 0)
        return Fail<std::optional<RsaKeyPair>>(std::nullopt);
    EVP_PKEY* raw = nullptr;
    if (EVP_PKEY_generate(ctx.get(), &raw) != 1) return Fail<std::optional<RsaKeyPair>>(std::nullopt);
    Pkey key(raw);
    auto pub = PublicKeyOf(key.get());
    Bio priv(BIO_new(BIO_s_mem()));
    Bio pubBio(BIO_new(BIO_s_mem()));
    // No cipher or passphrase is given, so the private PEM is plain text and the caller must guard
    // it.
    if (!pub || !priv || !pubBio ||
        PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        PEM_write_bio_PUBKEY(pubBio.get(), key.get()) != 1)
        return Fail<std::optional<RsaKeyPair>>(std::nullopt);
    return RsaKeyPair{std::move(*pub), BioText(priv.get()), BioText(pubBio.get())};
}

std::optional<Bytes> RsaSha256Sign(std::string_view privateKeyPem, std::span<const std::uint8_t> message) {
    Bio bio = MemoryBioOf(privateKeyPem);
    if (!bio) return Fail<std::optional<Bytes>>(std::nullopt);
    Pkey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, [](char*, int, int, void*) { return 0; }, nullptr));
    // The PKCS#1 padding set below applies to RSA only, so other key types are turned away here.
    if (!key || !EVP_PKEY_is_a(key.get(), "RSA")) return Fail<std::optional<Bytes>>(std::nullopt);
    MdCtx ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;  // owned by ctx
    if (!ctx || EVP_DigestSignInit_ex(ctx.get(), &pctx, "SHA256", nullptr, nullptr, key.get(), nullptr) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) <= 0)
        return Fail<std::optional<Bytes>>(std::nullopt);
    // The first call, with no buffer, only asks for the largest signature size, 256 bytes for a
    // 2048-bit key. The second signs and sets len to the size really written, to which the result
    // is cut.
    std::size_t len = 0;
    if (EVP_DigestSign(ctx.get(), nullptr, &len, DataOrEmpty(message), message.size()) != 1)
        return Fail<std::optional<Bytes>>(std::nullopt);
    Bytes sig(len);
    if (EVP_DigestSign(ctx.get(), sig.data(), &len, DataOrEmpty(message), message.size()) != 1)
        return Fail<std::optional<Bytes>>(std::nullopt);
    sig.resize(len);
    return sig;
}

std::string Base64Encode(std::span<const std::uint8_t> data) {
    std::string out;
    // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, fill
    // included.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kBase64Alphabet[v & 63];
    }
    const std::size_t rest = data.size() - i;
    // One leftover byte fills two characters, its last 2 bits padded with four zero bits: 0x4D
    // becomes "TQ==". Two leftover bytes fill three characters: 0x4D 0x61 becomes "TWE=".
    if (rest == 1) {
        const std::uint32_t v = data[i] << 16;
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Strict decoding: the length must be a multiple of 4, with no line breaks and no missing fill.
// Empty text gives an empty list, not nullopt.
std::optional<Bytes> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int fill = 0;
        // Fill is recognised only in the last group; an '=' elsewhere reaches Base64Value and is
        // refused. "A===" fails too, since its second character is still read as data.
        if (last && text[i + 3] == '=') fill = text[i + 2] == '=' ? 2 : 1;
        int v[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4 - fill; ++k) {
            v[k] = Base64Value(text[i + k]);
            if (v[k] < 0) return std::nullopt;
        }
        // Fill stands only at the very end, and the bits it drops must be zero.
        if (fill == 1 && (v[2] & 3) != 0) return std::nullopt;
        // "TQ==" has 16 as its second value, whose low four bits are zero, and gives 0x4D. "TR=="
        // has 17 and is refused, so that no two texts decode to the same bytes.
        if (fill == 2 && (v[1] & 15) != 0) return std::nullopt;
        const std::uint32_t word = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<std::uint8_t>(word >> 16));
        // Each fill character takes one byte off the three a full group gives.
        if (fill < 2) out.push_back(static_cast<std::uint8_t>(word >> 8));
        if (fill < 1) out.push_back(static_cast<std::uint8_t>(word));
    }
    return out;
}

// Writes the high half of each byte first, in lower case: 0x2F becomes "2f".
std::string ToHex(std::span<const std::uint8_t> data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (std::uint8_t b : data) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

}  // namespace platform::crypto
