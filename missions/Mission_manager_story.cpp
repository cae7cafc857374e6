/*
 * Empty bodies only: binding, starting and loading a mission do nothing.
 */
#include "missions/Mission_manager_story.hpp"

namespace qn {

void Mission_manager_story::bind(Binder<Mission_manager_story>&) {}
void Mission_manager_story::Start() {}
void Mission_manager_story::Load_Mission() {}

}  // namespace qn
