/*
 * The binders of both message records are empty and register nothing.
 */
#include "core/Mission_Message.hpp"

namespace qn {

void Message_source::bind(RecordBinder<Message_source>&) {}
void Mission_Message::bind(RecordBinder<Mission_Message>&) {}

}  // namespace qn
