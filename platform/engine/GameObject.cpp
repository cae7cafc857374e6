#include "platform/engine/GameObject.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"

namespace qn {

GameObject::GameObject(App& app, std::string name) : app_(&app), name_(std::move(name)) {}

GameObject::~GameObject() {
    // Other components may still look at the transform while they go.
    while (!components_.empty()) components_.pop_back();
}

void GameObject::set_tag(std::string t) {
    if (t == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(t);
    app_->tag_changed(this, old);
}

void GameObject::set_layer(int l) {
    if (l < 0 || l > 31) {
        log_error("Layer {} of '{}' is outside 0 to 31", l, name_);
        return;
    }
    layer_ = l;
}

void GameObject::set_active(bool on) {
    if (active_self_ == on || destroyed_) return;
    active_self_ = on;
    app_->activation_changed(this);
}

void GameObject::attach(std::unique_ptr<Component> c, ClassInfo* info) {
    Component* raw = c.get();
    raw->game_object_ = this;
    raw->class_info_ = info;
    raw->op_filter_ = info ? info->op_index.filter() : 0;
    if (auto* t = dynamic_cast<Transform*>(raw)) {
        if (transform_) {
            // A specialised transform (a UI rectangle, say) takes the place of the plain one.
            t->local_position_ = transform_->local_position_;
            t->local_rotation_ = transform_->local_rotation_;
            t->local_scale_ = transform_->local_scale_;
            t->parent_ = transform_->parent_;
            t->children_ = std::move(transform_->children_);
            for (Transform* ch : t->children_) ch->parent_ = t;
            auto& siblings = t->parent_ ? t->parent_->children_ : app_->root_list();
            for (Transform*& s : siblings)
                if (s == transform_) s = t;
            transform_->parent_ = nullptr;
            transform_->children_.clear();
            t->set_watcher(transform_->watcher_, transform_->watch_slot_);
            t->set_render_watcher(transform_->render_watcher_, transform_->render_slot_);
            components_[0] = std::move(c);
            transform_ = t;
            t->mark_dirty();
            return;
        }
        transform_ = t;
    }
    components_.push_back(std::move(c));
    app_->on_component_attached(raw);
}

Component* GameObject::add_component(const ClassInfo& info) {
    if (!info.create) {
        log_error("Cannot add '{}' to '{}': the class cannot be created", info.name, name_);
        return nullptr;
    }
    auto c = info.create();
    Component* raw = c.get();
    attach(std::move(c), const_cast<ClassInfo*>(&info));
    return raw;
}

Component* GameObject::get_component(const ClassInfo& info) const {
    for (const auto& c : components_)
        if (!c->destroyed_ && info.is_instance(c.get())) return c.get();
    return nullptr;
}

int GameObject::send_message(std::string_view name, const Arg& arg, SendMode mode) {
    MessageId id = find_message(name);
    if (id == 0) {
        if (mode == SendMode::Required) log_error("SendMessage {} has no receiver!", name);
        return 0;
    }
    return send_message(id, arg, mode);
}

namespace {
// Calls one receiver when its operation takes the argument; a routine it returns starts on it.
bool deliver(Component* c, const OpInfo* op, std::span<const Arg> args, MessageId id, const Arg& arg) {
    // A parameterless operation takes any message (it carries one argument at most).
    if (op->arity != 0 && !op->accepts(args, false)) {
        log_error("SendMessage {}: {}.{} does not take {}", message_name(id), c->class_info()->name, op->name,
                  arg_kind_name(arg.kind()));
        return false;
    }
    Routine r = op->call(c, args);
    if (r.valid()) c->start_routine(std::move(r));
    return true;
}
}  // namespace

int GameObject::send_message(MessageId id, const Arg& arg, SendMode mode) {
    int received = 0;
    if (active_in_hierarchy_ && !destroyed_) {
        std::span<const Arg> args(&arg, arg.is_none() ? 0 : 1);
        // The receivers are picked before any runs, since one may remove components at once (itself,
        // another) and shift the list. They are held by slot and generation, as a Ref would, in
        // storage that is left unset: most sends have one receiver and this is the hot path.
        struct Receiver {
            uint32_t slot, gen;
            const OpInfo* op;
        };
        constexpr size_t kInline = 8;
        Receiver inline_receivers[kInline];
        Component* first = nullptr;
        size_t count = 0;
        const uint64_t bit = uint64_t{1} << (id & 63u);
        for (const auto& owned : components_) {
            Component* c = owned.get();
            if (!(c->op_filter_ & bit)) continue;  // most components: no need to reach the class
            const OpInfo* op = c->class_info_->find_op(id);
            if (!op || c->destroyed_) continue;
            if (count == 0) first = c;
            if (count < kInline) inline_receivers[count] = {c->slot_index(), c->slot_generation(), op};
            ++count;
        }
        if (count == 1) {
            received = deliver(first, inline_receivers[0].op, args, id, arg) ? 1 : 0;  // nothing ran before it
        } else if (count > 1) {
            std::vector<Receiver> overflow;  // more receivers than fit: picked again, all of them
            if (count > kInline) {
                for (const auto& owned : components_) {
                    Component* c = owned.get();
                    const OpInfo* op = c->class_info_->find_op(id);
                    if (op && !c->destroyed_) overflow.push_back({c->slot_index(), c->slot_generation(), op});
                }
            }
            const Receiver* receivers = count > kInline ? overflow.data() : inline_receivers;
            const auto& slots = detail::object_slots();
            Ref<GameObject> self(this);
            for (size_t i = 0; i < count; ++i) {
                const Receiver& receiver = receivers[i];
                const detail::ObjectSlot& slot = slots[receiver.slot];
                if (slot.gen != receiver.gen) continue;  // removed by an earlier receiver
                Component* c = static_cast<Component*>(slot.ptr);
                if (c->destroyed_ || !deliver(c, receiver.op, args, id, arg)) continue;
                ++received;
                if (!self) return received;  // destroyed at once by a receiver
            }
        }
    }
    if (received == 0 && mode == SendMode::Required) log_error("SendMessage {} has no receiver!", message_name(id));
    return received;
}

}  // namespace qn
