#pragma once
// The class registry and binding: each component class declares, by their exact names, the fields that
// scene data sets and scripts read, and the operations callable by name (messages, scene events,
// delayed calls, routines, scripted calls). Plain records bind their fields the same way.
#include "platform/engine/Arg.hpp"
#include "platform/engine/Routine.hpp"
#include "platform/engine/SceneEvent.hpp"
#include "platform/math/Math.hpp"

#include <nlohmann/json_fwd.hpp>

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
struct OpInfo;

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

// Takes the names of the assets a value refers to, as its written form would give them ({"asset": name}).
struct AssetNames {
    virtual ~AssetNames() = default;
    virtual void add(const std::string& name) = 0;
};

struct FieldInfo {
    std::string name;
    std::string type_name;
    // `owner` is the component (as Component*) or the record, as void*.
    std::function<void(void* owner, const Json&, RefResolver*)> set;
    std::function<void(const void* owner, Json& out)> write;
    // A class-level value (Binder::shared): the same for every instance, and reset for every fresh App.
    bool shared = false;
    // A field that holds a record, or a list or array of records (not a property): the record itself
    // (`index` -1) or the list's entry `index` (none past its end), with the record's own fields and
    // operations, so that scripts reach into it. Unset for every other field.
    std::function<void*(void* owner, int index)> record_at;
    const std::vector<FieldInfo>* record_fields = nullptr;
    const std::vector<OpInfo>* record_ops = nullptr;
    bool record_list = false;
    // The names of the assets the value refers to, found without writing it out. With `assets_known`
    // and no function the value can refer to none (numbers, texts, objects and components); without
    // `assets_known` only its written form tells.
    std::function<void(const void* owner, AssetNames& out)> asset_names;
    bool assets_known = false;
    // The field's value as scene data writes it.
    Json get(const void* owner) const;
};

template <class R>
struct RecordInfo {
    static const std::vector<FieldInfo>& fields();
    static const std::vector<OpInfo>& ops();

 private:
    struct Table;
    static const Table& table();
};

template <class M, class = void>
struct Codec;

// What the codec templates need of a JSON value, compiled once in Binding.cpp so that a component file
// does not parse the JSON library's headers.
namespace detail {
bool json_is_null(const Json& j);
// The length of a list; throws FieldError when `j` is not one.
size_t list_size(const Json& j);
// The length of a list that must hold exactly `n` values.
size_t list_size_exactly(const Json& j, size_t n);
const Json& list_at(const Json& j, size_t i);
// Makes `out` an empty list; `append` adds a null value to it and returns it.
void make_list(Json& out);
Json& append(Json& list);
// Prefixes "[i]" to where a value inside a list went wrong.
void prefix_index(FieldError& e, size_t i);
// A reference value resolved through `r` (the value is not null); throws FieldError on a bad form.
Object* resolve_reference(const Json& j, RefResolver* r);
[[noreturn]] void wrong_reference(const Json& j);
void write_reference(const Object* o, Json& out);
void read_record(void* v, const std::vector<FieldInfo>& fields, const Json& j, RefResolver* r);
void write_record(const void* v, const std::vector<FieldInfo>& fields, Json& out);
void read_floats(float* out, int n, const Json& j, const char* keys, const char* what);
// The asset name a reference writes, if it is to an asset (not an object or a component).
void reference_asset_name(const Object* o, AssetNames& out);
// The asset names in a value's written form.
void written_asset_names(const std::function<void(Json&)>& write, AssetNames& out);
}  // namespace detail

// Codecs read a value from scene data and write it back out (scripts, logs); the common ones are
// compiled once in Binding.cpp.
template <>
struct Codec<bool> {
    static std::string type_name() { return "bool"; }
    static void read(bool& v, const Json& j, RefResolver*);
    static void write(const bool& v, Json& out);
};
template <>
struct Codec<int> {
    static std::string type_name() { return "int"; }
    static void read(int& v, const Json& j, RefResolver*);
    static void write(const int& v, Json& out);
};
template <>
struct Codec<float> {
    static std::string type_name() { return "float"; }
    static void read(float& v, const Json& j, RefResolver*);
    static void write(const float& v, Json& out);
};
template <>
struct Codec<std::string> {
    static std::string type_name() { return "string"; }
    static void read(std::string& v, const Json& j, RefResolver*);
    static void write(const std::string& v, Json& out);
};
template <>
struct Codec<Vec2> {
    static std::string type_name() { return "vector2"; }
    static void read(Vec2& v, const Json& j, RefResolver*);
    static void write(const Vec2& v, Json& out);
};
template <>
struct Codec<Vec3> {
    static std::string type_name() { return "vector3"; }
    static void read(Vec3& v, const Json& j, RefResolver*);
    static void write(const Vec3& v, Json& out);
};
template <>
struct Codec<Vec4> {
    static std::string type_name() { return "vector4"; }
    static void read(Vec4& v, const Json& j, RefResolver*);
    static void write(const Vec4& v, Json& out);
};
// A rotation is written as Euler degrees [x, y, z] or as a quaternion {"x","y","z","w"}.
template <>
struct Codec<Quat> {
    static std::string type_name() { return "rotation"; }
    static void read(Quat& v, const Json& j, RefResolver*);
    static void write(const Quat& v, Json& out);
};
// A colour is [r, g, b] or [r, g, b, a] in 0..1, {"r","g","b","a"}, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct Codec<Color> {
    static std::string type_name() { return "colour"; }
    static void read(Color& v, const Json& j, RefResolver*);
    static void write(const Color& v, Json& out);
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string type_name() { return "enum"; }
    static void read(E& v, const Json& j, RefResolver* r) {
        int i = 0;
        Codec<int>::read(i, j, r);
        v = static_cast<E>(i);
    }
    static void write(const E& v, Json& out) { Codec<int>::write(static_cast<int>(v), out); }
};

template <class T>
struct Codec<Ref<T>> {
    static std::string type_name() { return std::string("reference"); }
    static void read(Ref<T>& v, const Json& j, RefResolver* r) {
        if (detail::json_is_null(j)) {
            v.reset();
            return;
        }
        Object* o = detail::resolve_reference(j, r);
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
        if (!t) detail::wrong_reference(j);
        v = t;
    }
    static void write(const Ref<T>& v, Json& out) { detail::write_reference(v.get(), out); }
};

template <class M>
struct Codec<std::vector<M>> {
    static std::string type_name() { return "list of " + Codec<M>::type_name(); }
    static void read(std::vector<M>& v, const Json& j, RefResolver* r) {
        std::vector<M> out(detail::list_size(j));
        for (size_t i = 0; i < out.size(); ++i) {
            try {
                Codec<M>::read(out[i], detail::list_at(j, i), r);
            } catch (FieldError& e) {
                detail::prefix_index(e, i);
                throw;
            }
        }
        v = std::move(out);
    }
    static void write(const std::vector<M>& v, Json& out) {
        detail::make_list(out);
        for (const M& m : v) Codec<M>::write(m, detail::append(out));
    }
};

template <class M, size_t N>
struct Codec<std::array<M, N>> {
    static std::string type_name() { return "array of " + Codec<M>::type_name(); }
    static void read(std::array<M, N>& v, const Json& j, RefResolver* r) {
        detail::list_size_exactly(j, N);
        for (size_t i = 0; i < N; ++i) Codec<M>::read(v[i], detail::list_at(j, i), r);
    }
    static void write(const std::array<M, N>& v, Json& out) {
        detail::make_list(out);
        for (const M& m : v) Codec<M>::write(m, detail::append(out));
    }
};

template <>
struct Codec<SceneEvent> {
    static std::string type_name() { return "scene event"; }
    static void read(SceneEvent& v, const Json& j, RefResolver* r);
    static void write(const SceneEvent& v, Json& out);
};

template <class R>
struct Codec<R, std::enable_if_t<is_record<R>::value>> {
    static std::string type_name() { return "record"; }
    static void read(R& v, const Json& j, RefResolver* r) { detail::read_record(&v, RecordInfo<R>::fields(), j, r); }
    static void write(const R& v, Json& out) { detail::write_record(&v, RecordInfo<R>::fields(), out); }
};

// What a value of type M may refer to among the assets. `never` at compile time for values that hold
// no reference to an asset; records are looked at field by field (`may_hold` says whether any can).
template <class M, class = void>
struct AssetScan {
    static constexpr bool never = false;
    static bool may_hold() { return true; }
    static void names(const M& v, AssetNames& out) {
        detail::written_asset_names([&v](Json& j) { Codec<M>::write(v, j); }, out);
    }
};
template <class M>
struct AssetScan<M, std::enable_if_t<std::is_arithmetic_v<M> || std::is_enum_v<M> || std::is_same_v<M, std::string> ||
                                     std::is_same_v<M, Vec2> || std::is_same_v<M, Vec3> || std::is_same_v<M, Vec4> ||
                                     std::is_same_v<M, Quat> || std::is_same_v<M, Color>>> {
    static constexpr bool never = true;
    static bool may_hold() { return false; }
    static void names(const M&, AssetNames&) {}
};
template <class T>
struct AssetScan<Ref<T>> {
    static constexpr bool never = std::is_base_of_v<Component, T> || std::is_base_of_v<GameObject, T>;
    static bool may_hold() { return !never; }
    static void names(const Ref<T>& v, AssetNames& out) {
        if constexpr (!never) detail::reference_asset_name(v.get(), out);
    }
};
template <class List>
struct AssetScanList {
    using E = typename List::value_type;
    static constexpr bool never = AssetScan<E>::never;
    static bool may_hold() { return AssetScan<E>::may_hold(); }
    static void names(const List& v, AssetNames& out) {
        for (const E& e : v) AssetScan<E>::names(e, out);
    }
};
template <class M>
struct AssetScan<std::vector<M>> : AssetScanList<std::vector<M>> {};
template <class M, size_t N>
struct AssetScan<std::array<M, N>> : AssetScanList<std::array<M, N>> {};
template <class R>
struct AssetScan<R, std::enable_if_t<is_record<R>::value>> {
    static constexpr bool never = false;
    static bool may_hold() {
        for (const FieldInfo& f : RecordInfo<R>::fields())
            if (!f.assets_known || f.asset_names) return true;
        return false;
    }
    static void names(const R& v, AssetNames& out) {
        for (const FieldInfo& f : RecordInfo<R>::fields()) {
            if (f.asset_names) f.asset_names(&v, out);
            else if (!f.assets_known) detail::written_asset_names([&](Json& j) { f.write(&v, j); }, out);
        }
    }
};

// Argument conversion for bound operations. `lenient` (scene events and scripts) lets an int stand for
// a float, an object for its transform and none for any reference; messages by name match kinds exactly.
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
    static bool accepts(const Arg& a, bool lenient) { return a.kind() == ArgKind::Object || (lenient && a.is_none()); }
    static GameObject* get(const Arg& a) { return a.as_object(); }
};
template <>
struct ArgParam<Transform*> {
    static constexpr ArgKind kind = ArgKind::Transform;
    static bool accepts(const Arg& a, bool lenient) {
        return a.kind() == ArgKind::Transform || (lenient && (a.kind() == ArgKind::Object || a.is_none()));
    }
    static Transform* get(const Arg& a) { return a.object_transform(); }
};
template <class C>
struct ArgParam<C*, std::enable_if_t<std::is_base_of_v<Component, C> && !std::is_base_of_v<Transform, C>>> {
    static constexpr ArgKind kind = ArgKind::Component;
    static bool accepts(const Arg& a, bool lenient) {
        if (lenient && a.is_none()) return true;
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
    // Bound from a static function: needs no instance (`call` ignores the component, which may be null).
    bool class_op = false;
    ArgKind param_kind = ArgKind::None;  // of the first parameter
    // The operation returns a number, flag or text (which `run` can hand back).
    bool returns_value = false;
    // Whether `args` fit the parameters.
    std::function<bool(std::span<const Arg> args, bool lenient)> accepts;
    // Calls the operation on a component; a routine it returns comes back to the caller to start. Unset
    // for a record's operation.
    std::function<Routine(Component* self, std::span<const Arg> args)> call;
    // The same on `owner` as fields take it (the component as Component*, or the record); a value the
    // operation returns goes to `*result` when that is given (null JSON for none).
    std::function<Routine(void* owner, std::span<const Arg> args, Json* result)> run;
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
    // Contact callbacks: the physics world calls only the components whose class overrides them.
    kHookTriggerEnter = 8,
    kHookTriggerStay = 16,
    kHookTriggerExit = 32,
    kHookCollisionEnter = 64,
    kHookCollisionStay = 128,
    kHookCollisionExit = 256,
};

struct ClassInfo {
    std::string name;
    std::unique_ptr<Component> (*create)() = nullptr;  // none for abstract classes
    bool (*is_instance)(const Component*) = nullptr;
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

// Bound functions run on the component as its own class: a field or accessor of a base class reached
// through the derived class's binding is still the base's.
template <class Owner>
Owner* owner_of(void* o) {
    if constexpr (std::is_base_of_v<Component, Owner>) return static_cast<Owner*>(static_cast<Component*>(o));
    else return static_cast<Owner*>(o);
}
template <class Owner>
const Owner* owner_of(const void* o) {
    if constexpr (std::is_base_of_v<Component, Owner>)
        return static_cast<const Owner*>(static_cast<const Component*>(o));
    else return static_cast<const Owner*>(o);
}

// What `run` hands back: numbers, flags and texts.
template <class R>
constexpr bool kReturnsValue =
    std::is_arithmetic_v<std::remove_cvref_t<R>> || std::is_same_v<std::remove_cvref_t<R>, std::string>;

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
    if constexpr (std::is_base_of_v<Component, Self>) {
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
    }
    op.returns_value = kReturnsValue<typename MF::Ret>;
    op.run = [fn](void* owner, std::span<const Arg> args, Json* result) -> Routine {
        (void)args;
        (void)result;
        auto* obj = owner_of<Self>(owner);
        if constexpr (std::is_same_v<typename MF::Ret, Routine>) {
            return (obj->*fn)(ArgParam<param_t<std::tuple_element_t<I, Params>>>::get(arg_at(args, I))...);
        } else if constexpr (kReturnsValue<typename MF::Ret>) {
            using V = std::remove_cvref_t<typename MF::Ret>;
            const V v = (obj->*fn)(ArgParam<param_t<std::tuple_element_t<I, Params>>>::get(arg_at(args, I))...);
            if (result) Codec<V>::write(v, *result);
            return Routine();
        } else {
            (obj->*fn)(ArgParam<param_t<std::tuple_element_t<I, Params>>>::get(arg_at(args, I))...);
            return Routine();
        }
    };
    return op;
}

// An operation bound from a static function: the class's shared state, reached by name.
template <class R, class... P, size_t... I>
OpInfo make_static_op(std::string_view name, R (*fn)(P...), std::index_sequence<I...>) {
    constexpr size_t arity = sizeof...(P);
    using Params = std::tuple<P...>;
    OpInfo op;
    op.name = std::string(name);
    op.id = intern_message(name);
    op.arity = static_cast<int>(arity);
    op.returns_routine = std::is_same_v<R, Routine>;
    op.class_op = true;
    if constexpr (arity > 0) op.param_kind = ArgParam<param_t<std::tuple_element_t<0, Params>>>::kind;
    op.accepts = [](std::span<const Arg> args, bool lenient) {
        if constexpr (arity == 0) {
            return args.size() <= 1;
        } else {
            if (args.size() > arity) return false;
            return (param_accepts<param_t<std::tuple_element_t<I, Params>>>(args, I, lenient) && ...);
        }
    };
    op.call = [fn](Component*, std::span<const Arg> args) -> Routine {
        (void)args;
        if constexpr (std::is_same_v<R, Routine>) {
            return fn(ArgParam<param_t<std::tuple_element_t<I, Params>>>::get(arg_at(args, I))...);
        } else {
            fn(ArgParam<param_t<std::tuple_element_t<I, Params>>>::get(arg_at(args, I))...);
            return Routine();
        }
    };
    op.returns_value = kReturnsValue<R>;
    op.run = [fn](void*, std::span<const Arg> args, Json* result) -> Routine {
        (void)args;
        (void)result;
        if constexpr (std::is_same_v<R, Routine>) {
            return fn(ArgParam<param_t<std::tuple_element_t<I, Params>>>::get(arg_at(args, I))...);
        } else if constexpr (kReturnsValue<R>) {
            using V = std::remove_cvref_t<R>;
            const V v = fn(ArgParam<param_t<std::tuple_element_t<I, Params>>>::get(arg_at(args, I))...);
            if (result) Codec<V>::write(v, *result);
            return Routine();
        } else {
            fn(ArgParam<param_t<std::tuple_element_t<I, Params>>>::get(arg_at(args, I))...);
            return Routine();
        }
    };
    return op;
}

template <class T>
struct is_std_array : std::false_type {};
template <class T, size_t N>
struct is_std_array<std::array<T, N>> : std::true_type {};

template <class Owner, class M, class C>
FieldInfo make_field(std::string_view name, M C::*member) {
    FieldInfo f;
    f.name = std::string(name);
    f.type_name = Codec<M>::type_name();
    f.set = [member](void* o, const Json& j, RefResolver* r) { Codec<M>::read(owner_of<Owner>(o)->*member, j, r); };
    f.write = [member](const void* o, Json& out) { Codec<M>::write(owner_of<Owner>(o)->*member, out); };
    f.assets_known = true;
    if (AssetScan<M>::may_hold())
        f.asset_names = [member](const void* o, AssetNames& out) {
            AssetScan<M>::names(owner_of<Owner>(o)->*member, out);
        };
    if constexpr (is_record<M>::value) {
        f.record_at = [member](void* o, int index) -> void* {
            return index < 0 ? static_cast<void*>(&(owner_of<Owner>(o)->*member)) : nullptr;
        };
        f.record_fields = &RecordInfo<M>::fields();
        f.record_ops = &RecordInfo<M>::ops();
    } else if constexpr (is_vector<M>::value || is_std_array<M>::value) {
        using E = typename M::value_type;
        if constexpr (is_record<E>::value) {
            f.record_at = [member](void* o, int index) -> void* {
                M& list = owner_of<Owner>(o)->*member;
                if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
                return static_cast<void*>(&list[static_cast<size_t>(index)]);
            };
            f.record_fields = &RecordInfo<E>::fields();
            f.record_ops = &RecordInfo<E>::ops();
            f.record_list = true;
        }
    }
    return f;
}

// What a getter gives: a data member, or a const member function taking nothing.
template <class G>
struct Getter;
template <class C, class M>
struct Getter<M C::*> {
    using Class = C;
    using Value = M;
    static const M& get(const C& c, M C::*g) { return c.*g; }
};
template <class C, class R>
struct Getter<R (C::*)() const> {
    using Class = C;
    using Value = std::remove_cvref_t<R>;
    static R get(const C& c, R (C::*g)() const) { return (c.*g)(); }
};
template <class C, class R>
struct Getter<R (C::*)() const noexcept> {
    using Class = C;
    using Value = std::remove_cvref_t<R>;
    static R get(const C& c, R (C::*g)() const noexcept) { return (c.*g)(); }
};

// What a setter takes: a member function of one parameter (its result ignored), or a data member.
template <class S>
struct Setter;
template <class C, class M>
struct Setter<M C::*> {
    using Class = C;
    template <class V>
    static void set(C& c, M C::*s, V&& v) { c.*s = std::forward<V>(v); }
};
template <class C, class R, class P>
struct Setter<R (C::*)(P)> {
    using Class = C;
    template <class V>
    static void set(C& c, R (C::*s)(P), V&& v) { (c.*s)(std::forward<V>(v)); }
};
template <class C, class R, class P>
struct Setter<R (C::*)(P) noexcept> {
    using Class = C;
    template <class V>
    static void set(C& c, R (C::*s)(P) noexcept, V&& v) { (c.*s)(std::forward<V>(v)); }
};

[[noreturn]] void read_only_field(const std::string& name);

template <class T, class V, class G, class S>
FieldInfo make_property(std::string_view name, G get, S set) {
    using GC = typename Getter<G>::Class;
    FieldInfo f;
    f.name = std::string(name);
    f.type_name = Codec<V>::type_name();
    f.write = [get](const void* o, Json& out) { Codec<V>::write(Getter<G>::get(*owner_of<GC>(o), get), out); };
    f.assets_known = true;
    if (AssetScan<V>::may_hold())
        f.asset_names = [get](const void* o, AssetNames& out) {
            AssetScan<V>::names(Getter<G>::get(*owner_of<GC>(o), get), out);
        };
    if constexpr (std::is_null_pointer_v<S>) {
        f.set = [name = f.name](void*, const Json&, RefResolver*) { read_only_field(name); };
    } else {
        using SC = typename Setter<S>::Class;
        f.set = [set](void* o, const Json& j, RefResolver* r) {
            V v{};
            Codec<V>::read(v, j, r);
            Setter<S>::set(*owner_of<SC>(o), set, std::move(v));
        };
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
        // Reached through T, so that a member of a plain base beside Component finds its place.
        info_.add_field(detail::make_field<T>(name, member));
        return *this;
    }
    // A field read through a getter (a data member or a const member function) and written through a
    // setter (a member function of one parameter, or a data member); with no setter it is read-only.
    //     b.property("mass", &Rigidbody::mass_, &Rigidbody::set_mass);
    //     b.property("rpm", &WheelCollider::rpm);
    template <class G, class S = std::nullptr_t>
        requires std::is_member_pointer_v<G>
    Binder& property(std::string_view name, G get, S set = nullptr) {
        static_assert(std::is_base_of_v<typename detail::Getter<G>::Class, T>);
        using V = typename detail::Getter<G>::Value;
        info_.add_field(detail::make_property<T, V>(name, get, set));
        return *this;
    }
    // A field computed both ways (a conversion on the way in or out); prefer the form above.
    template <class V>
    Binder& property(std::string_view name, std::function<V(const T&)> get, std::function<void(T&, V)> set = {}) {
        FieldInfo f;
        f.name = std::string(name);
        f.type_name = Codec<V>::type_name();
        f.write = [get](const void* o, Json& out) { Codec<V>::write(get(*detail::owner_of<T>(o)), out); };
        if (set) {
            f.set = [set](void* o, const Json& j, RefResolver* r) {
                V v{};
                Codec<V>::read(v, j, r);
                set(*detail::owner_of<T>(o), std::move(v));
            };
        } else {
            f.set = [name = f.name](void*, const Json&, RefResolver*) { detail::read_only_field(name); };
        }
        info_.add_field(std::move(f));
        return *this;
    }
    // A class-level value (a static member) that reads and writes like a field of every instance.
    template <class V>
    Binder& shared(std::string_view name, V* value) {
        FieldInfo f;
        f.name = std::string(name);
        f.type_name = Codec<V>::type_name();
        f.write = [value](const void*, Json& out) { Codec<V>::write(*value, out); };
        f.set = [value](void*, const Json& j, RefResolver* r) { Codec<V>::read(*value, j, r); };
        f.shared = true;
        info_.add_field(std::move(f));
        return *this;
    }
    template <class F>
        requires std::is_member_function_pointer_v<F>
    Binder& op(std::string_view name, F fn) {
        using MF = detail::MemberFn<F>;
        static_assert(std::is_base_of_v<typename MF::Class, T>);
        info_.add_op(detail::make_op<typename MF::Class>(name, fn, std::make_index_sequence<MF::arity>{}));
        return *this;
    }
    // An operation bound from a static function (class operations called by name).
    template <class R, class... P>
    Binder& op(std::string_view name, R (*fn)(P...)) {
        info_.add_op(detail::make_static_op(name, fn, std::index_sequence_for<P...>{}));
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
    RecordBinder(std::vector<FieldInfo>& f, std::vector<OpInfo>& o) : fields_(f), ops_(o) {}
    template <class M, class C>
    RecordBinder& field(std::string_view name, M C::*member) {
        fields_.push_back(detail::make_field<C>(name, member));
        return *this;
    }
    // An operation of the record that scripts call (`Component.record.Operation`); messages by name
    // reach components only.
    template <class F>
    requires std::is_member_function_pointer_v<F> RecordBinder& op(std::string_view name, F fn) {
        using MF = detail::MemberFn<F>;
        static_assert(std::is_base_of_v<typename MF::Class, R>);
        ops_.push_back(detail::make_op<typename MF::Class>(name, fn, std::make_index_sequence<MF::arity>{}));
        return *this;
    }

 private:
    std::vector<FieldInfo>& fields_;
    std::vector<OpInfo>& ops_;
};

template <class R>
struct RecordInfo<R>::Table {
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
};

template <class R>
const typename RecordInfo<R>::Table& RecordInfo<R>::table() {
    static const Table t = [] {
        Table v;
        RecordBinder<R> b(v.fields, v.ops);
        R::bind(b);
        return v;
    }();
    return t;
}
template <class R>
const std::vector<FieldInfo>& RecordInfo<R>::fields() {
    return table().fields;
}
template <class R>
const std::vector<OpInfo>& RecordInfo<R>::ops() {
    return table().ops;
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

    // Registers T under `name`: its factory, hooks and binding. Registering it again under the same
    // name returns the first registration; under another name it throws (a scene naming either would
    // otherwise fail later, far from the cause).
    template <class T>
    ClassInfo& add(std::string_view name) {
        if (ClassSlot<T>::info) return registered_again(*ClassSlot<T>::info, name);
        ClassInfo* raw = begin(name);
        ClassSlot<T>::info = raw;  // before bind, so that self-referencing fields resolve
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) raw->create = &create_as<T>;
        raw->is_instance = &is_instance_of<T>;
        raw->hooks = component_hooks<T>();
        if constexpr (has_bind<T>::value) {
            Binder<T> b(*raw);
            T::bind(b);
        }
        finish(raw);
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
    template <class T>
    static std::unique_ptr<Component> create_as() {
        return std::unique_ptr<Component>(new T());
    }
    template <class T>
    static bool is_instance_of(const Component* c) {
        return dynamic_cast<const T*>(c) != nullptr;
    }
    ClassInfo& registered_again(ClassInfo& info, std::string_view name);
    // A new class info named `name`, held by the registry.
    ClassInfo* begin(std::string_view name);
    // Binds the enabled flag unless the class did, and indexes the class by name.
    void finish(ClassInfo* info);
    std::vector<std::unique_ptr<ClassInfo>> classes_;
    std::unordered_map<std::string, ClassInfo*> by_name_;
};

// Registers the engine's own component classes (transform, and whatever platform/ adds).
void register_engine_classes();

}  // namespace qn
