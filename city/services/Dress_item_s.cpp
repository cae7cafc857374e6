/*
 * Binds a wardrobe category's one field, its list of item rectangles.
 */
#include "city/services/Dress_item_s.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/ui/RectTransform.hpp"

namespace qn {

void Dress_item_s::bind(RecordBinder<Dress_item_s>& b) { b.field("items", &Dress_item_s::items); }

}  // namespace qn
