/*
 * Ties the co-worker record's fields to the names they are bound under. The record is plain data:
 * the walker, points, load and stocks are references for other code to use, and nothing here moves
 * the worker.
 */
#include "jobs/construction/AI_Builder.hpp"

#include "city/people/AICharacterControl.hpp"
#include "platform/engine/GameObject.hpp"
#include "player/carrying/Obj_stock.hpp"

namespace qn {

void AI_Builder::bind(RecordBinder<AI_Builder>& b) {
    b.field("inspector_name", &AI_Builder::inspector_name);
    b.field("scr_AICharacterControl", &AI_Builder::scr_AICharacterControl);
    b.field("move_points", &AI_Builder::move_points);
    b.field("type_portable_object", &AI_Builder::type_portable_object);
    b.field("portable_obj", &AI_Builder::portable_obj);
    b.field("stock_from_which", &AI_Builder::stock_from_which);
    b.field("stock_in_which", &AI_Builder::stock_in_which);
}

}  // namespace qn
