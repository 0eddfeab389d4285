#include "services/quibix_attribution.h"

#include "platform/sdk/sdk_log.h"

void QuibixAttribution::Event(const std::string& name, const std::vector<std::pair<std::string, std::string>>& values) {
    platform::sdk::SdkCall call{"attribution", "Event", {{"event", name}}};
    for (const auto& [k, v] : values) call.args.emplace_back(k, v);
    platform::sdk::SdkLog::Record(std::move(call));
}
