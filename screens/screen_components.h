// Registers the screens' component types (the switcher, the screens, the overlay, the fader, the
// in-run marker, the tab bar and the widgets) with the template registry.
#pragma once

void RegisterScreenComponents();
