// TumboRocketGlobal: the game's application object. Its creation hook wires every service of the
// game in a fixed order; it answers Global's virtual questions for this game.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/global.h"
#include "services/cloud_config.h"

class TumboRocketGlobal : public Global {
public:
    // Makes the scene object "Global" with the game's application object unless one exists.
    static void Create();
    static void UpgradeCheck();
    static void OnVersionCheckResult(CloudConfig::VersionCheckResult result);
    static void OnUpdateNotificationTap();
    static std::vector<std::string> AdditionalCommonTranslationFiles();

    void OnCreate() override;
    void MuteGame(const std::string& reason) override;
    void UnmuteGame(const std::string& reason) override;
    std::optional<std::vector<std::string>> GetAdditionalCommonTranslationFiles() override {
        return AdditionalCommonTranslationFiles();
    }
    std::string GetStoreURL() override;
};
