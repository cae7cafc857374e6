/*
 * Contact with the trigger teleports the object to a world position; nothing here brings it back.
 */
#include "city/people/Dynamic_obj.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"

namespace qn {

void Dynamic_obj::bind(Binder<Dynamic_obj>& b) { b.field("unused_pos", &Dynamic_obj::unused_pos); }

void Dynamic_obj::OnTriggerEnter(Collider* /*other*/) { transform()->set_position(unused_pos); }

}  // namespace qn
