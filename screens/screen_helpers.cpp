/*
 * Dims and mutes before asking for the video, and undoes both in the callback for its closing,
 * apart from the reward.
 */
#include "screens/screen_helpers.h"

#include "run/game_manager.h"
#include "screens/fader.h"
#include "services/ad_mediation.h"

void screen_helpers::ShowDimmedRewardedVideo(std::function<void(int)> onReward, const std::string& placement,
                                             const std::string& rewardName, int rewardCount) {
    if (Fader* fader = Fader::instance.get()) fader->SetFadeLevel(0.5f);
    GameManager::MuteGame();
    AdMediation::ShowRewardedVideo(
        [onReward = std::move(onReward)](const std::string&, int count) {
            if (onReward) onReward(count);
        },
        [] {
            // The fader is looked up again, since the one dimmed earlier may be gone by now.
            GameManager::UnmuteGame();
            if (Fader* fader = Fader::instance.get()) fader->SetFadeLevel(0);
        },
        placement, rewardName, rewardCount);
}
