#pragma once
// Turns SDL's events into the input facade's: keys by their position on the keyboard (W, Space,
// LeftShift, Alpha1, F ...), mouse buttons, motion and wheel into the pointer, fingers into touches
// (ids from 0, the lowest free one, positions in pixels with the origin at the bottom left). Mouse
// events that SDL makes up from touches are dropped: the touches themselves already count. Losing the
// focus lets go of everything held.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace qn {

class SdlInput {
 public:
    // `width` x `height`: the window in pixels of the screen the game sees.
    void handle(const SDL_Event& e, int window_w, int window_h, int width, int height);
    void release_all();

 private:
    int finger_slot(int64_t touch, int64_t finger, bool claim);

    struct Finger {
        int64_t touch, finger;
        int id;
    };
    std::vector<Finger> fingers_;
};

}  // namespace qn
