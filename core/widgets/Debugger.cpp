/*
 * Logs the object's name from the enable and disable hooks.
 */
#include "core/widgets/Debugger.hpp"

#include "platform/log/Log.hpp"

namespace qn {

void Debugger::OnEnable() { log_info("Enable {}", game_object()->name()); }
void Debugger::OnDisable() { log_info("Disable {}", game_object()->name()); }

}  // namespace qn
