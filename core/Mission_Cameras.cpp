/*
 * Both records have empty binders, so they register no fields.
 */
#include "core/Mission_Cameras.hpp"

namespace qn {

void Cameras::bind(RecordBinder<Cameras>&) {}
void Mission_Cameras::bind(RecordBinder<Mission_Cameras>&) {}

}  // namespace qn
