/*
 * Binds a catalogue item's four fields by name; data that fills the record has to use exactly
 * these spellings.
 */
#include "city/services/Drees_shop_source.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void Drees_shop_source::bind(RecordBinder<Drees_shop_source>& b) {
    b.field("name", &Drees_shop_source::name);
    b.field("cost", &Drees_shop_source::cost);
    b.field("text_name", &Drees_shop_source::text_name);
    b.field("text_cost", &Drees_shop_source::text_cost);
}

}  // namespace qn
