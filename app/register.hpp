#pragma once
namespace qn {
// Registers the component classes of every subsystem of the game that is built (idempotent).
void register_game_classes();
}  // namespace qn
