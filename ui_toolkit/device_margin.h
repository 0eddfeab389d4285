// Safe-area margins and canvas scaling.
// DeviceMargin (on a canvas object) turns the safe-area insets into canvas units, adds a band of
// 100 units for a showing banner advert, optionally covers that band with its shroud and moves
// its listener rectangles by the margins, always from their offsets at the first application.
// DeviceOrientation raises a static event when its rectangle turns portrait/landscape.
// QuibixCanvasScaler sets a root screen-space canvas's scale factor from the screen's area
// against a reference resolution, in eighths on smaller screens and quarters on larger ones.
// Margins travel as {left, right, bottom, top}.
// Depends on: foundation (Global), services (BannerAd), platform ui (canvas, rect transform).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object_ref.h"
#include "platform/math/vector.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

class DeviceMargin : public platform::Component {
public:
    enum Edge : int { Left = 1, Bottom = 2, Right = 4, Top = 8, Horizontal = 5, Vertical = 10 };

    class Listener {
    public:
        platform::Ref<platform::ui::RectTransform> rect;
        int constraints = 0;  // Edge flags; bit i governs offset i (left, bottom, right, top)
        bool setup = false;
        platform::Vector2 startMin;
        platform::Vector2 startMax;

        // Offsets in the order left, bottom, right, top.
        void Set(std::array<float, 4> offsets);
        void Setup();
        platform::Vector2 anchorMin() const;
        platform::Vector2 anchorMax() const;
    };

    std::vector<std::shared_ptr<Listener>> listeners;
    std::vector<std::shared_ptr<Listener>> childListeners;
    platform::Ref<platform::ui::Canvas> targetCanvas;
    static platform::Event<> onRefresh;
    bool ignoreBannerAdMargins = false;
    platform::Ref<platform::ui::RectTransform> background;

    platform::ui::RectTransform* shroud() const { return background.get(); }

    static void Refresh() { onRefresh.Invoke(); }
    void ApplyMargins();
    void UpdateSafeArea(int orientation) { ApplyMargins(); }
    void Set(const std::array<float, 4>& margins);
    void UpdateRect(const std::array<float, 4>& margins, Listener& listener);

    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override { ApplyMargins(); }

private:
    platform::Event<>::Token refreshToken_ = 0, showToken_ = 0, hideToken_ = 0;
    platform::Event<int>::Token orientationToken_ = 0;
};

class DeviceMarginElement : public platform::Component {
public:
    std::shared_ptr<DeviceMargin::Listener> listener = std::make_shared<DeviceMargin::Listener>();
    void Init();
};

class DeviceOrientation : public platform::Component {
public:
    static constexpr int kPortrait = 1;
    static constexpr int kLandscape = 7;

    platform::Ref<platform::ui::RectTransform> rectTransform;
    static platform::Event<int> onOrientationChanged;
    static int lastOrientation;

    static int GetCurrentOrientation() { return lastOrientation; }
    void OnRectChanged() override { Report(); }
    void OnFirstFrame() override { Report(); }

private:
    void Report();
};

class QuibixCanvasScaler : public platform::Component {
public:
    platform::Vector2 referenceResolution{1280, 720};
    platform::Ref<platform::ui::Canvas> m_Canvas;
    platform::Vector2 screenSize;

    void Handle();
    // The factor for a screen of the given size.
    static float ScaleFor(float screenWidth, float screenHeight, const platform::Vector2& reference);
    void OnEnabled() override;
    void OnFrame() override { Handle(); }
};

class DeviceMarginSimulator : public platform::Component {};
