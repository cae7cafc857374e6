/*
 * Resolves the key's name to a code once at start, then polls that code on every update.
 */
#include "core/relays/Key_relay.hpp"

#include "platform/log/Log.hpp"

namespace qn {

void Key_relay::bind(Binder<Key_relay>& b) {
    b.field("key", &Key_relay::key);
    b.field("onKeyDown", &Key_relay::onKeyDown);
}

void Key_relay::Start() {
    // Changing key later has no effect, because Update reads only code_.
    code_ = key_from_name(key);
    if (code_ == KeyCode::None) log_error("Key_relay on '{}': no key named '{}'", object_name(), key);
}

void Key_relay::Update() {
    if (code_ != KeyCode::None && Input::get_key_down(code_)) onKeyDown.invoke();
}

}  // namespace qn
