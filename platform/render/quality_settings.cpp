/*
 * Builds the one settings object on first use and hands every caller the same one.
 */
#include "platform/render/quality_settings.h"

namespace platform {

QualitySettings& QualitySettings::Current() {
    static QualitySettings settings;
    return settings;
}

}  // namespace platform
