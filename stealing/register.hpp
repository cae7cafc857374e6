#pragma once
namespace qn {
// The component classes of stealing and the police.
void register_stealing_classes();
}  // namespace qn
