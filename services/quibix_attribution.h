// QuibixAttribution: the wrapper of the attribution SDK. A component on the global object that
// also receives the SDK's conversion callbacks.
#pragma once

#include <span>
#include <string_view>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"

class QuibixAttribution : public platform::Component {
public:
    // Adds the component to the global object and starts the SDK with the developer key; the
    // other two arguments are not used.
    static void Setup(const std::string& devId, const std::string& iosAppId, const std::string& androidPackageName);
    // A named event with text parameters, in order.
    static void Event(const std::string& name, const std::vector<std::pair<std::string, std::string>>& values);
    // The same from views of the pairs.
    static void Event(std::string_view name, std::span<const std::pair<std::string_view, std::string_view>> values);
    static void ScoreEvent(int level, int score);
    static void AchievementEvent(const std::string& description);
    static void WatchRewardAdEvent(const std::string& placement, bool success);

    // Conversion callbacks of the SDK, in its interface's order.
    virtual void onConversionDataSuccess(const std::string& conversionData);
    virtual void onConversionDataFail(const std::string& error);
    virtual void onAppOpenAttribution(const std::string& attributionData);
    virtual void onAppOpenAttributionFailure(const std::string& error);
    void didReceiveConversionData(const std::string&) {}
    void didReceiveConversionDataWithError(const std::string&) {}
};
