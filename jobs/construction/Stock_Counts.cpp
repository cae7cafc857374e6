/*
 * Ties each material count to the name under which the record binder knows it, one field per
 * material.
 */
#include "jobs/construction/Stock_Counts.hpp"

namespace qn {

void Stock_Counts::bind(RecordBinder<Stock_Counts>& b) {
    b.field("cement", &Stock_Counts::cement);
    b.field("sand", &Stock_Counts::sand);
    b.field("stone", &Stock_Counts::stone);
    b.field("wood", &Stock_Counts::wood);
    b.field("canister", &Stock_Counts::canister);
}

}  // namespace qn
