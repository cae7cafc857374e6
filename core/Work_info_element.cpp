/*
 * Binds the record's names, row reference and prefs key; UI_WorkInfo is included because the
 * header only forward-declares it.
 */
#include "core/Work_info_element.hpp"

#include "core/UI_WorkInfo.hpp"

namespace qn {

void Work_info_element::bind(RecordBinder<Work_info_element>& b) {
    b.field("name", &Work_info_element::name);
    b.field("name_localize_key", &Work_info_element::name_localize_key);
    b.field("source", &Work_info_element::source);
    b.field("pprefs_key_job", &Work_info_element::pprefs_key_job);
}

}  // namespace qn
