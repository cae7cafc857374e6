#pragma once
// The class registry and binding: each component class declares, by their exact names, the fields that
// scene data sets and scripts read, and the operations callable by name (messages, scene events,
// delayed calls, routines, scripted calls). Plain records bind their fields the same way.
#include "platform/engine/Arg.hpp"
#include "platform/engine/JsonFile.hpp"
#include "platform/engine/Routine.hpp"
#include "platform/engine/SceneEvent.hpp"
#include "platform/math/Math.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace qn {

class Component;
class GameObject;
class Transform;
struct ClassInfo;

using Json = nlohmann::json;

// A value that does not fit the field; `where` grows outward ("items[2].price").
struct FieldError : std::runtime_error {
    std::string where;
    FieldError(std::string msg, std::string where_ = {}) : std::runtime_error(std::move(msg)), where(std::move(where_)) {}
};

// Turns reference values ({"ref": path, "component": type} or {"asset": path}) into objects. The scene
// loader implements it; with none, only null references are accepted.
struct RefResolver {
    virtual ~RefResolver() = default;
    // Returns the game object (for "ref") or the asset (for "asset"), or throws FieldError.
    virtual Object* resolve(const Json& value) = 0;
};

// How a reference is written back out (scripts, logs): object path or asset path.
Json describe_reference(const Object* o);
// For a component-typed reference: the component of class `wanted` (or named in the json) on `go`.
Component* pick_component(GameObject* go, const ClassInfo* wanted, const Json& value);

template <class T>
struct ClassSlot {
    static inline ClassInfo* info = nullptr;
};

// --- value codecs ------------------------------------------------------------------------------

template <class R>
class RecordBinder;

template <class T, class = void>
struct is_record : std::false_type {};
template <class T>
struct is_record<T, std::void_t<decltype(T::bind(std::declval<RecordBinder<T>&>()))>> : std::true_type {};

template <class T>
struct is_ref : std::false_type {};
template <class T>
struct is_ref<Ref<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};

struct FieldInfo {
    std::string name;
    std::string type_name;
    // `owner` is the component (as Component*) or the record, as void*.
    std::function<void(void* owner, const Json&, RefResolver*)> set;
    std::function<Json(const void* owner)> get;
};

template <class R>
struct RecordInfo {
    static const std::vector<FieldInfo>& fields();
};

template <class M, class = void>
struct Codec;

template <>
struct Codec<bool> {
    static std::string type_name() { return "bool"; }
    static void read(bool& v, const Json& j, RefResolver*) {
        if (!j.is_boolean()) throw FieldError("expected a bool, got " + json_excerpt(j));
        v = j.get<bool>();
    }
    static Json write(const bool& v) { return v; }
};
template <>
struct Codec<int> {
    static std::string type_name() { return "int"; }
    static void read(int& v, const Json& j, RefResolver*) {
        if (!j.is_number_integer()) throw FieldError("expected an int, got " + json_excerpt(j));
        // Unsigned values past the signed range would wrap when read as int64.
        const bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                                                 : j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX;
        if (!fits) throw FieldError("int out of range: " + json_excerpt(j));
        v = static_cast<int>(j.get<int64_t>());
    }
    static Json write(const int& v) { return v; }
};
template <>
struct Codec<float> {
    static std::string type_name() { return "float"; }
    static void read(float& v, const Json& j, RefResolver*) {
        if (!j.is_number()) throw FieldError("expected a number, got " + json_excerpt(j));
        const double d = j.get<double>();
        // Past the float range it would become infinite and spread through the game's arithmetic.
        if (!(std::fabs(d) <= std::numeric_limits<float>::max())) throw FieldError("float out of range: " + json_excerpt(j));
        v = static_cast<float>(d);
    }
    static Json write(const float& v) { return v; }
};
template <>
struct Codec<std::string> {
    static std::string type_name() { return "string"; }
    static void read(std::string& v, const Json& j, RefResolver*) {
        if (!j.is_string()) throw FieldError("expected a string, got " + json_excerpt(j));
        v = j.get<std::string>();
    }
    static Json write(const std::string& v) { return v; }
};

namespace detail {
void read_floats(float* out, int n, const Json& j, const char* keys, const char* what);
}

template <>
struct Codec<Vec2> {
    static std::string type_name() { return "vector2"; }
    static void read(Vec2& v, const Json& j, RefResolver*) { detail::read_floats(&v.x, 2, j, "xy", "vector2"); }
    static Json write(const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct Codec<Vec3> {
    static std::string type_name() { return "vector3"; }
    static void read(Vec3& v, const Json& j, RefResolver*) { detail::read_floats(&v.x, 3, j, "xyz", "vector3"); }
    static Json write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct Codec<Vec4> {
    static std::string type_name() { return "vector4"; }
    static void read(Vec4& v, const Json& j, RefResolver*) { detail::read_floats(&v.x, 4, j, "xyzw", "vector4"); }
    static Json write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// A rotation is written as Euler degrees [x, y, z] or as a quaternion {"x","y","z","w"}.
template <>
struct Codec<Quat> {
    static std::string type_name() { return "rotation"; }
    static void read(Quat& v, const Json& j, RefResolver*);
    static Json write(const Quat& v);
};
// A colour is [r, g, b] or [r, g, b, a] in 0..1, {"r","g","b","a"}, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct Codec<Color> {
    static std::string type_name() { return "colour"; }
    static void read(Color& v, const Json& j, RefResolver*);
    static Json write(const Color& v);
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string type_name() { return "enum"; }
    static void read(E& v, const Json& j, RefResolver* r) {
        int i = 0;
        Codec<int>::read(i, j, r);
        v = static_cast<E>(i);
    }
    static Json write(const E& v) { return static_cast<int>(v); }
};

template <class T>
struct Codec<Ref<T>> {
    static std::string type_name() { return std::string("reference"); }
    static void read(Ref<T>& v, const Json& j, RefResolver* r) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_object() || (!j.contains("ref") && !j.contains("asset")))
            throw FieldError("expected a reference {\"ref\": ...} or {\"asset\": ...}, got " + json_excerpt(j));
        if (!r) throw FieldError("references cannot be resolved here");
        Object* o = r->resolve(j);
        T* t = nullptr;
        if constexpr (std::is_base_of_v<Component, T>) {
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                t = dynamic_cast<T*>(pick_component(go, ClassSlot<T>::info, j));
            } else {
                t = dynamic_cast<T*>(o);
            }
        } else {
            t = dynamic_cast<T*>(o);
        }
        if (!t) throw FieldError("reference " + json_excerpt(j) + " resolves to nothing of the expected type");
        v = t;
    }
    static Json write(const Ref<T>& v) { return describe_reference(v.get()); }
};

template <class M>
struct Codec<std::vector<M>> {
    static std::string type_name() { return "list of " + Codec<M>::type_name(); }
    static void read(std::vector<M>& v, const Json& j, RefResolver* r) {
        if (!j.is_array()) throw FieldError("expected a list, got " + json_excerpt(j));
        std::vector<M> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                Codec<M>::read(out[i], j[i], r);
            } catch (FieldError& e) {
                e.where = "[" + std::to_string(i) + "]" + (e.where.empty() || e.where[0] == '[' ? "" : ".") + e.where;
                throw;
            }
        }
        v = std::move(out);
    }
    static Json write(const std::vector<M>& v) {
        Json a = Json::array();
        for (const M& m : v) a.push_back(Codec<M>::write(m));
        return a;
    }
};

template <class M, size_t N>
struct Codec<std::array<M, N>> {
    static std::string type_name() { return "array of " + Codec<M>::type_name(); }
    static void read(std::array<M, N>& v, const Json& j, RefResolver* r) {
        if (!j.is_array() || j.size() != N) throw FieldError("expected a list of " + std::to_string(N));
        for (size_t i = 0; i < N; ++i) Codec<M>::read(v[i], j[i], r);
    }
    static Json write(const std::array<M, N>& v) {
        Json a = Json::array();
        for (const M& m : v) a.push_back(Codec<M>::write(m));
        return a;
    }
};

template <>
struct Codec<SceneEvent> {
    static std::string type_name() { return "scene event"; }
    static void read(SceneEvent& v, const Json& j, RefResolver* r);
    static Json write(const SceneEvent& v);
};

template <class R>
struct Codec<R, std::enable_if_t<is_record<R>::value>> {
    static std::string type_name() { return "record"; }
    static void read(R& v, const Json& j, RefResolver* r) {
        if (!j.is_object()) throw FieldError("expected a record (object), got " + json_excerpt(j));
        const auto& fields = RecordInfo<R>::fields();
        for (auto it = j.begin(); it != j.end(); ++it) {
            const FieldInfo* f = nullptr;
            for (const FieldInfo& fi : fields)
                if (fi.name == it.key()) f = &fi;
            if (!f) throw FieldError("unknown field", it.key());
            try {
                f->set(&v, it.value(), r);
            } catch (FieldError& e) {
                e.where = it.key() + (e.where.empty() ? "" : (e.where[0] == '[' ? "" : ".") + e.where);
                throw;
            }
        }
    }
    static Json write(const R& v) {
        Json o = Json::object();
        for (const FieldInfo& f : RecordInfo<R>::fields()) o[f.name] = f.get(&v);
        return o;
    }
};

// Argument conversion for bound operations. `lenient` (scene events and scripts) lets an int stand for
// a float; messages by name match kinds exactly.
template <class P, class = void>
struct ArgParam;

template <>
struct ArgParam<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static bool accepts(const Arg& a, bool) { return a.kind() == ArgKind::Int; }
    static int get(const Arg& a) { return a.as_int(); }
};
template <>
struct ArgParam<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static bool accepts(const Arg& a, bool lenient) {
        return a.kind() == ArgKind::Float || (lenient && a.kind() == ArgKind::Int);
    }
    static float get(const Arg& a) { return a.kind() == ArgKind::Int ? static_cast<float>(a.as_int()) : a.as_float(); }
};
template <>
struct ArgParam<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool accepts(const Arg& a, bool lenient) {
        return a.kind() == ArgKind::Bool || (lenient && a.kind() == ArgKind::Int);
    }
    static bool get(const Arg& a) { return a.kind() == ArgKind::Int ? a.as_int() != 0 : a.as_bool(); }
};
template <>
struct ArgParam<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static bool accepts(const Arg& a, bool) { return a.kind() == ArgKind::String; }
    static const std::string& get(const Arg& a) { return a.as_string(); }
};
template <>
struct ArgParam<std::string_view> : ArgParam<std::string> {};
template <>
struct ArgParam<GameObject*> {
    static constexpr ArgKind kind = ArgKind::Object;
    static bool accepts(const Arg& a, bool) { return a.kind() == ArgKind::Object; }
    static GameObject* get(const Arg& a) { return a.as_object(); }
};
template <>
struct ArgParam<Transform*> {
    static constexpr ArgKind kind = ArgKind::Transform;
    static bool accepts(const Arg& a, bool) { return a.kind() == ArgKind::Transform; }
    static Transform* get(const Arg& a) { return a.as_transform(); }
};
template <class C>
struct ArgParam<C*, std::enable_if_t<std::is_base_of_v<Component, C> && !std::is_base_of_v<Transform, C>>> {
    static constexpr ArgKind kind = ArgKind::Component;
    static bool accepts(const Arg& a, bool) {
        if (a.kind() != ArgKind::Component) return false;
        Component* c = a.as_component();
        return !c || dynamic_cast<C*>(c) != nullptr;
    }
    static C* get(const Arg& a) { return dynamic_cast<C*>(a.as_component()); }
};
template <>
struct ArgParam<Arg> {
    static constexpr ArgKind kind = ArgKind::None;
    static bool accepts(const Arg&, bool) { return true; }
    static const Arg& get(const Arg& a) { return a; }
};

struct OpInfo {
    MessageId id = 0;
    std::string name;
    int arity = 0;
    bool returns_routine = false;
    ArgKind param_kind = ArgKind::None;  // of the first parameter
    // Whether `args` fit the parameters.
    std::function<bool(std::span<const Arg> args, bool lenient)> accepts;
    // Calls the operation; a routine it returns comes back to the caller to start.
    std::function<Routine(Component* self, std::span<const Arg> args)> call;
};

// Open addressing over interned message ids: the per-component cost of a send. Most lookups miss (a
// message has one receiver among an object's components), so a bit per id modulo 64 turns most misses
// away before the probe.
class IdMap {
 public:
    void insert(MessageId key, uint32_t value);
    // Bit (id modulo 64) of every key: a clear bit means the id is absent.
    uint64_t filter() const { return filter_; }
    const uint32_t* find(MessageId key) const {
        // Id 0 (a name never interned) is also the mark of an empty entry: it names nothing.
        if (key == 0 || !((filter_ >> (key & 63u)) & 1u)) return nullptr;
        for (uint32_t i = (key * 2654435761u) & mask_;; i = (i + 1) & mask_) {
            const Entry& e = entries_[i];
            if (e.key == key) return &e.value;
            if (e.key == 0) return nullptr;
        }
    }

 private:
    struct Entry {
        MessageId key = 0;
        uint32_t value = 0;
    };
    std::vector<Entry> entries_;
    uint64_t filter_ = 0;
    uint32_t mask_ = 0;
    uint32_t count_ = 0;
};

enum HookBits : uint32_t {
    kHookUpdate = 1,
    kHookFixedUpdate = 2,
    kHookLateUpdate = 4,
};

struct ClassInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes
    std::function<bool(const Component*)> is_instance;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    IdMap op_index;
    int execution_order = 0;
    uint32_t hooks = 0;
    std::vector<std::function<void()>> static_resets;

    const FieldInfo* find_field(std::string_view n) const;
    const OpInfo* find_op(MessageId id) const {
        const uint32_t* i = op_index.find(id);
        return i ? &ops[*i] : nullptr;
    }
    const OpInfo* find_op(std::string_view n) const;
    void add_op(OpInfo op);
    void add_field(FieldInfo f);
};

namespace detail {

template <class F>
struct MemberFn;
template <class C, class R, class... P>
struct MemberFn<R (C::*)(P...)> {
    using Class = C;
    using Ret = R;
    using Params = std::tuple<P...>;
    static constexpr int arity = sizeof...(P);
};
template <class C, class R, class... P>
struct MemberFn<R (C::*)(P...) const> : MemberFn<R (C::*)(P...)> {};

template <class P>
using param_t = std::remove_cvref_t<P>;

// A missing argument reads as none, which only a parameter of type Arg takes (it takes any kind).
inline const Arg& arg_at(std::span<const Arg> args, size_t i) {
    static const Arg none;
    return i < args.size() ? args[i] : none;
}
template <class P>
bool param_accepts(std::span<const Arg> args, size_t i, bool lenient) {
    if (i >= args.size()) return std::is_same_v<P, Arg>;
    return ArgParam<P>::accepts(args[i], lenient);
}

template <class Self, class F, size_t... I>
OpInfo make_op(std::string_view name, F fn, std::index_sequence<I...>) {
    using MF = MemberFn<F>;
    using Params = typename MF::Params;
    OpInfo op;
    op.name = std::string(name);
    op.id = intern_message(name);
    op.arity = MF::arity;
    op.returns_routine = std::is_same_v<typename MF::Ret, Routine>;
    if constexpr (MF::arity > 0) op.param_kind = ArgParam<param_t<std::tuple_element_t<0, Params>>>::kind;
    op.accepts = [](std::span<const Arg> args, bool lenient) {
        if constexpr (MF::arity == 0) {
            return args.size() <= 1;  // a message with an argument still reaches a parameterless operation
        } else {
            if (args.size() > MF::arity) return false;
            return (param_accepts<param_t<std::tuple_element_t<I, Params>>>(args, I, lenient) && ...);
        }
    };
    op.call = [fn](Component* self, std::span<const Arg> args) -> Routine {
        auto* obj = static_cast<Self*>(self);
        if constexpr (std::is_same_v<typename MF::Ret, Routine>) {
            return (obj->*fn)(ArgParam<param_t<std::tuple_element_t<I, Params>>>::get(arg_at(args, I))...);
        } else {
            (void)args;
            (obj->*fn)(ArgParam<param_t<std::tuple_element_t<I, Params>>>::get(arg_at(args, I))...);
            return Routine();
        }
    };
    return op;
}

template <class Owner, class M, class C>
FieldInfo make_field(std::string_view name, M C::*member, bool owner_is_component) {
    FieldInfo f;
    f.name = std::string(name);
    f.type_name = Codec<M>::type_name();
    (void)owner_is_component;
    if constexpr (std::is_base_of_v<Component, Owner>) {
        f.set = [member](void* o, const Json& j, RefResolver* r) {
            Owner* self = static_cast<Owner*>(static_cast<Component*>(o));
            Codec<M>::read(self->*member, j, r);
        };
        f.get = [member](const void* o) {
            const Owner* self = static_cast<const Owner*>(static_cast<const Component*>(o));
            return Codec<M>::write(self->*member);
        };
    } else {
        f.set = [member](void* o, const Json& j, RefResolver* r) { Codec<M>::read(static_cast<Owner*>(o)->*member, j, r); };
        f.get = [member](const void* o) { return Codec<M>::write(static_cast<const Owner*>(o)->*member); };
    }
    return f;
}

}  // namespace detail

template <class T>
class Binder {
 public:
    explicit Binder(ClassInfo& info) : info_(info) {}

    template <class M, class C>
    Binder& field(std::string_view name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        info_.add_field(detail::make_field<C>(name, member, true));
        return *this;
    }
    // A field read and written through accessors (side effects on set, derived values).
    template <class V>
    Binder& property(std::string_view name, std::function<V(const T&)> get, std::function<void(T&, V)> set = {}) {
        FieldInfo f;
        f.name = std::string(name);
        f.type_name = Codec<V>::type_name();
        f.get = [get](const void* o) { return Codec<V>::write(get(*static_cast<const T*>(static_cast<const Component*>(o)))); };
        if (set) {
            f.set = [set](void* o, const Json& j, RefResolver* r) {
                V v{};
                Codec<V>::read(v, j, r);
                set(*static_cast<T*>(static_cast<Component*>(o)), std::move(v));
            };
        } else {
            f.set = [name = f.name](void*, const Json&, RefResolver*) { throw FieldError("field is read-only", name); };
        }
        info_.add_field(std::move(f));
        return *this;
    }
    template <class F>
    Binder& op(std::string_view name, F fn) {
        using MF = detail::MemberFn<F>;
        static_assert(std::is_base_of_v<typename MF::Class, T>);
        info_.add_op(detail::make_op<typename MF::Class>(name, fn, std::make_index_sequence<MF::arity>{}));
        return *this;
    }
    Binder& execution_order(int order) {
        info_.execution_order = order;
        return *this;
    }
    // Resets class-level state so that a fresh App starts clean.
    Binder& static_reset(std::function<void()> f) {
        info_.static_resets.push_back(std::move(f));
        return *this;
    }
    // Takes the fields and operations a base class binds.
    template <class Base>
    Binder& inherit() {
        static_assert(std::is_base_of_v<Base, T>);
        Binder<Base> b(info_);
        Base::bind(b);
        return *this;
    }
    ClassInfo& info() { return info_; }

 private:
    ClassInfo& info_;
};

template <class R>
class RecordBinder {
 public:
    explicit RecordBinder(std::vector<FieldInfo>& f) : fields_(f) {}
    template <class M, class C>
    RecordBinder& field(std::string_view name, M C::*member) {
        fields_.push_back(detail::make_field<C>(name, member, false));
        return *this;
    }

 private:
    std::vector<FieldInfo>& fields_;
};

template <class R>
const std::vector<FieldInfo>& RecordInfo<R>::fields() {
    static const std::vector<FieldInfo> f = [] {
        std::vector<FieldInfo> v;
        RecordBinder<R> b(v);
        R::bind(b);
        return v;
    }();
    return f;
}

template <class T, class = void>
struct has_bind : std::false_type {};
template <class T>
struct has_bind<T, std::void_t<decltype(T::bind(std::declval<Binder<T>&>()))>> : std::true_type {};

template <class T>
uint32_t component_hooks();

std::string demangled_short_name(const std::type_info& t);

class ClassRegistry {
 public:
    static ClassRegistry& instance();

    // Registers T under `name` (idempotent): its factory, hooks and binding.
    template <class T>
    ClassInfo& add(std::string_view name) {
        if (ClassSlot<T>::info) return *ClassSlot<T>::info;
        auto info = std::make_unique<ClassInfo>();
        ClassInfo* raw = info.get();
        ClassSlot<T>::info = raw;  // before bind, so that self-referencing fields resolve
        raw->name = std::string(name);
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            raw->create = [] { return std::unique_ptr<Component>(new T()); };
        }
        raw->is_instance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        raw->hooks = component_hooks<T>();
        if constexpr (has_bind<T>::value) {
            Binder<T> b(*raw);
            T::bind(b);
        }
        if (!raw->find_field("enabled")) {
            // Every component's enabled flag reads and writes like a field (scripts, scene events).
            Binder<T> b(*raw);
            b.template property<bool>("enabled", [](const T& c) { return c.enabled(); },
                                      [](T& c, bool on) { c.set_enabled(on); });
        }
        store(std::move(info));
        return *raw;
    }
    // The class info of T, registering it under its C++ name when no list did.
    template <class T>
    static ClassInfo& of() {
        if (ClassSlot<T>::info) return *ClassSlot<T>::info;
        return instance().add<T>(demangled_short_name(typeid(T)));
    }

    const ClassInfo* find(std::string_view name) const;
    const std::vector<std::unique_ptr<ClassInfo>>& classes() const { return classes_; }
    void run_static_resets() const;

 private:
    void store(std::unique_ptr<ClassInfo> info);
    std::vector<std::unique_ptr<ClassInfo>> classes_;
    std::unordered_map<std::string, ClassInfo*> by_name_;
};

// Registers the engine's own component classes (transform, and whatever platform/ adds).
void register_engine_classes();

}  // namespace qn
