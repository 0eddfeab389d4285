// Sets the device locale the desktop Java bridge reads (LANG, with TR_LANGUAGE and LC_ALL unset)
// for a test's lifetime, restoring all three after.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class LocaleEnv {
public:
    explicit LocaleEnv(const std::string& lang) : lang_(Read("LANG")), all_(Read("LC_ALL")), tr_(Read("TR_LANGUAGE")) {
        Set(lang);
    }
    ~LocaleEnv() {
        Restore("TR_LANGUAGE", tr_);
        Restore("LANG", lang_);
        Restore("LC_ALL", all_);
    }
    LocaleEnv(const LocaleEnv&) = delete;
    LocaleEnv& operator=(const LocaleEnv&) = delete;

    void Set(const std::string& lang) {
        ::unsetenv("TR_LANGUAGE");
        ::unsetenv("LC_ALL");
        ::setenv("LANG", lang.c_str(), 1);
    }

private:
    static std::optional<std::string> Read(const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    static void Restore(const char* name, const std::optional<std::string>& v) {
        if (v) {
            ::setenv(name, v->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::optional<std::string> lang_, all_, tr_;
};
