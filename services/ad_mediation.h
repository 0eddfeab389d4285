// AdMediation: the advert mediation component on the global object. Its start-up sets the
// instance and starts the advertising network once, unless the stored age is from 1 to 15, in
// which case the advert configuration is marked age-restricted and nothing starts.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

class AdMediation : public platform::Component {
public:
    static platform::Ref<AdMediation> instance;
    static std::string sdkKey;
    static std::string rewardedAdUnitId;
    static bool bNetworkStarted;

    void OnCreate() override;
    // Starts the advertising SDK once; later calls do nothing.
    static void StartNetwork();
};

