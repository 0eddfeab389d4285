// Small framework components and helpers that scenes and services use:
//   DontUnload     keeps its object across scene loads
//   CopyTransform  follows another object's world position (plus an offset) and rotation
//   GizmoDrawer    an editor aid that outlines a box collider; draws nothing in a running game
//   Debug          a silent logging facade: every operation returns at once
//   QuibixHaptic   short and long haptic taps through the Android bridge
//   Base64Url      unpadded URL-safe Base64 (RFC 4648, section 5)
// Depends on: platform (core, crypto, math, android bridge), foundation/android.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/scene_object.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"

// Keeps its scene object across scene loads, from just before its first frame.
class DontUnload : public platform::Component {
public:
    void OnFirstFrame() override;
};

// Follows `target` (or the object named `targetName` when no target is set). Runs after every
// per-frame hook so it sees the target's final pose of the frame. The local scale is never touched.
class CopyTransform : public platform::Component {
public:
    platform::Ref<platform::SceneObject> target;
    std::string targetName;
    platform::Vector3 offset{0, 0, 0};  // world space
    bool copyRotation = true;
    bool copyPosition = true;
    platform::SceneObject* xForm = nullptr;  // own object, cached at creation

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnLateFrame() override;

private:
    void FindTarget();
};

// Editor aid: in a scene editor it draws a solid box at the object's box collider in kColor.
// The engine has no editor, so a running game draws nothing.
class GizmoDrawer : public platform::Component {
public:
    static constexpr platform::Color kColor{0.5f, 0.0f, 0.25f, 0.5f};
};

// The framework's logging facade. It does nothing: no output and no assertion checks.
// Diagnostics that matter go to platform::Log.
class Debug {
public:
    template <typename M> static void Log(const M&) {}
    template <typename M> static void Log(const M&, const platform::SceneObject*) {}
    template <typename... A> static void LogFormat(const std::string&, const A&...) {}
    template <typename M> static void LogWarning(const M&) {}
    template <typename M> static void LogWarning(const M&, const platform::SceneObject*) {}
    template <typename... A> static void LogWarningFormat(const std::string&, const A&...) {}
    template <typename M> static void LogError(const M&) {}
    template <typename M> static void LogError(const M&, const platform::SceneObject*) {}
    template <typename... A> static void LogErrorFormat(const std::string&, const A&...) {}
    template <typename E> static void LogException(const E&) {}
    static void Assert(bool) {}
    template <typename M> static void Assert(bool, const M&) {}
    template <typename M> static void Assert(bool, const M&, const platform::SceneObject*) {}
    template <typename... A> static void AssertFormat(bool, const std::string&, const A&...) {}
    static void DrawLine(const platform::Vector3&, const platform::Vector3&,
                         const platform::Color& = platform::Color::white(), float = 0, bool = true) {}
    static void DrawRay(const platform::Vector3&, const platform::Vector3&,
                        const platform::Color& = platform::Color::white(), float = 0, bool = true) {}
};

// Haptic taps on the focused view of the current activity. Without an activity or a focused view
// (the desktop has neither), nothing happens and nothing is reported.
class QuibixHaptic {
public:
    static constexpr int VIRTUAL_KEY = 1;  // Android's HapticFeedbackConstants
    static constexpr int LONG_PRESS = 0;

    static void Short();
    static void Long();

private:
    static void Perform(int feedback);
};

class Base64Url {
public:
    // Standard Base64, then "+" -> "-", "/" -> "_", without the trailing "=".
    static std::string Encode(std::span<const std::uint8_t> data);
    static std::string Encode(const std::vector<std::uint8_t>& data) {
        return Encode(std::span<const std::uint8_t>(data.data(), data.size()));
    }
};

// Registers the template names of the foundation's small components ("DontUnload",
// "CopyTransform", "GizmoDrawer", "TriggerZone", "LoadingDebugger", "DebugGraph",
// "DebuggerScreen", "QualityDebugger"). Calling it again is harmless.
void RegisterSmallFrameworkComponents();
