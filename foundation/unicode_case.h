// Upper and lower case of UTF-8 texts by the simple one-to-one case mappings of the scripts the
// game's languages write in: Latin (with Latin-1, Extended-A, the Vietnamese letters and Latin
// Extended Additional), Greek and Cyrillic. Letters of other scripts have no case and stay as
// they are; bytes that are not valid UTF-8 are copied unchanged.
// Depends only on the C++ standard library.
#pragma once

#include <string>
#include <string_view>

struct UnicodeCase {
    static std::string ToUpper(std::string_view text);
    static std::string ToLower(std::string_view text);

    static char32_t ToUpper(char32_t c);
    static char32_t ToLower(char32_t c);
    // A letter that has a lower-case form other than itself.
    static bool IsUpper(char32_t c) { return ToLower(c) != c; }

    // Decodes the code point at `text[i]`, moving `i` past it; an invalid byte decodes as
    // itself (0x80..0xFF) and moves one byte on.
    static char32_t Decode(std::string_view text, std::size_t& i, bool* valid = nullptr);
    static void Append(std::string& out, char32_t c);
};
