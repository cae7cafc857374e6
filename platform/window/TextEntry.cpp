/*
 * Runs at most one text edit at a time, driven by SDL events. press() starts it and remembers the
 * field's text in before_, show() pushes typed_ through the field's validation after each change,
 * and finish() ends it. field_ being set is what marks an edit as running, and keys and text are
 * ignored without it.
 */
#include "platform/window/TextEntry.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/UiService.hpp"

namespace qn {

InputField* TextEntry::editing() const { return field_.get(); }

void TextEntry::press(Vec2 screen) {
    App* app = App::current_or_null();
    UiService* ui = app ? app->find_service<UiService>() : nullptr;
    Graphic* hit = ui ? ui->raycast(screen) : nullptr;
    InputField* field = hit ? hit->game_object()->get_component_in_parent<InputField>() : nullptr;
    // Pressing the field already being edited changes nothing, nor does a press on empty space
    // with no edit running.
    if (field == field_.get()) return;
    // The old edit is submitted before the new one overwrites typed_ and before_.
    if (field_) finish(true);
    if (!field || !field->is_active_and_enabled()) return;
    field_ = field;
    field->set_focused(true);
    typed_ = before_ = field->text();
    SDL_StartTextInput();
}

void TextEntry::show() {
    if (InputField* f = field_.get()) {
        // Keeps the validated text, so characters the field refuses do not linger in typed_ and
        // return with the next key.
        typed_ = f->validated(typed_);
        f->set_text(typed_);
    }
}

void TextEntry::finish(bool submit) {
    InputField* f = field_.get();
    // Cleared before the field is told, so code that runs on submission finds no edit in progress.
    field_ = nullptr;
    SDL_StopTextInput();
    if (!f) return;
    f->set_focused(false);
    if (submit) f->submit_text(typed_);
    else f->set_text_without_notify(before_);
}

void TextEntry::handle(const SDL_Event& e, int window_w, int window_h, int width, int height) {
    const float sx = window_w > 0 ? static_cast<float>(width) / static_cast<float>(window_w) : 1.0f;
    const float sy = window_h > 0 ? static_cast<float>(height) / static_cast<float>(window_h) : 1.0f;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                press({static_cast<float>(e.button.x) * sx, static_cast<float>(height) - static_cast<float>(e.button.y) * sy});
            break;
        case SDL_FINGERDOWN:
            press({e.tfinger.x * static_cast<float>(width), (1.0f - e.tfinger.y) * static_cast<float>(height)});
            break;
        case SDL_TEXTINPUT:
            if (!field_) break;
            // One event can carry several bytes or characters, all in UTF-8.
            typed_ += e.text.text;
            show();
            break;
        case SDL_KEYDOWN:
            if (!field_) break;
            if (e.key.keysym.sym == SDLK_BACKSPACE && !typed_.empty()) {
                // Back over one character, however many bytes it takes.
                size_t n = typed_.size() - 1;
                while (n > 0 && (static_cast<unsigned char>(typed_[n]) & 0xc0) == 0x80) --n;
                // For "aé" (3 bytes) n starts at 2, steps back over the continuation byte to 1,
                // and the erase leaves "a".
                typed_.erase(n);
                show();
            } else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
                finish(true);
            } else if (e.key.keysym.sym == SDLK_ESCAPE) {
                finish(false);
            }
            break;
        default: break;
    }
    // A field disabled or hidden during the edit submits what was typed so far; this is noticed at
    // the next event.
    if (field_ && !field_->is_active_and_enabled()) finish(true);
}

}  // namespace qn
