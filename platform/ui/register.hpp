#pragma once
namespace qn {
// Registers the UI toolkit's component classes under their names.
void register_ui_classes();
}  // namespace qn
