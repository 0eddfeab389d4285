// Registers the UI component types with the template registry under their own names
// ("RectTransform", "Canvas", "CanvasScaler", "CanvasGroup", "Image", "RawImage", "Text",
// "Button", "Toggle", "ToggleGroup", "Slider", "ScrollRect", "Mask", "RectMask2D",
// "LayoutElement", "HorizontalLayoutGroup", "VerticalLayoutGroup", "GridLayoutGroup",
// "ContentSizeFitter", "EventSystem"). Vectors are JSON arrays, colours [r, g, b] or
// [r, g, b, a], enums their member names; an Image's type is "imageType" (the entry's "type" names
// the component). Safe to call more than once.
#pragma once

namespace platform::ui {

void RegisterUIComponents();

}  // namespace platform::ui
