/*
 * Binds a category's name and its item list, whose elements bind through Drees_shop_source.
 */
#include "city/services/Drees_shop_types.hpp"

namespace qn {

void Drees_shop_types::bind(RecordBinder<Drees_shop_types>& b) {
    b.field("name_shop", &Drees_shop_types::name_shop);
    b.field("shop_sources", &Drees_shop_types::shop_sources);
}

}  // namespace qn
