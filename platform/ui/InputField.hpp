#pragma once
// An editable text. Headless, typing is submit_text(text): it sets the text, as typed text would be
// (character limit, content type), and ends the edit, raising `on_end_edit` with the text. Changing the
// text from code raises `on_value_changed` when it changed; values from scene data raise nothing.
#include "platform/engine/SceneEvent.hpp"
#include "platform/ui/Selectable.hpp"

#include <string>

namespace qn {

class Text;

// Integer keeps digits and a leading minus; decimal also one point; pin only digits. The other kinds
// take any text.
enum class ContentType {
    Standard = 0, Autocorrected = 1, IntegerNumber = 2, DecimalNumber = 3, Alphanumeric = 4,
    Name = 5, EmailAddress = 6, Password = 7, Pin = 8, Custom = 9
};

class InputField : public Selectable {
 public:
    static void bind(Binder<InputField>& b);

    const std::string& text() const { return text_; }
    void set_text(std::string t);
    void set_text_without_notify(std::string t);

    SceneEvent on_value_changed;
    SceneEvent on_end_edit;
    // Characters (not bytes) kept at most; 0 for no limit.
    int character_limit = 0;
    ContentType content_type = ContentType::Standard;
    Ref<Text> text_component;  // shows the text

    // Types `t` and ends the edit. Nothing happens (false) while the field does not respond.
    bool submit_text(std::string t);

    // While the player types into it (the window's text entry says so); its text shows a caret.
    bool is_focused() const { return focused_; }
    void set_focused(bool on) { focused_ = on; }

    // `t` as this field would take it.
    std::string validated(std::string t) const;

    void OnEnable() override;

 private:
    void set(std::string t, bool notify);
    std::string text_;
    bool focused_ = false;
};

}  // namespace qn
