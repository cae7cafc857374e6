#include "platform/engine/Arg.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/math/Math.hpp"

#include <unordered_map>

namespace qn {

const char* arg_kind_name(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "none";
        case ArgKind::String: return "string";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::Bool: return "bool";
        case ArgKind::Object: return "object";
        case ArgKind::Transform: return "transform";
        case ArgKind::Component: return "component";
    }
    return "?";
}

Arg::Arg(GameObject* o) : kind_(ArgKind::Object), ref_(o) {}
Arg::Arg(Transform* t) : kind_(ArgKind::Transform), ref_(t) {}
Arg::Arg(Component* c) : kind_(dynamic_cast<Transform*>(c) ? ArgKind::Transform : ArgKind::Component), ref_(c) {}

GameObject* Arg::as_object() const {
    return kind_ == ArgKind::Object ? static_cast<GameObject*>(ref_.get()) : nullptr;
}
Transform* Arg::as_transform() const {
    return kind_ == ArgKind::Transform ? static_cast<Transform*>(ref_.get()) : nullptr;
}
Component* Arg::as_component() const {
    return (kind_ == ArgKind::Component || kind_ == ArgKind::Transform) ? static_cast<Component*>(ref_.get()) : nullptr;
}

std::string Arg::describe() const {
    switch (kind_) {
        case ArgKind::None: return "none";
        case ArgKind::String: return s_;
        case ArgKind::Int: return std::to_string(i_);
        case ArgKind::Float: return to_text(f_);
        case ArgKind::Bool: return b_ ? "true" : "false";
        case ArgKind::Object:
        case ArgKind::Transform:
        case ArgKind::Component: {
            Object* o = ref_.get();
            return o ? o->object_name() : "none";
        }
    }
    return {};
}

namespace {
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept {
        // FNV-1a: short names, called on every send by name.
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};
struct NameEq {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};
struct Interned {
    std::unordered_map<std::string, MessageId, NameHash, NameEq> ids;
    std::vector<std::string> names{""};
};
Interned& interned() {
    static Interned t;
    return t;
}
}  // namespace

MessageId intern_message(std::string_view name) {
    Interned& t = interned();
    auto it = t.ids.find(name);
    if (it != t.ids.end()) return it->second;
    MessageId id = static_cast<MessageId>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

MessageId find_message(std::string_view name) {
    const Interned& t = interned();
    auto it = t.ids.find(name);
    return it == t.ids.end() ? 0 : it->second;
}

const std::string& message_name(MessageId id) {
    const Interned& t = interned();
    static const std::string unknown = "?";
    return id < t.names.size() ? t.names[id] : unknown;
}

}  // namespace qn
