#pragma once
// A trigger relay that sends on entering and again on leaving: a fractional argument is mirrored on
// leaving (a zone adds a value and takes it back), an object argument is the entering object on entering
// and the relay's own object on leaving. It never renames or switches itself off.
#include "core/relays/MessageRelay.hpp"

namespace qn {

class Pointer_enter_exit : public MessageRelay {
 public:
    static void bind(Binder<Pointer_enter_exit>& b);

    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

 private:
    void relay(Collider* other, bool entering);
};

}  // namespace qn
