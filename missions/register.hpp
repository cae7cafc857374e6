#pragma once
namespace qn {
// The component classes of the mission kit, the story and the contests.
void register_missions_classes();
}  // namespace qn
