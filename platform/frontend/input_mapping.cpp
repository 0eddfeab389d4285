/*
 * Translates SDL events into engine input events, with positions measured upwards from the bottom
 * edge. One SDL event may yield none, one or several, in the order they should be handled. The
 * left mouse button doubles as touch 0, and real fingers get ids from 1. The held button and the
 * finger table persist between calls, so events must be passed in the order they arrived.
 */
#include "platform/frontend/input_mapping.h"

#include <algorithm>

namespace platform::frontend {

KeyCode InputMapping::Key(SDL_Keycode key) {
    // SDL numbers these keys by their ASCII codes, 97 for "a", and the cast relies on KeyCode
    // using the same values.
    if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9)) return static_cast<KeyCode>(key);
    switch (key) {
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_PAUSE: return KeyCode::Pause;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_COMMA: return KeyCode::Comma;
        case SDLK_MINUS: return KeyCode::Minus;
        case SDLK_PERIOD: return KeyCode::Period;
        case SDLK_SLASH: return KeyCode::Slash;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        // SDL's own arrow codes have a high bit set, so they cannot be cast as letters are and are
        // mapped one by one.
        case SDLK_UP: return static_cast<KeyCode>(273);
        case SDLK_DOWN: return static_cast<KeyCode>(274);
        case SDLK_RIGHT: return static_cast<KeyCode>(275);
        case SDLK_LEFT: return static_cast<KeyCode>(276);
        case SDLK_MENU: return static_cast<KeyCode>(319);
        default: return KeyCode::None;
    }
}

// Only a landing finger gets a new id. Motion or lifting of an unknown finger answers -1, which
// Map drops.
int InputMapping::FingerId(SDL_FingerID finger, bool landing) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    if (!landing) return -1;
    // Takes the lowest free id: with 1 and 3 in use, the next finger gets 2. Starting at 1 keeps
    // clear of the mouse's touch 0.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; })) ++id;
    fingers_[finger] = id;
    return id;
}

std::vector<InputEvent> InputMapping::Map(const SDL_Event& e, int width, int height, float scaleX, float scaleY) {
    std::vector<InputEvent> out;
    auto mouse = [&](int x, int y) {
        // SDL counts y down from the top. With height 1000 and scaleY 2, a mouse y of 100 becomes
        // 1000 - 200 = 800, so `height` must be in scaled units.
        return Vector2(static_cast<float>(x) * scaleX, static_cast<float>(height) - static_cast<float>(y) * scaleY);
    };
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped, so a held key gives one KeyDown until it is released.
            if (e.key.repeat) break;
            const KeyCode key = Key(e.key.keysym.sym);
            if (key == KeyCode::None) break;
            out.push_back(e.type == SDL_KEYDOWN ? InputEvent::KeyDown(key) : InputEvent::KeyUp(key));
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers come as finger events
            const Vector2 p = mouse(e.motion.x, e.motion.y);
            out.push_back(InputEvent::MouseMove(p));
            // Moving without the left button held is hovering and yields no touch event.
            if (mouseHeld_) out.push_back(InputEvent::TouchMoved(0, p));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                               : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            // Buttons other than left, right and middle produce nothing, not even a move.
            if (button < 0) break;
            const Vector2 p = mouse(e.button.x, e.button.y);
            // The position goes first, so the press or release is handled at the place where it
            // happened.
            out.push_back(InputEvent::MouseMove(p));
            out.push_back(down ? InputEvent::MouseDown(button) : InputEvent::MouseUp(button));
            // Touch 0 changes only when the held state does. A release with no recorded press
            // still gives MouseUp, but no TouchEnded.
            if (button == 0 && down != mouseHeld_) {
                // A direct touch, as a finger on the phone: the UI's touch path and the steering
                // both take it (they pass over indirect ones).
                mouseHeld_ = down;
                out.push_back(down ? InputEvent::TouchBegan(0, p) : InputEvent::TouchEnded(0));
            }
            break;
        }
        case SDL_MOUSEWHEEL:
            out.push_back(InputEvent::MouseScroll({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)}));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            // Finger positions are fractions of the window, so they take its size and not the
            // mouse scale: (0.25, 0.25) in 800 x 600 becomes (200, 450).
            const Vector2 p(e.tfinger.x * static_cast<float>(width), (1.0f - e.tfinger.y) * static_cast<float>(height));
            if (e.type == SDL_FINGERDOWN) out.push_back(InputEvent::TouchBegan(id, p));
            else if (e.type == SDL_FINGERMOTION) out.push_back(InputEvent::TouchMoved(id, p));
            else {
                out.push_back(InputEvent::TouchEnded(id));
                // Frees the id for the next landing finger; the event above already carries its
                // own number.
                fingers_.erase(e.tfinger.fingerId);
            }
            break;
        }
        default: break;
    }
    return out;
}

}  // namespace platform::frontend
