/*
 * Turns the frame's touches into pointer press, release, move and drag events. Process takes each
 * touch's pointer record, lets ProcessTouchPress deliver the press or release, then either drops
 * the record or moves and drags it, and clears the selection before the next touch.
 */
#include "ui_toolkit/quibix_touch_input_module.h"

#include <sstream>
#include <vector>

#include "ui_toolkit/quibix_standalone_input_module.h"

using platform::Touch;
using platform::TouchPhase;

bool QuibixTouchInputModule::IsModuleSupported() const { return m_ForceModuleActive || input().touchSupported(); }

bool QuibixTouchInputModule::ShouldActivateModule() const {
    if (!isActiveAndEnabled()) return false;
    if (m_ForceModuleActive) return true;
    for (const Touch& t : input().touches()) {
        // A frame that holds only ended or cancelled touches does not activate the module.
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary) return true;
    }
    return false;
}

void QuibixTouchInputModule::Process() {
    const std::vector<Touch> touches = input().touches();
    for (const Touch& touch : touches) {
        bool pressed = false, released = false;
        platform::ui::PointerEventData& data = GetTouchPointerEventData(touch, pressed, released);
        ProcessTouchPress(*this, data, pressed, released);
        // Handlers run during the press may remove this record, so the reference is used again
        // only if the lookup still yields the same one.
        if (FindPointerData(touch.fingerId) == &data) {
            if (released) {
                RemovePointerData(touch.fingerId);
            } else {
                ProcessMove(data);
                ProcessDrag(data);
            }
        }
        ClearSelection();
    }
}

std::string QuibixTouchInputModule::ToString() const {
    std::ostringstream out;
    for (const auto& [id, data] : pointerData()) out << "<B>Pointer:</b> " << id << "\n" << data.ToString() << "\n";
    return out.str();
}
