/*
 * Adds up the width of the active children and writes it to the rectangle, on enable for the
 * component's own object or on request for a given one. It runs only at those moments, so cells
 * shown or hidden later need another call.
 */
#include "core/widgets/Recalc_length_content.hpp"

#include "platform/log/Log.hpp"
#include "platform/ui/GridLayoutGroup.hpp"
#include "platform/ui/RectTransform.hpp"

namespace qn {

void Recalc_length_content::bind(Binder<Recalc_length_content>& b) {
    b.op("Recalculate_length_RectTransform", &Recalc_length_content::recalculate_transform);
}

void Recalc_length_content::recalculate_transform(Transform* rect) {
    Recalculate_length_RectTransform(dynamic_cast<RectTransform*>(rect));
}

void Recalc_length_content::OnEnable() {
    Recalculate_length_RectTransform(dynamic_cast<RectTransform*>(transform()));
}

void Recalc_length_content::Recalculate_length_RectTransform(RectTransform* rect) {
    if (!rect) return;
    // The grid is read from this component's object, even when rect belongs to another.
    const auto* grid = get_component<GridLayoutGroup>();
    if (!grid) {
        log_warning("Recalc_length_content on '{}': no grid layout to measure", game_object()->name());
        return;
    }
    // Three active cells of 100 with spacing 10 and a left padding of 20 give 3 × 110 + 20 = 350.
    float width = 0;
    for (Transform* child : rect->children())
        if (child->game_object()->active_self()) width += grid->cell_size.x + grid->spacing.x;
    width += static_cast<float>(grid->padding.left);
    rect->set_size_delta({width, rect->size_delta().y});
    rect->set_anchored_position({0, 0});
}

}  // namespace qn
