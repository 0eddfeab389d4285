// Registers the ObjectCopier copiers of the UI shape types (called with their template loaders).
#pragma once

void RegisterUIShapesCopiers();
