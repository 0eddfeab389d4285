// Registers the navigation, touch and scroll-view component types with the template registry:
// "QuibixStandaloneInputModule", "QuibixTouchInputModule", "QuibixScrollRect" (with every field
// of "ScrollRect") and "ScrollToSelected". Calling it again is harmless.
#pragma once

void RegisterNavigationComponents();
