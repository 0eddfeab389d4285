/*
 * Gathers the bodies of several small scene components and helpers, and registers the framework's
 * components by name with the code that fills their fields from templates. CopyTransform carries
 * state between frames: it finds its target at the first frame, copies from it in each late frame
 * and searches again when it is lost. The haptic and Base64 helpers stand apart from the scene and
 * keep nothing between calls.
 */
#include "foundation/small_components.h"

#include "foundation/android/context.h"
#include "foundation/debug_overlay.h"
#include "foundation/quality_manager.h"
#include "foundation/translation_text.h"
#include "foundation/trigger_zone.h"
#include "platform/core/engine.h"
#include "platform/crypto/crypto.h"
#include "platform/resources/component_registry.h"

using platform::SceneObject;

// ---- DontUnload

void DontUnload::OnFirstFrame() { engine().KeepAcrossLoads(&sceneObject()); }

// ---- CopyTransform

void CopyTransform::OnCreate() { xForm = &sceneObject(); }

void CopyTransform::FindTarget() {
    // With no name to search for, a target linked directly by the template is left as it is.
    if (targetName.empty()) return;
    target = engine().FindObject(targetName);
}

void CopyTransform::OnFirstFrame() {
    if (!target) FindTarget();
}

void CopyTransform::OnLateFrame() {
    SceneObject* followed = target.get();
    // An object already marked for destruction counts as lost, so its last transform is not
    // copied. Without a targetName the search finds nothing and copying stops until a target is
    // assigned.
    if (!followed || followed->isBeingDestroyed()) {
        // Lost or never found: look again; copying resumes on the next frame.
        target.reset();
        FindTarget();
        return;
    }
    if (!xForm) xForm = &sceneObject();
    // The offset is added as it stands and does not turn with the followed object.
    if (copyPosition) xForm->SetPosition(followed->position() + offset);
    if (copyRotation) xForm->SetRotation(followed->rotation());
}

// ---- QuibixHaptic

void QuibixHaptic::Short() { Perform(VIRTUAL_KEY); }
void QuibixHaptic::Long() { Perform(LONG_PRESS); }

void QuibixHaptic::Perform(int feedback) {
    // A tap is a nicety: a device without an activity, a focused view or the Java methods
    // (the desktop) simply gets none.
    try {
        android::app::Activity& activity = android::app::Activity::current();
        if (activity.jo.isNull()) return;
        android::JavaObject view = activity.jo.Call<android::JavaObject>("getCurrentFocus");
        // Android answers null when no view has focus.
        if (view.isNull()) return;
        view.Call("performHapticFeedback", feedback);
    } catch (const android::JavaException&) {
    }
}

// ---- Base64Url

std::string Base64Url::Encode(std::span<const std::uint8_t> data) {
    // Standard Base64 first, then the URL-safe alphabet with the padding removed: the single byte
    // 0xFF becomes "/w==" and then "_w". A decoder can work the padding out from the length.
    std::string text = platform::crypto::Base64Encode(data);
    for (char& c : text) {
        if (c == '+') c = '-';
        else if (c == '/') c = '_';
    }
    while (!text.empty() && text.back() == '=') text.pop_back();
    return text;
}

// ---- Registration

void RegisterSmallFrameworkComponents() {
    using platform::ComponentRegistry;
    using platform::TemplateContext;
    RegisterTranslationComponents();
    ComponentRegistry::Register<DontUnload>("DontUnload");
    ComponentRegistry::Register<GizmoDrawer>("GizmoDrawer");
    // The quoted names are the keys read from the template and are independent of the C++ members,
    // so renaming a member must leave its string alone. The target is an object link and therefore
    // goes through ReadObject.
    ComponentRegistry::Register<CopyTransform>("CopyTransform", [](CopyTransform& c, TemplateContext& f) {
        f.ReadObject("target", c.target);
        f.Read("targetName", c.targetName);
        f.Read("offset", c.offset);
        f.Read("copyRotation", c.copyRotation);
        f.Read("copyPosition", c.copyPosition);
    });
    ComponentRegistry::Register<TriggerZone>("TriggerZone", [](TriggerZone& z, TemplateContext& f) {
        f.Read("detectionLayer", z.detectionLayer);
        f.Read("detectOnlyOnce", z.detectOnlyOnce);
        f.Read("delay", z.delay);
        f.Read("onEnterMessages", z.onEnterMessages);
        f.Read("onExitMessages", z.onExitMessages);
        f.Read("onOccupiedMessages", z.onOccupiedMessages);
        f.Read("onVacantMessages", z.onVacantMessages);
    });
    // Components registered without a reader take no fields from the template here.
    ComponentRegistry::Register<DebuggerScreen>("DebuggerScreen");
    ComponentRegistry::Register<LoadingDebugger>("LoadingDebugger");
    ComponentRegistry::Register<DebugGraph>("DebugGraph", [](DebugGraph& g, TemplateContext& f) {
        f.Read("shadowOffset", g.shadowOffset);
        f.Read("SHADE_SCALE", g.SHADE_SCALE);
    });
    ComponentRegistry::Register<QualityDebugger>("QualityDebugger");
}
