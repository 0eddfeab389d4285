// Window: the game in an SDL2 window with an OpenGL 3.3 core context. After the engine's draw
// stage it draws the cameras' world (WorldRenderer, also the engine's off-screen renderer while
// the window lives), then the UI (UIRenderer); PumpEvents feeds SDL's events to the engine's input
// before the next frame (InputMapping) and keeps the screen size, orientation and safe area to
// the window's drawable size; the engine's audio plays through an AudioDevice. Present shows
// the frame. A Window must not outlive its engine.
// Depends on: core (engine), app (screen), input, frontend.
#pragma once

#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/frontend/audio_device.h"
#include "platform/frontend/input_mapping.h"
#include "platform/frontend/ui_renderer.h"
#include "platform/frontend/world_renderer.h"

struct SDL_Window;

namespace platform::frontend {

struct WindowOptions {
    int width = 540;
    int height = 960;
    bool resizable = true;
    bool hidden = false;  // for screenshots
    bool audio = true;
    std::string title = "Tumbo Rocket";
};

class Window {
public:
    Window(Engine& engine, WindowOptions options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False when no window or context could be had; error() says why.
    bool ok() const { return renderer_ != nullptr && renderer_->ok(); }
    const std::string& error() const { return error_; }
    // Feeds the pending events to the engine's input; false once the window was closed.
    bool PumpEvents();
    void Present();
    int width() const { return width_; }
    int height() const { return height_; }
    const AudioDevice* audio() const { return audio_.get(); }
    const UIRenderer* renderer() const { return renderer_.get(); }
    const WorldRenderer* world() const { return world_.get(); }
    // The last drawn frame (before Present), as a PNG file; false when it could not be written.
    bool SaveScreenshot(const std::string& path) const;
    std::shared_ptr<Texture2D> Screenshot() const;

private:
    void SyncScreen();

    Engine& engine_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<UIRenderer> renderer_;
    std::unique_ptr<WorldRenderer> world_;
    std::unique_ptr<AudioDevice> audio_;
    InputMapping mapping_;
    Engine::HookId drawHook_ = 0;
    int width_ = 0, height_ = 0;
    std::string error_;
};

}  // namespace platform::frontend
