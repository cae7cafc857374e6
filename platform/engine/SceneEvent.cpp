#include "platform/engine/SceneEvent.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"

namespace qn {

void SceneEvent::invoke(const Arg& value) const {
    for (size_t i = 0; i < calls.size(); ++i) {
        const SceneEventCall call = calls[i];  // a call may change the list
        GameObject* go = call.target.get();
        if (!go) {
            log_error("Scene event: the target of '{}' is gone", call.operation);
            continue;
        }
        const Arg& arg = call.arg ? *call.arg : value;
        Arg args_storage[1] = {arg};
        std::span<const Arg> args(args_storage, arg.is_none() ? 0 : 1);
        const ClassInfo* only = call.component.empty() ? nullptr : ClassRegistry::instance().find(call.component);
        Ref<GameObject> keep(go);
        int called = 0;
        const size_t n = go->components().size();
        for (size_t k = 0; k < n && keep && k < go->components().size(); ++k) {
            Component* c = go->components()[k].get();
            if (only && !only->is_instance(c)) continue;
            const OpInfo* op = c->class_info() ? c->class_info()->find_op(call.operation) : nullptr;
            if (!op || !op->accepts(args, true)) continue;
            Routine r = op->call(c, args);
            ++called;
            if (r.valid()) c->start_routine(std::move(r));
        }
        if (called == 0) {
            log_error("Scene event: no component of '{}' takes '{}' with argument {}", go->name(), call.operation,
                      arg.describe());
        }
    }
    for (size_t i = 0; i < listeners_.size(); ++i) {
        auto f = listeners_[i];
        f(value);
    }
}

}  // namespace qn
