// Settings: the deployment and game settings (addresses, keys, ids, the store page...).
// They live in one JSON object, Settings.json in the asset folder in use; every value can be overridden by an
// environment variable named "TR_" + the key in upper case, dashes and dots as underscores
// ("config_host" -> TR_CONFIG_HOST). A key ending in "_secret", "_key", "_password" or "_token"
// is secret: its value is never written to the log (Describe masks it).
// Depends on: core/log, nlohmann_json.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Settings {
public:
    // Answers the value of an environment variable, or none. The default reads the process's.
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;

    Settings();

    // A settings file larger than this is refused.
    static constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

    // The process's settings: "Settings.json" of the asset folder in use (Resources::Root(), so
    // set the folder first) with the process environment, loaded on first use.
    static Settings& Global();

    // Reads a JSON object of settings. A missing, malformed or too large file logs one line and
    // keeps the values already held. Values may be strings, numbers or booleans; others are skipped.
    bool LoadFile(const std::string& path);
    bool LoadText(std::string_view json, std::string_view origin = "settings");
    void SetEnvironment(Environment environment);
    // Sets a value in memory (tests, tools); the environment still overrides it.
    void Set(const std::string& key, std::string value);

    static std::string EnvironmentName(std::string_view key);
    static bool IsSecret(std::string_view key);

    // True when the file or the environment gives the key a value.
    bool Has(const std::string& key) const;
    // The value as text: the environment's, else the file's, else none.
    std::optional<std::string> Find(const std::string& key) const;

    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    // A value that does not read as the asked type logs one line (without a secret's value)
    // and answers the default.
    std::int64_t GetInt(const std::string& key, std::int64_t defaultValue = 0) const;
    double GetFloat(const std::string& key, double defaultValue = 0) const;
    // "true"/"false", "1"/"0", "yes"/"no", "on"/"off", in any case.
    bool GetBool(const std::string& key, bool defaultValue = false) const;

    // "key=value" for the log, "key=<secret>" for a secret, "key=<unset>" without a value.
    std::string Describe(const std::string& key) const;
    // Every key of the file, in file order.
    const std::vector<std::string>& keys() const { return order_; }

private:
    std::map<std::string, std::string> values_;
    std::vector<std::string> order_;
    Environment environment_;
};

}  // namespace platform
