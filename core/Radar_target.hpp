#pragma once
// A map mark. Only what the world-state hub uses exists so far: a mark shows and hides its icon through
// the hub once it is registered, and registration comes with the map marks.
#include "platform/engine/GameObject.hpp"

namespace qn {

class Radar_target : public Component {
 public:
    static void bind(Binder<Radar_target>& b);

    int id_radar = -1;
    bool is_registered() const { return registered_; }

    // Registered: the hub unhides its icon.
    void Enable();
    // Registered: the hub hides its icon; the object stays on.
    void Disable_non_deactive();

 private:
    bool registered_ = false;
};

}  // namespace qn
