#pragma once
// A desktop key wired in the scene: each press of the key raises `onKeyDown` (Escape closes the phone or
// opens it, or leaves the options). A key the input facade does not know is logged once and ignored.
#include "platform/engine/GameObject.hpp"
#include "platform/engine/SceneEvent.hpp"
#include "platform/input/Input.hpp"

#include <string>

namespace qn {

class Key_relay : public Component {
 public:
    static void bind(Binder<Key_relay>& b);

    std::string key;
    SceneEvent onKeyDown;

    void Start() override;
    void Update() override;

 private:
    KeyCode code_ = KeyCode::None;
};

}  // namespace qn
