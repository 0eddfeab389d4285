// A fresh asset folder (resource root "Game"), a scripted device locale and a clean
// localisation for each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/global.h"
#include "foundation/translation.h"
#include "locale_env.h"
#include "platform/resources/resources.h"
#include "platform/testing/test_engine.h"
#include "temp_folder.h"

struct TranslationFixture : ::testing::Test {
    TempFolder assets;
    platform::testing::TestEngine t;
    LocaleEnv env{"en_US.UTF-8"};

    void SetUp() override {
        platform::Resources::SetRoot(assets.path());
        Write("ResourceRoot.txt", "Game\n");
        Reset();
    }
    void TearDown() override {
        Reset();
        Translation::SetPatchSourcesForTests({}, {});
        platform::Resources::SetRoot({});
    }
    // No test reaches the network: the configuration answers none unless a test names a patch.
    void Reset() {
        Translation::ResetForTests();
        Translation::SetPatchSourcesForTests(NoConfig(), {});
        Global::ResetStaticsForTests();
    }
    static Translation::ConfigSource NoConfig() {
        return [](CloudConfig::Callback done) { done(nullptr); };
    }
    // A fresh localisation for a device set to `lang` (LANG syntax).
    void Device(const std::string& lang) {
        env.Set(lang);
        Translation::ResetForTests();
    }
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::path file = std::filesystem::path(assets.path()) / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    void Remove(const std::string& path) { std::filesystem::remove(std::filesystem::path(assets.path()) / path); }
    // A configuration source that answers a configuration naming `patchAddress` (none when empty).
    static Translation::ConfigSource PatchConfig(std::shared_ptr<std::string> patchAddress) {
        return [patchAddress](CloudConfig::Callback done) {
            if (patchAddress->empty()) {
                done(nullptr);
                return;
            }
            auto config = std::make_shared<CloudConfig>();
            config->valid = true;
            config->translationPatchConfigUri = *patchAddress;
            done(config);
        };
    }
    static constexpr std::int64_t kMinute = 60'000'000;
};
