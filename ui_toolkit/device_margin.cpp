/*
 * Control here runs from events to offsets. ApplyMargins runs on the first frame and again on a
 * refresh, banner or orientation event; it builds one margin array, which UpdateRect reshapes for
 * the anchors of each listener before Listener::Set writes the offsets. DeviceOrientation reaches
 * DeviceMargin only through a static event, so neither holds a reference to the other.
 * QuibixCanvasScaler works apart from both and compares the screen size on each frame.
 */
#include "ui_toolkit/device_margin.h"

#include <cmath>

#include "foundation/global.h"
#include "platform/app/application.h"
#include "platform/core/scene_object.h"
#include "services/banner_ad.h"

using platform::Vector2;

platform::Event<> DeviceMargin::onRefresh;
platform::Event<int> DeviceOrientation::onOrientationChanged;
// Zero equals neither kPortrait nor kLandscape, so the first report that gets as far as the
// comparison raises the event whatever the shape.
int DeviceOrientation::lastOrientation = 0;

// ================================================================================ Listener

Vector2 DeviceMargin::Listener::anchorMin() const { return rect ? rect->anchorMin() : Vector2(); }
Vector2 DeviceMargin::Listener::anchorMax() const { return rect ? rect->anchorMax() : Vector2(); }

void DeviceMargin::Listener::Setup() {
    if (!rect) return;
    startMin = rect->offsetMin();
    startMax = rect->offsetMax();
    setup = true;
}

void DeviceMargin::Listener::Set(std::array<float, 4> offsets) {
    if (!rect) return;
    // The start offsets are captured once. Calling Setup again after margins were applied would
    // take the shifted offsets as the start and add the margins twice.
    if (!setup) Setup();
    for (int i = 0; i < 4; ++i) {
        // An edge without its flag stays at its start offset: constraints 5 keeps offsets 0 and 2
        // (left, right) and zeroes 1 and 3.
        if ((constraints & (1 << i)) == 0) offsets[static_cast<std::size_t>(i)] = 0;
    }
    rect->SetOffsetMin(startMin + Vector2(offsets[0], offsets[1]));
    rect->SetOffsetMax(startMax - Vector2(offsets[2], offsets[3]));
}

// ============================================================================== DeviceMargin

void DeviceMargin::OnCreate() {
    targetCanvas = sceneObject().GetComponent<platform::ui::Canvas>();
    for (auto* element : sceneObject().GetComponentsInChildren<DeviceMarginElement>(true)) {
        element->Init();
        childListeners.push_back(element->listener);
    }
}

void DeviceMargin::OnEnabled() {
    // The static events outlive this component and the handlers capture `this`, so OnDisabled has
    // to remove each of the four tokens.
    refreshToken_ = onRefresh.Add([this] { ApplyMargins(); });
    showToken_ = BannerAd::onShow.Add([this] { ApplyMargins(); });
    hideToken_ = BannerAd::onHide.Add([this] { ApplyMargins(); });
    orientationToken_ = DeviceOrientation::onOrientationChanged.Add([this](int o) { UpdateSafeArea(o); });
}

void DeviceMargin::OnDisabled() {
    onRefresh.Remove(refreshToken_);
    BannerAd::onShow.Remove(showToken_);
    BannerAd::onHide.Remove(hideToken_);
    DeviceOrientation::onOrientationChanged.Remove(orientationToken_);
}

void DeviceMargin::ApplyMargins() {
    std::array<float, 4> margins = Global::GetSafeMargins();
    platform::ui::Canvas* canvas = targetCanvas.get();
    float k = canvas ? 1.0f / canvas->scaleFactor() : 0.5f;
    // Scaling comes before the banner is added, so the 100 is in canvas units: a bottom inset of
    // 60 at scale factor 1.5 becomes 40, then 140 with a bottom banner.
    for (float& m : margins) m *= k;

    bool covered = false;
    if (BannerAd::showing && !ignoreBannerAdMargins) {
        int p = BannerAd::GetPosition();
        if (p == BannerAd::POSITION_TOP) {
            margins[3] += 100;
        } else {
            margins[2] += 100;
        }
        if (auto* s = shroud()) {
            auto* own = sceneObject().GetComponent<platform::ui::RectTransform>();
            float h = own ? own->rect().height : 0;
            if (p == BannerAd::POSITION_TOP) {
                s->SetOffsetMin({0, h - margins[3]});
                s->SetOffsetMax({0, 0});
            } else {
                s->SetOffsetMin({0, 0});
                s->SetOffsetMax({0, -(h - margins[2])});
            }
            covered = true;
        }
    }
    if (auto* s = shroud()) s->sceneObject().SetActive(covered);
    Set(margins);
}

void DeviceMargin::Set(const std::array<float, 4>& margins) {
    for (auto& l : listeners) {
        if (l) UpdateRect(margins, *l);
    }
    for (auto& l : childListeners) {
        if (l) UpdateRect(margins, *l);
    }
}

void DeviceMargin::UpdateRect(const std::array<float, 4>& margins, Listener& listener) {
    if (!listener.rect) return;
    float l = margins[0], r = margins[1], b = margins[2], t = margins[3];
    Vector2 aMin = listener.anchorMin(), aMax = listener.anchorMax();
    // One minus the anchor span: 0 for a fully stretched rectangle, 1 for a point anchor.
    // Stretched over 0 to 1, the left and right offsets are simply l and r, so the rectangle
    // shrinks. Anchored at x = 0 they are l and -l, so it moves by l and keeps its width; at x =
    // 0.5 it moves by (l - r) / 2. The vertical axis works alike.
    float fx = aMin.x - aMax.x + 1;
    float fy = aMin.y - aMax.y + 1;
    float L = l * (1 - aMin.x);
    float B = b * (1 - aMin.y);
    listener.Set({L - r * aMax.x * fx, B - t * aMax.y * fy, r * aMax.x - L * fx, t * aMax.y - B * fy});
}

void DeviceMarginElement::Init() { listener->rect = sceneObject().GetComponent<platform::ui::RectTransform>(); }

// ========================================================================= DeviceOrientation

void DeviceOrientation::Report() {
    // Without subscribers lastOrientation is left alone, so a turn made meanwhile is still
    // announced by the first report after someone subscribes.
    if (onOrientationChanged.empty()) return;
    if (!rectTransform) rectTransform = sceneObject().GetComponent<platform::ui::RectTransform>();
    if (!rectTransform) return;
    Vector2 size = rectTransform->rect().size();
    int o = size.x > size.y ? kLandscape : kPortrait;
    // Handlers run before the update, so GetCurrentOrientation still gives them the previous
    // value; the new one is the argument.
    if (o != lastOrientation) onOrientationChanged.Invoke(o);
    lastOrientation = o;
}

// ======================================================================== QuibixCanvasScaler

void QuibixCanvasScaler::OnEnabled() {
    m_Canvas = sceneObject().GetComponent<platform::ui::Canvas>();
    Handle();
}

float QuibixCanvasScaler::ScaleFor(float screenWidth, float screenHeight, const Vector2& reference) {
    float screenArea = screenWidth * screenHeight;
    float referenceArea = reference.x * reference.y;
    // Comparing areas makes the factor the same in portrait and landscape. Against 1280x720, a
    // 1920x1080 screen gives 1.5, and 800x480 gives about 0.645, which rounds to 5/8 = 0.625.
    float s = std::sqrt(screenArea / referenceArea);
    if (referenceArea > screenArea) return std::nearbyint(8 * s) / 8;
    return std::nearbyint(4 * s) / 4;
}

void QuibixCanvasScaler::Handle() {
    platform::ui::Canvas* canvas = m_Canvas.get();
    if (!canvas || !canvas->isRootCanvas() || canvas->renderMode == platform::ui::RenderMode::WorldSpace) return;
    Vector2 current(static_cast<float>(platform::Screen::width()), static_cast<float>(platform::Screen::height()));
    if (screenSize.x == current.x && screenSize.y == current.y) return;
    float factor = ScaleFor(current.x, current.y, referenceResolution);
    // The canvas refuses a factor that is not positive (a screen too small for an eighth).
    if (factor > 0) canvas->SetScaleFactor(factor);
    // Stored even when the factor was refused, so the same size is not tried again each frame. The
    // early return for an unsuitable canvas stores nothing, so the scale is still set once the
    // canvas qualifies.
    screenSize = current;
}
