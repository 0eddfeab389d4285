/*
 * Ties component type names to loaders that fill a component's fields from a template. The copiers
 * are registered first, then the two input modules, then the scroll types, where the scroll view's
 * loader builds on the one registered for ScrollRect.
 */
#include "ui_toolkit/navigation_components.h"

#include "platform/resources/component_registry.h"
#include "platform/ui/ui_components.h"
#include "ui_toolkit/quibix_scroll_rect.h"
#include "ui_toolkit/quibix_standalone_input_module.h"
#include "ui_toolkit/quibix_touch_input_module.h"
#include "ui_toolkit/navigation_copiers.h"

using platform::ComponentRegistry;
using platform::TemplateContext;

void RegisterNavigationComponents() {
    RegisterNavigationCopiers();
    ComponentRegistry::Register<QuibixStandaloneInputModule>(
        "QuibixStandaloneInputModule", [](QuibixStandaloneInputModule& m, TemplateContext& f) {
            f.Read("horizontalAxis", m.m_HorizontalAxis);
            f.Read("verticalAxis", m.m_VerticalAxis);
            f.Read("horizontalAxis2", m.m_HorizontalAxis2);
            f.Read("verticalAxis2", m.m_VerticalAxis2);
            f.Read("verticalAxisInvert", m.verticalAxisInvert);
            f.Read("verticalAxis2Invert", m.verticalAxis2Invert);
            f.Read("submitButton", m.m_SubmitButton);
            f.Read("cancelButton", m.m_CancelButton);
            // Read through an int because the field is an enum. The field is written only when
            // Read reports success, so otherwise it keeps its value.
            int key = static_cast<int>(m.m_SubmitButton_KC);
            if (f.Read("submitButtonKC", key)) m.m_SubmitButton_KC = static_cast<platform::KeyCode>(key);
            f.Read("inputActionsPerSecond", m.m_InputActionsPerSecond);
            f.Read("repeatDelay", m.m_RepeatDelay);
            f.Read("forceModuleActive", m.m_ForceModuleActive);
            f.Read("dragThresholdScaleDpi", m.dragThresholdScaleDpi);
        });
    ComponentRegistry::Register<QuibixTouchInputModule>(
        "QuibixTouchInputModule",
        [](QuibixTouchInputModule& m, TemplateContext& f) { f.Read("forceModuleActive", m.m_ForceModuleActive); });
    // The built-in UI types are registered only if ScrollRect is not known yet, so its loader can
    // be found below and an earlier registration is not repeated.
    if (!ComponentRegistry::Contains("ScrollRect")) platform::ui::RegisterUIComponents();
    ComponentRegistry::Register<QuibixScrollRect>("QuibixScrollRect", [](QuibixScrollRect& s, TemplateContext& f) {
        // The base loader is looked up at each load, not at registration; if there is none, the
        // fields keep their defaults.
        if (const auto* base = ComponentRegistry::FindLoader("ScrollRect"); base && *base) (*base)(s, f);
    });
    ComponentRegistry::Register<ScrollToSelected>(
        "ScrollToSelected", [](ScrollToSelected& s, TemplateContext& f) { f.Read("scrollSpeed", s.scrollSpeed); });
}
