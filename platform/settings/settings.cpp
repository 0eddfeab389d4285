/*
 * Keeps settings as text and converts them to a type only when they are read. Loading and Set fill
 * a value map plus a list of keys in first-seen order. Every read goes through Find, which asks
 * the environment before the map, so an override applies to all getters and to Has and Describe.
 * The typed getters fall back to the caller's default when the key has no value or its text does
 * not parse in full.
 */
#include "platform/settings/settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/resources/resources.h"

namespace platform {
namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A variable set to an empty string still counts as a value; only an unset one answers none. An
// empty override therefore hides the file's value.
std::optional<std::string> ProcessEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace

Settings::Settings() : environment_(ProcessEnvironment) {}

Settings& Settings::Global() {
    // The static is initialised once, even when several threads arrive together. The load result
    // is ignored: after a failed load the environment and the callers' defaults still answer.
    static Settings settings = [] {
        Settings s;
        s.LoadFile((Resources::Root() / "Settings.json").string());
        return s;
    }();
    return settings;
}

bool Settings::LoadFile(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // On failure file_size returns the largest possible value, so ec is tested first; otherwise a
    // missing file would be reported as too large.
    if (!ec && size > kMaxFileBytes) {
        Log("Settings: " + path + " is larger than " + std::to_string(kMaxFileBytes) + " bytes; using defaults.");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) {
        Log("Settings: cannot read " + path + "; using defaults.");
        return false;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // The file may have shrunk since its size was taken; cutting to the bytes actually read keeps
    // trailing zero bytes out of the parser.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return LoadText(text, path);
}

bool Settings::LoadText(std::string_view json, std::string_view origin) {
    // With exceptions turned off, a syntax error comes back as a discarded value. The ordered
    // variant keeps the document's key order, which order_ relies on.
    auto doc = nlohmann::ordered_json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log("Settings: " + std::string(origin) + " is not a JSON object; using defaults.");
        return false;
    }
    for (const auto& [key, value] : doc.items()) {
        std::string text;
        if (value.is_string()) {
            text = value.get<std::string>();
        } else if (value.is_boolean() || value.is_number()) {
            // Numbers and booleans are stored as their JSON text, and the getters parse that
            // again. A value written as 30.0 is kept as "30.0", which GetFloat reads but GetInt
            // rejects.
            text = value.dump();
        } else {
            Log("Settings: " + std::string(origin) + ": '" + key + "' is not a string, number or boolean; skipped.");
            continue;
        }
        // A key enters order_ only the first time, so loading a second text replaces the value but
        // keeps the key's old position and adds no duplicate.
        if (!values_.count(key)) order_.push_back(key);
        values_[key] = std::move(text);
    }
    return true;
}

void Settings::SetEnvironment(Environment environment) {
    environment_ = environment ? std::move(environment) : Environment(ProcessEnvironment);
}

void Settings::Set(const std::string& key, std::string value) {
    if (!values_.count(key)) order_.push_back(key);
    values_[key] = std::move(value);
}

// Distinct keys can share one variable: "ui.scale" and "ui-scale" both give TR_UI_SCALE, which
// then overrides both.
std::string Settings::EnvironmentName(std::string_view key) {
    std::string name = "TR_";
    for (char c : key) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else {
            name += '_';
        }
    }
    return name;
}

// The match ignores case and needs the underscore: "API_KEY" is secret, while "key" and "monkey"
// are not.
bool Settings::IsSecret(std::string_view key) {
    std::string lower = Lower(key);
    for (std::string_view suffix : {"_secret", "_key", "_password", "_token"}) {
        if (EndsWith(lower, suffix)) return true;
    }
    return false;
}

std::optional<std::string> Settings::Find(const std::string& key) const {
    // The lookup runs on each call and nothing is cached, so a changed environment answer shows at
    // the next read.
    if (auto env = environment_(EnvironmentName(key))) return env;
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool Settings::Has(const std::string& key) const { return Find(key).has_value(); }

std::string Settings::GetString(const std::string& key, const std::string& defaultValue) const {
    auto value = Find(key);
    return value ? *value : defaultValue;
}

namespace {

void LogBadValue(const std::string& key, const std::string& value, std::string_view type) {
    std::string shown = Settings::IsSecret(key) ? "<secret>" : "'" + value + "'";
    Log("Settings: '" + key + "' = " + shown + " is not " + std::string(type) + "; using the default.");
}

}  // namespace

std::int64_t Settings::GetInt(const std::string& key, std::int64_t defaultValue) const {
    auto value = Find(key);
    if (!value) return defaultValue;
    std::int64_t out = 0;
    const char* end = value->data() + value->size();
    auto [ptr, ec] = std::from_chars(value->data(), end, out);
    // The whole text must be consumed: "12" passes, while "12px", " 12" and "+12" are rejected, as
    // is a number outside the 64-bit range.
    if (ec != std::errc() || ptr != end || value->empty()) {
        LogBadValue(key, *value, "an integer");
        return defaultValue;
    }
    return out;
}

double Settings::GetFloat(const std::string& key, double defaultValue) const {
    auto value = Find(key);
    if (!value) return defaultValue;
    double out = 0;
    const char* end = value->data() + value->size();
    auto [ptr, ec] = std::from_chars(value->data(), end, out);
    if (ec != std::errc() || ptr != end || value->empty()) {
        LogBadValue(key, *value, "a number");
        return defaultValue;
    }
    return out;
}

bool Settings::GetBool(const std::string& key, bool defaultValue) const {
    auto value = Find(key);
    if (!value) return defaultValue;
    std::string lower = Lower(*value);
    if (lower == "true" || lower == "1" || lower == "yes" || lower == "on") return true;
    if (lower == "false" || lower == "0" || lower == "no" || lower == "off") return false;
    LogBadValue(key, *value, "a boolean");
    return defaultValue;
}

std::string Settings::Describe(const std::string& key) const {
    auto value = Find(key);
    if (!value) return key + "=<unset>";
    if (IsSecret(key)) return key + "=<secret>";
    return key + "=" + *value;
}

}  // namespace platform
