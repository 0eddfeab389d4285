// InputMapping: SDL events as the engine's input. The left mouse button and fingers become
// direct touches (the mouse is finger 0, fingers 1 and up in the order they land), the mouse buttons
// also the keys Mouse0-2, keys their key codes (Escape is the back key). Window pixels have
// their origin at the top left, the engine's screen at the bottom left.
// Depends on: input.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/input/input.h"

namespace platform::frontend {

class InputMapping {
public:
    // The engine events for one SDL event on a screen of `width` x `height` pixels, and
    // `scaleX`/`scaleY` drawable pixels per window coordinate.
    std::vector<InputEvent> Map(const SDL_Event& event, int width, int height, float scaleX = 1, float scaleY = 1);
    static KeyCode Key(SDL_Keycode key);

private:
    int FingerId(SDL_FingerID finger, bool landing);

    std::map<SDL_FingerID, int> fingers_;
    bool mouseHeld_ = false;
};

}  // namespace platform::frontend
