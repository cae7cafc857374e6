#pragma once
namespace qn {
// Registers every component class and asset kind of the engine layer (idempotent). Tests and the
// executable call it once before loading scenes by type name.
void register_platform_classes();
}  // namespace qn
