// Version parsing, comparison and condition tests.
#include "foundation/strings/quibix_version.h"

#include <stdexcept>

#include "foundation/strings/quibix_string.h"

namespace {

// Returns at least one part and keeps empty ones: an empty text gives one empty part, and "1..2"
// gives three parts.
std::vector<std::string> Split(std::string_view s, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(separator, start);
    if (at == std::string_view::npos) {
      parts.emplace_back(s.substr(start));
      return parts;
    }
    parts.emplace_back(s.substr(start, at - start));
    start = at + 1;
  }
}

bool Has(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

using SemVer = QuibixVersion::SemVer;

bool EqualNumbers(const SemVer& one, const SemVer& two) {
  return one.major == two.major && one.minor == two.minor && one.patch == two.patch;
}

// The first number that differs decides, so 1.10.0 is greater than 1.9.5.
bool GreaterNumbers(const SemVer& one, const SemVer& two) {
  if (one.major != two.major) return one.major > two.major;
  if (one.minor != two.minor) return one.minor > two.minor;
  return one.patch > two.patch;
}

}  // namespace

void QuibixVersion::SemVer::ConvertString(std::string_view semVerString) {
  std::string s;
  for (char c : semVerString)
    if (c != ' ' && c != '\'') s.push_back(c);
  s = QuibixString::ToLowerAscii(s);

  std::vector<std::string> parts = Split(s, '.');
  if (parts.size() < 2) throw std::invalid_argument("version needs at least major and minor: '" + std::string(semVerString) + "'");

  int32_t newMajor = QuibixString::ParseInt(parts[0]);
  int32_t newMinor = 0;
  // The label may follow the minor number directly: "1.2-beta" has the parts "1" and "2-beta", and
  // the cut leaves "2".
  if (!Has(parts[1], "x")) newMinor = QuibixString::ParseInt(parts[1].substr(0, parts[1].find('-')));
  int32_t newPatch = 0;
  std::string newLabel;
  size_t d = s.rfind('-');
  if (parts.size() >= 3) {
    std::string part = parts[2];
    if (d != std::string::npos) {
      // With three or more parts the third one must contain a dash: "1.0.0-beta.2" has the third
      // part "0-beta" and passes, while "1.2-beta.3" has "3" and throws.
      size_t cut = part.find('-');
      if (cut == std::string::npos)
        throw std::invalid_argument("version label must follow the patch number: '" + std::string(semVerString) + "'");
      part = part.substr(0, cut);
    }
    newPatch = part == "x" ? 0 : QuibixString::ParseInt(part);
  }
  // The dash stays part of the label, so ReadSemVer can append the label without a separator.
  if (d != std::string::npos) newLabel = s.substr(d);

  major = newMajor;
  minor = newMinor;
  patch = newPatch;
  label = std::move(newLabel);
}

std::string QuibixVersion::SemVer::ReadSemVer() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + label;
}

bool QuibixVersion::Equals(std::string_view versionOne, std::string_view versionTwo) {
  return EqualNumbers(SemVer(versionOne), SemVer(versionTwo));
}

bool QuibixVersion::NotEqual(std::string_view versionOne, std::string_view versionTwo) {
  return !Equals(versionOne, versionTwo);
}

bool QuibixVersion::Greater(std::string_view versionOne, std::string_view versionTwo) {
  return GreaterNumbers(SemVer(versionOne), SemVer(versionTwo));
}

bool QuibixVersion::GreaterOrEqual(std::string_view versionOne, std::string_view versionTwo) {
  return Equals(versionOne, versionTwo) || Greater(versionOne, versionTwo);
}

// Exactly one of Less, Equals and Greater holds for two readable versions. Each of the calls made
// here parses both texts again.
bool QuibixVersion::Less(std::string_view versionOne, std::string_view versionTwo) {
  return !Greater(versionOne, versionTwo) && !Equals(versionOne, versionTwo);
}

bool QuibixVersion::LessOrEqual(std::string_view versionOne, std::string_view versionTwo) {
  return Equals(versionOne, versionTwo) || !Greater(versionOne, versionTwo);
}

// Only the smallest and the largest entry count, both inclusive, so the list need not be sorted. A
// single entry therefore asks for equality, and an empty list matches nothing.
bool QuibixVersion::InRange(std::string_view semverString, const std::vector<std::string>& range) {
  if (range.empty()) return false;
  std::string lowest = range[0], highest = range[0];
  for (const std::string& v : range) {
    if (Greater(lowest, v)) lowest = v;
    if (Less(highest, v)) highest = v;
  }
  return GreaterOrEqual(semverString, lowest) && LessOrEqual(semverString, highest);
}

std::string QuibixVersion::ReadSemVer(std::string_view semverString) { return SemVer(semverString).ReadSemVer(); }

// Looks for the operator anywhere in the phrase. The tests for ">" and "<" also demand that no "="
// is present, or ">=1.2.0" would be taken for GREATER. A phrase without an operator is a range.
QuibixVersion::SemverCommand QuibixVersion::FindCommand(std::string_view c) {
  if (Has(c, ">") && !Has(c, "=")) return SemverCommand::GREATER;
  if (Has(c, ">=")) return SemverCommand::GREATEROREQUAL;
  if (Has(c, "<") && !Has(c, "=")) return SemverCommand::LESS;
  if (Has(c, "<=")) return SemverCommand::LESSOREQUAL;
  if (Has(c, "==")) return SemverCommand::EQUALS;
  if (Has(c, "!=")) return SemverCommand::NOTEQUALS;
  return SemverCommand::RANGE;
}

// Turns a range into versions for InRange. "1.2.x" gives 1.2.0 and 1.2.2147483647, the largest
// number ParseInt accepts; in "1.x" the absent patch counts as a wildcard too.
std::vector<std::string> QuibixVersion::GetRangeFromString(std::string_view semverString) {
  static const std::string kMax = "2147483647";
  std::vector<std::string> versions;
  for (const std::string& piece : Split(QuibixString::ToLowerAscii(semverString), '-')) {
    // The dot in ".x" guarantees at least two parts, which makes p[1] valid below.
    if (Has(piece, ".x")) {
      std::vector<std::string> p = Split(piece, '.');
      const std::string& p0 = p[0];
      const std::string& p1 = p[1];
      bool p1Wild = Has(p1, "x");
      bool p2Wild = p.size() < 3 || Has(p[2], "x");
      versions.push_back(p0 + "." + (p1Wild ? "0" : p1) + "." + (p2Wild ? "0" : p[2]));
      versions.push_back(p0 + "." + (p1Wild ? kMax : p1) + "." + (p2Wild ? kMax : p[2]));
    } else {
      // Pieces without a digit are dropped, so "1.2.0-beta" leaves only "1.2.0".
      for (char c : piece)
        if (c >= '0' && c <= '9') {
          versions.push_back(piece);
          break;
        }
    }
  }
  return versions;
}

bool QuibixVersion::Satisfy(std::string_view ours, std::string_view condition) {
  if (condition.empty()) return true;
  // Cutting at the first digit removes the operator: ">=1.2.0" leaves "1.2.0" to compare with.
  size_t firstDigit = condition.find_first_of("0123456789");
  if (firstDigit == std::string_view::npos)
    throw std::invalid_argument("version condition has no version: '" + std::string(condition) + "'");
  std::string_view version = condition.substr(firstDigit);
  switch (FindCommand(condition)) {
    case SemverCommand::EQUALS: return Equals(ours, version);
    case SemverCommand::NOTEQUALS: return !Equals(ours, version);
    case SemverCommand::GREATER: return Greater(ours, version);
    case SemverCommand::GREATEROREQUAL: return GreaterOrEqual(ours, version);
    case SemverCommand::LESS: return Less(ours, version);
    case SemverCommand::LESSOREQUAL: return LessOrEqual(ours, version);
    case SemverCommand::RANGE: break;
  }
  // "1.2.0 - 1.5.0" is split at its dash into two bounds; the spaces left on them are removed
  // later by ConvertString.
  return InRange(ours, GetRangeFromString(condition));
}
