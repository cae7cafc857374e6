#include "stealing/register.hpp"

#include "platform/engine/Binding.hpp"

namespace qn {

void register_stealing_classes() { [[maybe_unused]] auto& r = ClassRegistry::instance(); }

}  // namespace qn
