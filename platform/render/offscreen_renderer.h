// OffscreenRenderer: draws one camera into its target texture on request and answers the
// pixels. The window's front end provides it as an engine service; headless runs have none, so
// callers find it with Engine::FindService and get null without a front end.
// Depends on: core (engine service), render (camera, texture).
#pragma once

#include <memory>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"

namespace platform {

class OffscreenRenderer : public EngineService {
public:
    // Renders `camera` (enabled or not) once into a target of its `targetTexture`'s size and
    // reads it back, alpha included, bottom row first. Null when the camera has no target or
    // no drawing is possible now.
    virtual std::shared_ptr<Texture2D> Render(Camera& camera) = 0;
};

}  // namespace platform
