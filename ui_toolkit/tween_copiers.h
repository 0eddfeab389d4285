// Registers the ObjectCopier copiers of the tween types (called with their template loaders).
#pragma once

void RegisterTweenCopiers();
