// sign_text: signs a text file for the signed-text check, or prints a public key as the two key
// constants of foundation/quibix_key.cpp.
//
//   sign_text PRIVATE_KEY.pem INPUT [OUTPUT]   writes "//sig-0:<Base64 signature>\n" and the body
//                                              to OUTPUT (standard output when left out); header
//                                              lines "//sig-" already at the start of INPUT are
//                                              replaced
//   sign_text --print-key PUBLIC_KEY.pem       prints the exponent and the masked modulus halves
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "foundation/quibix_key.h"
#include "platform/crypto/crypto.h"

namespace crypto = platform::crypto;

namespace {

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text after any leading "//sig-" header lines.
std::string_view BodyOf(std::string_view text) {
    while (text.starts_with("//sig-")) {
        const auto lineFeed = text.find('\n');
        if (lineFeed == std::string_view::npos) return {};
        text.remove_prefix(lineFeed + 1);
    }
    return text;
}

bool KeyFitsTheCheck(const crypto::RsaPublicKey& key) {
    if (key.exponent.size() != 1 || key.modulus.size() != 256) {
        std::cerr << "sign_text: the key must be RSA-2048 with a one-byte public exponent (such as 17)\n";
        return false;
    }
    return true;
}

int PrintKey(const std::string& path) {
    auto pem = ReadFile(path);
    if (!pem) {
        std::cerr << "sign_text: cannot read " << path << "\n";
        return 1;
    }
    auto key = crypto::RsaPublicKeyFromPem(*pem);
    if (!key) {
        std::cerr << "sign_text: " << path << " holds no RSA key\n";
        return 1;
    }
    if (!KeyFitsTheCheck(*key)) return 1;
    std::array<std::uint8_t, 256> mask{};
    if (!crypto::RandomBytes(mask)) return 1;
    std::array<std::uint8_t, 512> halves{};
    for (std::size_t i = 0; i < 256; ++i) {
        halves[i] = mask[i];
        halves[i + 256] = static_cast<std::uint8_t>(key->modulus[i] ^ mask[i]);
    }
    std::printf("constexpr std::array<std::uint8_t, 1> kPublicExponent = {0x%02x};\n", key->exponent[0]);
    std::printf("constexpr std::array<std::uint8_t, 512> kPublicModulusHalves = {\n");
    for (std::size_t i = 0; i < halves.size(); i += 16) {
        std::printf("   ");
        for (std::size_t k = i; k < i + 16; ++k) std::printf(" 0x%02x,", halves[k]);
        std::printf("\n");
    }
    std::printf("};\n");
    return 0;
}

int Sign(const std::string& keyPath, const std::string& inputPath, const char* outputPath) {
    auto pem = ReadFile(keyPath);
    auto text = ReadFile(inputPath);
    if (!pem || !text) {
        std::cerr << "sign_text: cannot read " << (pem ? inputPath : keyPath) << "\n";
        return 1;
    }
    auto key = crypto::RsaPublicKeyFromPem(*pem);
    if (!key || !KeyFitsTheCheck(*key)) return 1;
    const std::string_view body = BodyOf(*text);
    auto signature = crypto::RsaSha256Sign(*pem, crypto::AsBytes(body));
    if (!signature) {
        std::cerr << "sign_text: " << keyPath << " is not a readable RSA private key\n";
        return 1;
    }
    std::string signedText = "//sig-0:" + crypto::Base64Encode(*signature) + "\n";
    signedText.append(body);
    // Signing with a key other than the built-in one is allowed (a release key); say so, though.
    if (!QuibixKey::GetVerifiedString(signedText))
        std::cerr << "sign_text: note: the built-in key of this build does not verify this text "
                     "(signed with another key, or a body shorter than six characters)\n";
    if (!outputPath) {
        std::cout << signedText;
        return std::cout.good() ? 0 : 1;
    }
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    out << signedText;
    out.close();
    if (!out) {
        std::cerr << "sign_text: cannot write " << outputPath << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--print-key") return PrintKey(argv[2]);
    if (argc == 3 || argc == 4) return Sign(argv[1], argv[2], argc == 4 ? argv[3] : nullptr);
    std::cerr << "usage: sign_text PRIVATE_KEY.pem INPUT [OUTPUT]\n"
                 "       sign_text --print-key PUBLIC_KEY.pem\n";
    return 2;
}
