/*
 * Turns attribution calls into entries of the SDK log under the name "attribution". The score,
 * achievement and advert helpers build text pairs and pass them to Event, while the conversion
 * callbacks write "Log" entries directly. Only Setup needs the global object; events are recorded
 * whether or not it has run.
 */
#include "services/quibix_attribution.h"

#include "foundation/global.h"
#include "platform/core/scene_object.h"
#include "platform/sdk/sdk_log.h"

namespace {

void Record(const char* method, std::vector<std::pair<std::string, std::string>> args) {
    platform::sdk::SdkLog::Record({"attribution", method, std::move(args)});
}

}  // namespace

void QuibixAttribution::Setup(const std::string& devId, const std::string&, const std::string&) {
    Global* global = Global::instance.get();
    if (!global) {
        platform::Log("QuibixAttribution.Setup: no application object exists; attribution is not started.");
        return;
    }
    // The component is attached before the "Init" and "Start" entries are recorded, in that order.
    // Without a global object, none of the three happens.
    global->sceneObject().AddComponent<QuibixAttribution>();
    // The developer key is a setting that a release replaces; it is not written to the log.
    Record("Init", {{"devKeyLength", std::to_string(devId.size())}, {"appId", ""}});
    Record("Start", {});
}

void QuibixAttribution::Event(const std::string& name, const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<std::pair<std::string, std::string>> args{{"event", name}};
    // Pairs are appended as given: order is kept and repeated keys are not merged.
    for (const auto& [k, v] : values) args.emplace_back(k, v);
    Record("Event", std::move(args));
}

void QuibixAttribution::Event(std::string_view name, std::span<const std::pair<std::string_view, std::string_view>> values) {
    // "event" first, then the pairs: a list kept between calls.
    static std::vector<platform::sdk::SdkLog::ArgView> args;
    // Clearing drops the views left from the previous call, whose text may be gone by now, but
    // keeps the capacity, so repeated events need not allocate. The list is shared, so calls must
    // not overlap.
    args.clear();
    args.emplace_back("event", name);
    args.insert(args.end(), values.begin(), values.end());
    platform::sdk::SdkLog::Record("attribution", "Event", args);
}

void QuibixAttribution::ScoreEvent(int level, int score) {
    // Level 12 with score 3400 is recorded as event "af_level_achieved", af_level "12", af_score
    // "3400".
    Event("af_level_achieved", {{"af_level", std::to_string(level)}, {"af_score", std::to_string(score)}});
}

void QuibixAttribution::AchievementEvent(const std::string& description) {
    Event("af_achievement_unlocked", {{"af_description", description}});
}

void QuibixAttribution::WatchRewardAdEvent(const std::string& placement, bool success) {
    Event("reward_video", {{"af_description", placement}, {"af_success", success ? "True" : "False"}});
}

void QuibixAttribution::onConversionDataSuccess(const std::string& data) {
    // The tag here and in onConversionDataFail differs from the method's name, which matters when
    // searching the log; the two app-open callbacks use their own names.
    Record("Log", {{"tag", "didReceiveConversionData"}, {"text", data}});
}

void QuibixAttribution::onConversionDataFail(const std::string& error) {
    Record("Log", {{"tag", "didReceiveConversionDataWithError"}, {"text", error}});
}

void QuibixAttribution::onAppOpenAttribution(const std::string& data) {
    Record("Log", {{"tag", "onAppOpenAttribution"}, {"text", data}});
}

void QuibixAttribution::onAppOpenAttributionFailure(const std::string& error) {
    Record("Log", {{"tag", "onAppOpenAttributionFailure"}, {"text", error}});
}
