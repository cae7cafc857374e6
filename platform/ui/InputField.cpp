/*
 * Holds the text of an editable field, filters what goes into it and mirrors it to an optional
 * Text. The setters and submit_text all go through set, which validates, stores, shows and only
 * then raises the change event. Scene data bypasses set, so its text is not filtered either.
 */
#include "platform/ui/InputField.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Text.hpp"

#include <cctype>

namespace qn {

void InputField::bind(Binder<InputField>& b) {
    b.inherit<Selectable>();
    // Scene data sets the text as it is, telling no one.
    b.property<std::string>("text", [](const InputField& f) { return f.text(); },
                            [](InputField& f, std::string t) {
                                f.text_ = std::move(t);
                                if (Text* shown = f.text_component.get()) shown->text = f.text_;
                            });
    b.field("onValueChanged", &InputField::on_value_changed);
    b.field("onEndEdit", &InputField::on_end_edit);
    b.field("characterLimit", &InputField::character_limit);
    b.field("contentType", &InputField::content_type);
    b.field("textComponent", &InputField::text_component);
    b.property("isFocused", &InputField::is_focused);
}

std::string InputField::validated(std::string t) const {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::string out;
    switch (content_type) {
        case ContentType::IntegerNumber:
            // The minus counts as leading while nothing has been kept yet, so "a-1-2" becomes
            // "-12".
            for (char c : t)
                if (digit(c) || (c == '-' && out.empty())) out += c;
            break;
        case ContentType::DecimalNumber: {
            bool point = false;
            // Later points are dropped but the digits after them stay: "1.2.3" becomes "1.23".
            for (char c : t) {
                if (digit(c) || (c == '-' && out.empty())) {
                    out += c;
                } else if (c == '.' && !point) {
                    point = true;
                    out += c;
                }
            }
            break;
        }
        case ContentType::Pin:
            for (char c : t)
                if (digit(c)) out += c;
            break;
        case ContentType::Alphanumeric:
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char may hold.
            for (char c : t)
                if (std::isalnum(static_cast<unsigned char>(c))) out += c;
            break;
        default:
            out = std::move(t);
            break;
    }
    if (character_limit > 0) {
        // Count characters, not bytes: cut before the first byte of character number `limit`.
        int chars = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            // UTF-8 continuation bytes (10xxxxxx) do not start a character. With limit 2, a
            // two-byte letter followed by "ab" is cut before the "b", leaving 3 bytes.
            if ((static_cast<unsigned char>(out[i]) & 0xC0) == 0x80) continue;
            if (chars++ == character_limit) {
                out.resize(i);
                break;
            }
        }
    }
    return out;
}

void InputField::set(std::string t, bool notify) {
    t = validated(std::move(t));
    // Compared after validation: adding a letter to "12" in an integer field gives "12" again and
    // raises nothing.
    const bool changed = t != text_;
    text_ = std::move(t);
    if (Text* shown = text_component.get()) shown->text = text_;
    // Raised last, so a listener finds both the field and the shown text up to date.
    if (changed && notify) raise(on_value_changed, text_);
}

void InputField::set_text(std::string t) { set(std::move(t), true); }
void InputField::set_text_without_notify(std::string t) { set(std::move(t), false); }

bool InputField::submit_text(std::string t) {
    if (!responds()) {
        log_warning("Input field '{}' does not take input now; \"{}\" not typed", object_name(), t);
        return false;
    }
    // A change listener may destroy this field, so `self` is tested before any member is touched
    // again. The end of the edit is raised even when the text did not change.
    Ref<InputField> self(this);
    set(std::move(t), true);
    if (self) raise(on_end_edit, text_);
    return true;
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    // Catches up a text that was set before text_component was.
    if (Text* shown = text_component.get()) shown->text = text_;
}

}  // namespace qn
