#pragma once
// The one argument a message by name, a scene event or a scripted call carries.
#include "platform/engine/Object.hpp"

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
// 0 when the name was never interned (so nothing can bind it).
MessageId find_message(std::string_view name);
const std::string& message_name(MessageId id);

// A message name interned at construction, for senders on a hot path.
struct MessageName {
    explicit MessageName(std::string_view n) : id(intern_message(n)) {}
    MessageId id;
};

enum class SendMode { Required, Optional };

}  // namespace qn
