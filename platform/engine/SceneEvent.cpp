/*
 * Raises an event configured in scene data. invoke() walks a copy of the configured calls in
 * order, resolves each to the target object itself or to those of its components that accept the
 * operation, and runs them. The raised value then goes to a copy of the listeners added by code. A
 * call that cannot be delivered is logged and passed over, so the rest still run.
 */
#include "platform/engine/SceneEvent.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"

namespace qn {

void SceneEvent::invoke(const Arg& value) const {
    // Copies: a call or listener may destroy the object that owns this event.
    const std::vector<SceneEventCall> calls_now = calls;
    const auto listeners_now = listeners_;
    for (const SceneEventCall& call : calls_now) {
        GameObject* go = call.target.get();
        if (!go) {
            log_error("Scene event: the target of '{}' is gone", call.operation);
            continue;
        }
        const Arg& arg = call.arg ? *call.arg : value;
        Arg args_storage[1] = {arg};
        // An argument of kind none becomes an empty span, so the operation is looked up and called
        // as one without arguments.
        std::span<const Arg> args(args_storage, arg.is_none() ? 0 : 1);
        if (call.component == "GameObject") {
            // The object itself: panels that a button shows or hides.
            if (call.operation == "SetActive" && arg.kind() == ArgKind::Bool) {
                go->set_active(arg.as_bool());
            } else {
                log_error("Scene event: an object takes only 'SetActive' with a flag, not '{}' with argument {}",
                          call.operation, arg.describe());
            }
            continue;
        }
        const ClassInfo* only = call.component.empty() ? nullptr : ClassRegistry::instance().find(call.component);
        Ref<GameObject> keep(go);
        int called = 0;
        // Picked before any runs: a receiver may remove components at once and shift the list.
        std::vector<std::pair<Ref<Component>, const OpInfo*>> receivers;
        for (const auto& owned : go->components()) {
            Component* c = owned.get();
            if (only && !only->is_instance(c)) continue;
            const OpInfo* op = c->class_info() ? c->class_info()->find_op(call.operation) : nullptr;
            if (op && op->accepts(args, true)) receivers.emplace_back(c, op);
        }
        for (const auto& [ref, op] : receivers) {
            Component* c = ref.get();
            // Tested before each receiver, since an earlier one may have destroyed the object or
            // this component.
            if (!keep || !c) continue;
            Routine r = op->call(c, args);
            ++called;
            if (r.valid()) c->start_routine(std::move(r));
        }
        // Nothing has run in this case, so the object is still there to be named.
        if (called == 0) {
            log_error("Scene event: no component of '{}' takes '{}' with argument {}", go->name(), call.operation,
                      arg.describe());
        }
    }
    for (const auto& f : listeners_now) f(value);
}

}  // namespace qn
