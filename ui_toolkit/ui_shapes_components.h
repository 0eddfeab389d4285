// Registers the template component types of the drawn UI shapes, palettes, margins, layouts,
// SDF image, bling renderer and splines under their class names ("UICircle", "UIRoundedRect",
// "UICappedBar", "ImageColourCycle", "UIColorGroup", "UIColorGroupSet", "UIPaletteGraphic",
// "DeviceMargin", "DeviceMarginElement", "DeviceOrientation", "QuibixCanvasScaler",
// "DeviceMarginSimulator", "DynamicGridLayoutGroup", "DynamicGridLayoutGroupLegacy",
// "RadialLayoutGroup", "IgnoreLayout", "AspectRatioScaler", "AspectRatioFitterScaler",
// "SdfImage", "QuibixBezierSpline", "QuibixBezierSplineHandle", "QuibixSplineFollower"), plus
// the engine effects "Shadow", "Outline" and "AspectRatioFitter". Colours are [r, g, b(, a)], 2D vectors
// [x, y], enums their member names, references paths below the template root. Safe to call
// more than once.
#pragma once

void RegisterUIShapesComponents();
