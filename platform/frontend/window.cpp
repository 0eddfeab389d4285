/*
 * Opens an SDL window with an OpenGL context and ties it to the engine. The constructor builds
 * everything in order of dependence and stops at the first failure with a message in error_, which
 * leaves ok() false and makes the public methods do nothing. Drawing is driven by the engine
 * through a stage hook, while the caller pumps events before a frame and presents after it. The
 * destructor undoes the setup with the context going after everything that uses it.
 */
#include "platform/frontend/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <fstream>

#include "platform/app/application.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

namespace platform::frontend {

Window::Window(Engine& engine, WindowOptions options) : engine_(engine) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = std::string("no display: ") + SDL_GetError();
        return;
    }
    // The attributes apply to windows and contexts created later, so they must come before
    // SDL_CreateWindow. The stencil bits are what UI masks count their levels in.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) {
        error_ = std::string("cannot open a window: ") + SDL_GetError();
        return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error_ = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return;
    }
    // epoxy encodes the version as ten times the major plus the minor number, so 33 is 3.3.
    if (epoxy_gl_version() < 33) {
        error_ = "the OpenGL context is older than 3.3";
        return;
    }
    // A hidden window does not wait for the display's refresh.
    SDL_GL_SetSwapInterval(options.hidden ? 0 : 1);
    renderer_ = std::make_unique<UIRenderer>();
    if (!renderer_->ok()) {
        error_ = "the UI shaders could not be built";
        return;
    }
    SyncScreen();
    if (options.audio) {
        audio_ = std::make_unique<AudioDevice>(engine_);
        // Missing sound is only logged; it does not make the window fail.
        if (!audio_->ok()) Log("Window: playing without sound");
    }
    world_ = std::make_unique<WorldRenderer>();
    engine_.Service<WindowOffscreenRenderer>().renderer = world_.get();
    // The world is drawn first within the hook, so the UI must not clear the colour over it.
    renderer_->clearScreen = false;
    drawHook_ = engine_.AddStageHook(Stage::Draw, [this] {
        world_->Draw(engine_, width_, height_);
        renderer_->Draw(engine_, width_, height_);
    });
}

Window::~Window() {
    // The hook captures this, so it goes first. It is still 0 if the constructor stopped early.
    if (drawHook_) engine_.RemoveStageHook(drawHook_);
    audio_.reset();
    // The engine's pointer is cleared before the renderer it refers to is destroyed.
    if (world_) engine_.Service<WindowOffscreenRenderer>().renderer = nullptr;
    world_.reset();
    renderer_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    // SDL's video stays up to the end of the program: closing it unloads the GL driver, whose
    // own allocations the leak checker of sanitized builds would then report as lost.
}

void Window::SyncScreen() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // With no drawable area the last good size is kept.
    if (w <= 0 || h <= 0) return;
    width_ = w, height_ = h;
    auto& app = engine_.Service<AppInfo>();
    if (app.screenWidth() != w || app.screenHeight() != h) app.SetScreenSize(w, h);
    app.ClearSafeArea();
    // A square window counts as portrait.
    app.SetOrientation(h >= w ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft);
}

bool Window::PumpEvents() {
    if (!ok()) return false;
    bool open = true;
    SDL_Event event;
    auto& input = engine_.Service<InputService>();
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) open = false;
        if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                              event.window.event == SDL_WINDOWEVENT_RESIZED)) {
            // Runs before the event is mapped, so this and later events use the new size.
            SyncScreen();
        }
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        // On a high-density display a drawable 1080 wide in a window of 540 gives a factor of 2.
        const float sx = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1.0f;
        const float sy = wh > 0 ? static_cast<float>(height_) / static_cast<float>(wh) : 1.0f;
        for (auto& e : mapping_.Map(event, width_, height_, sx, sy)) input.Feed(std::move(e));
    }
    return open;
}

void Window::Present() {
    if (ok()) SDL_GL_SwapWindow(window_);
}

std::shared_ptr<Texture2D> Window::Screenshot() const {
    if (!ok()) return nullptr;
    // Reads the back buffer, whose contents are undefined after a swap, hence before Present.
    return renderer_->ReadPixels(width_, height_);
}

bool Window::SaveScreenshot(const std::string& path) const {
    auto image = Screenshot();
    if (!image) return false;
    const auto png = image->EncodeToPNG();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out) && !png.empty();
}

}  // namespace platform::frontend

// The system's D-Bus library, which SDL's start-up loads, keeps a buffer to the end of the
// program; the leak checker of sanitized builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
