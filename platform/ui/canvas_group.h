// CanvasGroup: alpha, interactability and raycast blocking for a UI subtree.
#pragma once

#include "platform/core/component.h"

namespace platform::ui {

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

}  // namespace platform::ui
