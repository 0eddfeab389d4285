// QuibixCrashReporter: the wrapper of the crash reporter, a component on the global object. Log
// lines and custom keys pass to the reporter once it is initialised, one frame after the
// component's first frame; before that they are dropped.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

class QuibixCrashReporter : public platform::Component {
public:
    static platform::Ref<QuibixCrashReporter> instance;
    static bool bInited;
    int updatesBeforeException = 0;

    static QuibixCrashReporter* Create();
    static void Log(const std::string& message);
    static void SetCustomKey(const std::string& key, const std::string& value);
    void throwExceptionEvery60Updates();

    void OnFirstFrame() override;
};
