// QualitySettings: the engine's rendering quality state (a model; the front end reads it).
#pragma once

namespace platform {

enum class ShadowQuality { Disable, HardOnly, All };
enum class ShadowResolution { Low, Medium, High, VeryHigh };
enum class AnisotropicFiltering { Disable, Enable, ForceEnable };

struct QualitySettings {
    float lodBias = 1.0f;
    int antiAliasing = 0;  // multisample count; 0 is off
    int skinWeights = 4;   // bones per vertex
    ShadowQuality shadows = ShadowQuality::All;
    ShadowResolution shadowResolution = ShadowResolution::High;
    AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::Enable;
    float shadowDistance = 150.0f;

    // The process's settings.
    static QualitySettings& Current();
};

}  // namespace platform
