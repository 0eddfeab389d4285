// QuibixTouchInputModule: a touch-only input module (no navigation, keys or mouse). After every
// touch it clears its pointer records and the UI selection, so each frame of a held touch counts
// as a new press.
// Depends on: platform (ui input modules, input), ui_toolkit (touch press handling).
#pragma once

#include <string>

#include "platform/ui/input_module.h"

class QuibixTouchInputModule : public platform::ui::PointerInputModule {
public:
    bool m_ForceModuleActive = false;

    bool allowActivationOnStandalone() const { return m_ForceModuleActive; }
    void SetAllowActivationOnStandalone(bool v) { m_ForceModuleActive = v; }
    bool forceModuleActive() const { return m_ForceModuleActive; }
    void SetForceModuleActive(bool v) { m_ForceModuleActive = v; }

    void UpdateModule() override {}
    bool IsModuleSupported() const override;
    bool ShouldActivateModule() const override;
    void Process() override;
    void DeactivateModule() override { ClearSelection(); }
    // One line per pointer record: its key and the record's text.
    std::string ToString() const;
};
