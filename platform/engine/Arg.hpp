#pragma once
// The one argument a message by name, a scene event or a scripted call carries.
#include "platform/engine/Object.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qn {

class GameObject;
class Transform;
class Component;

enum class ArgKind : uint8_t { None, String, Int, Float, Bool, Object, Transform, Component };

const char* arg_kind_name(ArgKind k);

class Arg {
 public:
    Arg() = default;
    Arg(int v) : kind_(ArgKind::Int), i_(v) {}
    Arg(float v) : kind_(ArgKind::Float), f_(v) {}
    Arg(double v) : kind_(ArgKind::Float), f_(static_cast<float>(v)) {}
    Arg(bool v) : kind_(ArgKind::Bool), b_(v) {}
    Arg(const char* s) : kind_(ArgKind::String), s_(s) {}
    Arg(std::string s) : kind_(ArgKind::String), s_(std::move(s)) {}
    Arg(std::string_view s) : kind_(ArgKind::String), s_(s) {}
    Arg(GameObject* o);
    Arg(Transform* t);
    Arg(Component* c);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T> && !std::is_same_v<T, Component> &&
                                                !std::is_base_of_v<Transform, T>>>
    Arg(T* c) : Arg(static_cast<Component*>(c)) {}

    ArgKind kind() const { return kind_; }
    bool is_none() const { return kind_ == ArgKind::None; }
    int as_int() const { return i_; }
    float as_float() const { return f_; }
    bool as_bool() const { return b_; }
    const std::string& as_string() const { return s_; }
    GameObject* as_object() const;
    Transform* as_transform() const;
    // A transform, or the transform of an object (scene events and scripts name objects).
    Transform* object_transform() const;
    Component* as_component() const;  // also a transform
    // For logs and scripts: "none", "5", "2.5", "true", "text", an object's path.
    std::string describe() const;

 private:
    ArgKind kind_ = ArgKind::None;
    int i_ = 0;
    float f_ = 0;
    bool b_ = false;
    std::string s_;
    Ref<Object> ref_;
};

// Operation and message names are interned once; a send then costs a small integer lookup per component.
using MessageId = uint32_t;
MessageId intern_message(std::string_view name);
namespace detail {
// The names looked up lately, by the address of the caller's text: senders mostly pass the same literal
// again. Plain zeroed data, so usable from any static initialiser.
struct RecentName {
    const char* chars;   // the caller's text
    const char* stored;  // the interned name
    size_t size;
    MessageId id;
};
inline RecentName recent_names[64];
inline size_t recent_slot(std::string_view name) {
    return (reinterpret_cast<uintptr_t>(name.data()) >> 3 ^ name.size()) & 63;
}
// Equal characters, eight at a time with the last chunk overlapping: names are short words.
inline bool same_text(const char* a, const char* b, size_t n) {
    const auto load8 = [](const char* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    };
    if (n < 8) return std::memcmp(a, b, n) == 0;
    for (size_t i = 0; i + 8 < n; i += 8)
        if (load8(a + i) != load8(b + i)) return false;
    return load8(a + n - 8) == load8(b + n - 8);
}
MessageId find_message_slow(std::string_view name);
}  // namespace detail

// 0 when the name was never interned (so nothing can bind it). A name seen lately at the same address is
// found without hashing; its characters are compared, so a buffer reused for other text is read afresh.
inline MessageId find_message(std::string_view name) {
    const detail::RecentName& r = detail::recent_names[detail::recent_slot(name)];
    if (r.id != 0 && r.chars == name.data() && r.size == name.size() && detail::same_text(r.stored, name.data(), r.size))
        return r.id;
    return detail::find_message_slow(name);
}
const std::string& message_name(MessageId id);

// A message name interned at construction, for senders on a hot path.
struct MessageName {
    explicit MessageName(std::string_view n) : id(intern_message(n)) {}
    MessageId id;
};

enum class SendMode { Required, Optional };

}  // namespace qn
