#pragma once
// Typing into the UI's input fields: a press on a field starts an edit (SDL's text input on), typed
// characters and Backspace change its text as the field validates it, Return (or a press elsewhere)
// ends the edit as submitted text, Escape puts the old text back.
#include "platform/engine/Object.hpp"
#include "platform/math/Types.hpp"

#include <SDL.h>

#include <string>

namespace qn {

class InputField;

class TextEntry {
 public:
    // `width` x `height`: the screen the game sees, for the pixels of a press.
    void handle(const SDL_Event& e, int window_w, int window_h, int width, int height);
    InputField* editing() const;

 private:
    void press(Vec2 screen);
    void finish(bool submit);
    void show();

    Ref<InputField> field_;
    std::string typed_;
    std::string before_;
};

}  // namespace qn
