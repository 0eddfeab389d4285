// Script tokenizer: splits source text into token texts (UTF-8).
// Depends on nothing but the standard library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace QuibixScript {

// Raises the language's error (ScriptError) with the given message.
[[noreturn]] void RaiseCompileError(const std::string& message);

// Replaces "{0}", "{1}", ... in text by the arguments.
std::string FormatMessage(std::string text, const std::vector<std::string>& args);

// Splits source text into tokens: numbers ("5", "5.", "5.25"), names (a letter, then letters,
// digits and '_'), quoted texts with both quotes kept, the two-character comparisons "<=", ">=",
// "==", "!=" and single characters. White space separates tokens; there are no comments.
// An unclosed quote raises "mis-matched string quotes".
std::vector<std::string> Tokenize(std::string_view source);

// Character classes by Unicode code point.
bool IsUnicodeLetter(char32_t cp);
bool IsUnicodeDigit(char32_t cp);
bool IsUnicodeSpace(char32_t cp);

// Tests on the first character of a token.
bool StartsWithLetter(std::string_view token);
bool StartsWithDigit(std::string_view token);

}  // namespace QuibixScript
