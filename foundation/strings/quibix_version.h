// Version texts of the form major.minor.patch with an optional "-label", and
// conditions on them (">1.2.0", "1.4.2", "1.x", "1.2.0 - 1.5.0"). Labels never
// take part in a comparison. Parse faults raise std::invalid_argument (or one of
// QuibixString's errors) to the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QuibixVersion {
 public:
  struct SemVer {
    int32_t major = -1;
    int32_t minor = -1;
    int32_t patch = -1;
    std::string label;

    SemVer() = default;
    explicit SemVer(std::string_view semVerString) { ConvertString(semVerString); }

    std::string ReadSemVer() const;
    bool ValidSemver() const { return major != -1 && minor != -1 && patch != -1; }
    void ConvertString(std::string_view semVerString);
  };

  enum class SemverCommand { EQUALS = 0, NOTEQUALS = 1, GREATER = 2, GREATEROREQUAL = 3, LESS = 4, LESSOREQUAL = 5, RANGE = 6 };

  static bool Equals(std::string_view versionOne, std::string_view versionTwo);
  static bool NotEqual(std::string_view versionOne, std::string_view versionTwo);
  static bool Greater(std::string_view versionOne, std::string_view versionTwo);
  static bool GreaterOrEqual(std::string_view versionOne, std::string_view versionTwo);
  static bool Less(std::string_view versionOne, std::string_view versionTwo);
  static bool LessOrEqual(std::string_view versionOne, std::string_view versionTwo);
  static bool InRange(std::string_view semverString, const std::vector<std::string>& range);
  static std::string ReadSemVer(std::string_view semverString);
  static bool Satisfy(std::string_view ourSemverString, std::string_view semverCommandString);
  static SemverCommand FindCommand(std::string_view commandPhrase);
  static std::vector<std::string> GetRangeFromString(std::string_view semverString);
};
