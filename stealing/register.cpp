#include "stealing/register.hpp"

#include "platform/engine/Binding.hpp"
#include "stealing/locks/Breaking_lock.hpp"
#include "stealing/locks/Breaking_scroll_lock.hpp"
#include "stealing/locks/Hacking.hpp"

namespace qn {

void register_stealing_classes() {
    [[maybe_unused]] auto& r = ClassRegistry::instance();
    r.add<Breaking_lock>("Breaking_lock");
    r.add<Breaking_scroll_lock>("Breaking_scroll_lock");
    r.add<Hacking>("Hacking");
}

}  // namespace qn
