// Registers the ObjectCopier copiers of the scroll views and the popup dialog (called with their
// template loaders).
#pragma once

void RegisterNavigationCopiers();
void RegisterPopupCopiers();
