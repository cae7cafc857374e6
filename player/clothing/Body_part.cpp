/*
 * Draws one entry of the given material list on its own renderer; a missing renderer or a slot
 * outside the list is logged and leaves the look unchanged.
 */
#include "player/clothing/Body_part.hpp"

#include "platform/log/Log.hpp"
#include "platform/render/Renderer.hpp"

namespace qn {

void Body_part::bind(Binder<Body_part>& b) { b.field("slot", &Body_part::slot); }

void Body_part::show(const std::vector<Material*>& slots) {
    auto* r = get_component<Renderer>();
    if (!r || slot < 0 || static_cast<size_t>(slot) >= slots.size()) {
        log_error("Body_part on '{}': no renderer or no slot {}", object_name(), slot);
        return;
    }
    r->set_shared_material(slots[static_cast<size_t>(slot)]);
}

}  // namespace qn
