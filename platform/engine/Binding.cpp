/*
 * Turns JSON scene data into typed values and back, and keeps the registry of component classes
 * with their fields and operations. ClassRegistry::add calls begin for a new entry, lets the class
 * bind itself, then calls finish to index it by name. Codecs check shape and range and throw
 * FieldError; the record and list readers catch it, put their own key or index in front of its
 * path and rethrow. References go through the RefResolver the caller hands down. Scene events are
 * checked against the operations of registered classes as they are read, so those classes must be
 * registered first.
 */
#include "platform/engine/Binding.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/JsonFile.hpp"
#include "platform/log/Log.hpp"

#include <nlohmann/json.hpp>

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace qn {

// The key must not be 0, which marks an empty entry. A key already present gets the new value.
void IdMap::insert(MessageId key, uint32_t value) {
    filter_ |= uint64_t{1} << (key & 63u);
    // Keeps the table at most half full, so that a probe always meets an empty entry and ends.
    // With 8 entries the fifth key gives (4 + 1) * 2 = 10 > 8 and doubles the table to 16.
    if ((count_ + 1) * 2 > entries_.size()) {
        std::vector<Entry> old = std::move(entries_);
        size_t cap = old.empty() ? 8 : old.size() * 2;
        entries_.assign(cap, Entry{});
        // Works as a modulo only because the capacity is a power of two: it starts at 8 and
        // doubles.
        mask_ = static_cast<uint32_t>(cap - 1);
        count_ = 0;
        // An entry's place depends on the mask, so the old ones are inserted afresh. They fill at
        // most a quarter of the new table, so this cannot grow it again.
        for (const Entry& e : old)
            if (e.key) insert(e.key, e.value);
    }
    // Must use the same multiplier and step as IdMap::find, or stored keys would not be found.
    for (uint32_t i = (key * 2654435761u) & mask_;; i = (i + 1) & mask_) {
        Entry& e = entries_[i];
        if (e.key == key) {
            e.value = value;
            return;
        }
        if (e.key == 0) {
            e = {key, value};
            ++count_;
            return;
        }
    }
}

const FieldInfo* ClassInfo::find_field(std::string_view n) const {
    for (const FieldInfo& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// A name that was never interned has id 0, and no operation can be bound under it.
const OpInfo* ClassInfo::find_op(std::string_view n) const {
    MessageId id = find_message(n);
    return id ? find_op(id) : nullptr;
}

// op_index maps an id to a position in ops. A replacement keeps its position and a new operation
// goes to the end, so the stored positions stay right.
void ClassInfo::add_op(OpInfo op) {
    if (const uint32_t* i = op_index.find(op.id)) {
        ops[*i] = std::move(op);  // a derived class's operation replaces its base's
        return;
    }
    op_index.insert(op.id, static_cast<uint32_t>(ops.size()));
    ops.push_back(std::move(op));
}

// The last binding of a name wins but keeps the first one's place, so a class that inherits its
// base's fields and then binds one again overrides it.
void ClassInfo::add_field(FieldInfo f) {
    for (FieldInfo& existing : fields) {
        if (existing.name == f.name) {
            existing = std::move(f);
            return;
        }
    }
    fields.push_back(std::move(f));
}

Json FieldInfo::get(const void* owner) const {
    Json out;
    write(owner, out);
    return out;
}

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry r;
    return r;
}

// The same class under the same name is harmless and gets its first entry back; another name is
// logged and thrown.
ClassInfo& ClassRegistry::registered_again(ClassInfo& info, std::string_view name) {
    if (info.name == name) return info;
    const std::string msg = fmt::format("Component class '{}' is already registered as '{}'", name, info.name);
    log_error("{}", msg);
    throw std::logic_error(msg);
}

// Entries are held by pointer so that their addresses survive growth of classes_: ClassSlot and
// by_name_ keep raw pointers to them. The class cannot be found by name until finish has run.
ClassInfo* ClassRegistry::begin(std::string_view name) {
    auto info = std::make_unique<ClassInfo>();
    info->name = std::string(name);
    classes_.push_back(std::move(info));
    return classes_.back().get();
}

// Runs after the class's own bind, so an "enabled" field the class declares itself is kept.
void ClassRegistry::finish(ClassInfo* info) {
    if (!info->find_field("enabled")) {
        // Every component's enabled flag reads and writes like a field (scripts, scene events).
        FieldInfo f;
        f.name = "enabled";
        f.type_name = Codec<bool>::type_name();
        f.write = [](const void* o, Json& out) { out = static_cast<const Component*>(o)->enabled(); };
        f.set = [](void* o, const Json& j, RefResolver* r) {
            // Read into a local first, so that a bad value throws before set_enabled runs.
            bool on = false;
            Codec<bool>::read(on, j, r);
            static_cast<Component*>(o)->set_enabled(on);
        };
        info->add_field(std::move(f));
    }
    // emplace does not overwrite: when two classes share a name, the first stays the one found by
    // it and the second is only logged.
    auto [it, inserted] = by_name_.emplace(info->name, info);
    if (!inserted) log_error("Two component classes registered as '{}'", info->name);
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    auto it = by_name_.find(std::string(name));
    return it == by_name_.end() ? nullptr : it->second;
}

// Runs in order of registration, and within a class in the order its resets were added.
void ClassRegistry::run_static_resets() const {
    for (const auto& c : classes_)
        for (const auto& r : c->static_resets) r();
}

std::string demangled_short_name(const std::type_info& t) {
    int status = 0;
    // The demangler returns a malloc'd buffer, which must go back through free once copied. If it
    // fails, the raw type name is used instead.
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && d) ? d : t.name();
    std::free(d);
    // Keep the last name of a qualified one ("qn::Transform" -> "Transform").
    size_t depth = 0, start = 0;
    // A "::" inside template arguments must not count, hence the depth: "qn::Box<qn::Item>" gives
    // start 4 and "Box<qn::Item>", not "Item>".
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') start = i + 2;
    }
    return name.substr(start);
}

namespace {
// Appended rather than "/" + path: g++ 12 at -O3 warns falsely (-Wrestrict) on the other form.
std::string rooted(const Transform* t) {
    std::string s = "/";
    s += t->path();
    return s;
}
}  // namespace

// Null becomes JSON null, which the reference codec reads back as an empty reference. Whatever is
// neither a game object nor a component is written as an asset.
Json describe_reference(const Object* o) {
    if (!o) return nullptr;
    if (auto* go = dynamic_cast<const GameObject*>(o)) return Json{{"ref", rooted(go->transform())}};
    if (auto* c = dynamic_cast<const Component*>(o)) {
        return Json{{"ref", rooted(c->transform())}, {"component", c->class_info() ? c->class_info()->name : "?"}};
    }
    return Json{{"asset", o->object_name()}};
}

// A class named in the JSON takes precedence over `wanted`. The result may be null or of another
// class than the caller wants, so the reference codec casts it and checks again.
Component* pick_component(GameObject* go, const ClassInfo* wanted, const Json& value) {
    if (!go) return nullptr;
    if (value.is_object() && value.contains("component")) {
        const Json& cj = value["component"];
        if (!cj.is_string()) throw FieldError("\"component\" must be a class name");
        const ClassInfo* named = ClassRegistry::instance().find(cj.get<std::string>());
        if (!named) throw FieldError("unknown component type '" + cj.get<std::string>() + "'");
        return go->get_component(*named);
    }
    if (!wanted) return nullptr;
    return go->get_component(*wanted);
}

namespace detail {
namespace {
// Past the float range a number would become infinite.
float finite_float(const Json& j, const char* what) {
    const double d = j.get<double>();
    // Written as a negated test so that NaN, for which every comparison is false, is refused too.
    // 1e39 throws, while 3e38 still fits.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
        throw FieldError(fmt::format("number out of range in a {}: {}", what, json_excerpt(j)));
    return static_cast<float>(d);
}
}  // namespace

// Fills `out` from a list of exactly n numbers or from an object whose one-letter member names are
// looked up in `keys`. n may be at most 4, the size of the local buffers.
void read_floats(float* out, int n, const Json& j, const char* keys, const char* what) {
    if (j.is_array()) {
        if (static_cast<int>(j.size()) != n) throw FieldError(std::string("expected a ") + what + " of " + std::to_string(n) + " numbers");
        // Collected here first, so that a bad number halfway leaves the caller's value untouched.
        float v[4];
        for (int i = 0; i < n; ++i) {
            if (!j[i].is_number()) throw FieldError(std::string("expected numbers in a ") + what);
            v[i] = finite_float(j[i], what);
        }
        for (int i = 0; i < n; ++i) out[i] = v[i];
        return;
    }
    if (j.is_object()) {
        // Members left out read as 0: {"y": 2} as a vector3 gives 0, 2, 0.
        float v[4] = {0, 0, 0, 0};
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            const char* p = k.size() == 1 ? std::strchr(keys, k[0]) : nullptr;
            if (!p || !it.value().is_number()) throw FieldError(std::string("bad ") + what + " member '" + k + "'");
            // The letter's place in `keys` is the index: with "xyz", "z" is stored in v[2].
            v[p - keys] = finite_float(it.value(), what);
        }
        for (int i = 0; i < n; ++i) out[i] = v[i];
        return;
    }
    throw FieldError(std::string("expected a ") + what + ", got " + json_excerpt(j));
}

bool json_is_null(const Json& j) { return j.is_null(); }

size_t list_size(const Json& j) {
    if (!j.is_array()) throw FieldError("expected a list, got " + json_excerpt(j));
    return j.size();
}

size_t list_size_exactly(const Json& j, size_t n) {
    if (!j.is_array() || j.size() != n) throw FieldError("expected a list of " + std::to_string(n));
    return n;
}

// Does no bounds check, so callers take the length from list_size or list_size_exactly first.
const Json& list_at(const Json& j, size_t i) { return j[i]; }

// Set explicitly so that a list without entries is written as [] and not as null.
void make_list(Json& out) { out = Json::array(); }

// The reference holds only until the next append, which may move the entries; the codecs write
// through it at once.
Json& append(Json& list) {
    list.push_back(nullptr);
    return list.back();
}

// Adds a dot only before a member name: "price" at index 2 becomes "[2].price", and "[1]" becomes
// "[2][1]".
void prefix_index(FieldError& e, size_t i) {
    e.where = "[" + std::to_string(i) + "]" + (e.where.empty() || e.where[0] == '[' ? "" : ".") + e.where;
}

// Null JSON is dealt with by the reference codec before it calls this. The form is checked before
// the resolver, so a malformed value is reported as such even where nothing can be resolved.
Object* resolve_reference(const Json& j, RefResolver* r) {
    if (!j.is_object() || (!j.contains("ref") && !j.contains("asset")))
        throw FieldError("expected a reference {\"ref\": ...} or {\"asset\": ...}, got " + json_excerpt(j));
    if (!r) throw FieldError("references cannot be resolved here");
    return r->resolve(j);
}

void wrong_reference(const Json& j) {
    throw FieldError("reference " + json_excerpt(j) + " resolves to nothing of the expected type");
}

void write_reference(const Object* o, Json& out) { out = describe_reference(o); }

void reference_asset_name(const Object* o, AssetNames& out) {
    if (o && !dynamic_cast<const GameObject*>(o) && !dynamic_cast<const Component*>(o)) out.add(o->object_name());
}

namespace {
// Descends through every object and list, so that assets nested in records or lists of records are
// found as well.
void json_asset_names(const Json& j, AssetNames& out) {
    if (j.is_object()) {
        if (auto a = j.find("asset"); a != j.end() && a->is_string()) out.add(a->get<std::string>());
        for (const auto& v : j) json_asset_names(v, out);
    } else if (j.is_array()) {
        for (const auto& v : j) json_asset_names(v, out);
    }
}
}  // namespace

// The fallback for values without a direct scan: it writes the whole value to JSON and searches
// that, which costs more than reference_asset_name.
void written_asset_names(const std::function<void(Json&)>& write, AssetNames& out) {
    Json j;
    write(j);
    json_asset_names(j, out);
}

// Driven by the keys present in the JSON: fields it leaves out keep their current values, and an
// unknown key is an error. Fields are set one by one, so those set before a failure stay changed.
void read_record(void* v, const std::vector<FieldInfo>& fields, const Json& j, RefResolver* r) {
    if (!j.is_object()) throw FieldError("expected a record (object), got " + json_excerpt(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = nullptr;
        // No early exit: if a record binds a name twice, the later binding is used, as it also is
        // in write_record, where it overwrites the earlier value.
        for (const FieldInfo& fi : fields)
            if (fi.name == it.key()) f = &fi;
        if (!f) throw FieldError("unknown field", it.key());
        try {
            f->set(v, it.value(), r);
        } catch (FieldError& e) {
            // Puts the key in front of the inner path. A bad price in the third entry of "items"
            // arrives as "[2].price" and leaves as "items[2].price". The exception is changed in
            // place, so the bare throw passes the longer path on.
            e.where = it.key() + (e.where.empty() ? "" : (e.where[0] == '[' ? "" : ".") + e.where);
            throw;
        }
    }
}

void write_record(const void* v, const std::vector<FieldInfo>& fields, Json& out) {
    // Makes a record without fields come out as {} instead of null.
    out = Json::object();
    for (const FieldInfo& f : fields) f.write(v, out[f.name]);
}

void read_only_field(const std::string& name) { throw FieldError("field is read-only", name); }
}  // namespace detail

void Codec<bool>::read(bool& v, const Json& j, RefResolver*) {
    if (!j.is_boolean()) throw FieldError("expected a bool, got " + json_excerpt(j));
    v = j.get<bool>();
}
void Codec<bool>::write(const bool& v, Json& out) { out = v; }

void Codec<int>::read(int& v, const Json& j, RefResolver*) {
    // A number written with a fraction counts as a float, so 5.0 is refused here although 5 is
    // taken.
    if (!j.is_number_integer()) throw FieldError("expected an int, got " + json_excerpt(j));
    // Unsigned values past the signed range would wrap when read as int64.
    const bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                                             : j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX;
    if (!fits) throw FieldError("int out of range: " + json_excerpt(j));
    v = static_cast<int>(j.get<int64_t>());
}
void Codec<int>::write(const int& v, Json& out) { out = v; }

// Whole numbers are taken too, so 2 and 2.0 read alike.
void Codec<float>::read(float& v, const Json& j, RefResolver*) {
    if (!j.is_number()) throw FieldError("expected a number, got " + json_excerpt(j));
    const double d = j.get<double>();
    // Past the float range it would become infinite and spread through the game's arithmetic.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) throw FieldError("float out of range: " + json_excerpt(j));
    v = static_cast<float>(d);
}
void Codec<float>::write(const float& v, Json& out) { out = v; }

void Codec<std::string>::read(std::string& v, const Json& j, RefResolver*) {
    if (!j.is_string()) throw FieldError("expected a string, got " + json_excerpt(j));
    v = j.get<std::string>();
}
void Codec<std::string>::write(const std::string& v, Json& out) { out = v; }

// This and the two readers below pass the address of x and rely on the other members following it
// directly in memory.
void Codec<Vec2>::read(Vec2& v, const Json& j, RefResolver*) { detail::read_floats(&v.x, 2, j, "xy", "vector2"); }
void Codec<Vec2>::write(const Vec2& v, Json& out) { out = Json::array({v.x, v.y}); }
void Codec<Vec3>::read(Vec3& v, const Json& j, RefResolver*) { detail::read_floats(&v.x, 3, j, "xyz", "vector3"); }
void Codec<Vec3>::write(const Vec3& v, Json& out) { out = Json::array({v.x, v.y, v.z}); }
void Codec<Vec4>::read(Vec4& v, const Json& j, RefResolver*) { detail::read_floats(&v.x, 4, j, "xyzw", "vector4"); }
void Codec<Vec4>::write(const Vec4& v, Json& out) { out = Json::array({v.x, v.y, v.z, v.w}); }

// The JSON form decides the meaning: a list is three Euler angles, an object is a quaternion.
void Codec<Quat>::read(Quat& v, const Json& j, RefResolver*) {
    if (j.is_array()) {
        Vec3 e;
        detail::read_floats(&e.x, 3, j, "xyz", "rotation (Euler degrees)");
        v = euler(e);
        return;
    }
    float q[4];
    detail::read_floats(q, 4, j, "xyzw", "rotation (quaternion)");
    // The constructor takes w first, while q holds x, y, z, w.
    Quat r(q[3], q[0], q[1], q[2]);
    float len = glm::length(r);
    // Refuses a quaternion of all zeros, which could not be normalised. Any other length is scaled
    // to 1: {"z": 1, "w": 1} has length 1.414 and becomes z = w = 0.707, a quarter turn about z.
    if (!(len > 1e-6f)) throw FieldError("rotation quaternion has zero length");
    v = r / len;
}
// Writes the three-number list that read takes as Euler angles, also when the value was first
// given as a quaternion.
void Codec<Quat>::write(const Quat& v, Json& out) {
    Vec3 e = euler_angles(v);
    out = Json::array({e.x, e.y, e.z});
}

void Codec<Color>::read(Color& v, const Json& j, RefResolver*) {
    if (j.is_string()) {
        // Exactly '#' and six or eight hex digits: no signs, blanks, "0x" or missing digits.
        const std::string& s = j.get_ref<const std::string&>();
        const bool shape = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                           std::all_of(s.begin() + 1, s.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; });
        if (!shape) throw FieldError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + json_excerpt(j));
        // Skips the '#' and takes two digits per channel: "#FF8000" gives 255/255 = 1, 128/255 =
        // 0.502 and 0, with alpha 1 for lack of a fourth pair.
        auto byte = [&](size_t i) { return static_cast<float>(std::stoul(s.substr(1 + 2 * i, 2), nullptr, 16)) / 255.0f; };
        v = Color{byte(0), byte(1), byte(2), s.size() == 9 ? byte(3) : 1.0f};
        return;
    }
    // Handled apart because read_floats wants the exact count; alpha is then 1.
    if (j.is_array() && j.size() == 3) {
        float c[3];
        detail::read_floats(c, 3, j, "rgb", "colour");
        v = Color{c[0], c[1], c[2], 1};
        return;
    }
    float c[4] = {0, 0, 0, 1};
    if (j.is_object()) {
        Json k = j;
        // read_floats would fill a missing alpha with 0 and make the colour invisible, so the
        // default is put into a copy first.
        if (!k.contains("a")) k["a"] = 1.0;
        detail::read_floats(c, 4, k, "rgba", "colour");
    } else {
        detail::read_floats(c, 4, j, "rgba", "colour");
    }
    v = Color{c[0], c[1], c[2], c[3]};
}
void Codec<Color>::write(const Color& v, Json& out) { out = Json::array({v.r, v.g, v.b, v.a}); }

namespace {
// The JSON type picks the argument's kind: 1 becomes an Int and 1.0 a Float. This matters later,
// since a lenient match lets an Int stand for a float parameter but not a Float for an int one.
Arg arg_from_json(const Json& j, RefResolver* r) {
    if (j.is_null()) return {};
    if (j.is_boolean()) return Arg(j.get<bool>());
    if (j.is_number_integer()) {
        int i = 0;
        // Goes through the codec for its range check.
        Codec<int>::read(i, j, nullptr);
        return Arg(i);
    }
    if (j.is_number_float()) {
        float f = 0;
        Codec<float>::read(f, j, nullptr);
        return Arg(f);
    }
    if (j.is_string()) return Arg(j.get<std::string>());
    if (j.is_object() && j.contains("ref")) {
        if (!r) throw FieldError("references cannot be resolved here");
        Object* o = r->resolve(j);
        auto* go = dynamic_cast<GameObject*>(o);
        if (!go) throw FieldError("argument reference resolves to no object");
        if (j.contains("component")) {
            // No class is wanted here, so only the one named under "component" can be picked.
            Component* c = pick_component(go, nullptr, j);
            if (!c) throw FieldError("argument reference names a component the object lacks");
            return Arg(c);
        }
        return Arg(go);
    }
    throw FieldError("unsupported argument " + json_excerpt(j));
}

Json arg_to_json(const Arg& a) {
    switch (a.kind()) {
        case ArgKind::None: return nullptr;
        case ArgKind::Int: return a.as_int();
        case ArgKind::Float: return a.as_float();
        case ArgKind::Bool: return a.as_bool();
        case ArgKind::String: return a.as_string();
        case ArgKind::Object: return describe_reference(a.as_object());
        // Both kinds are written with their class name beside the object's path, which tells them
        // from the object itself.
        case ArgKind::Transform:
        case ArgKind::Component: return describe_reference(a.as_component());
    }
    return nullptr;
}
}  // namespace

// Builds the calls in a local list and moves it into `v` at the end, so an error in one call
// leaves the event as it was. `where` names the failing call by its index, as in "[0]".
void Codec<SceneEvent>::read(SceneEvent& v, const Json& j, RefResolver* r) {
    if (!j.is_array()) throw FieldError("expected a list of calls [{\"target\", \"op\", ...}]");
    std::vector<SceneEventCall> calls;
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& c = j[i];
        const std::string where = fmt::format("[{}]", i);
        if (!c.is_object()) throw FieldError("expected a call object", where);
        for (auto it = c.begin(); it != c.end(); ++it) {
            // Refuses misspelt keys, which would otherwise be ignored without a word.
            if (it.key() != "target" && it.key() != "component" && it.key() != "op" && it.key() != "arg")
                throw FieldError("unknown key '" + it.key() + "' in a call", where);
        }
        if (!c.contains("target") || !c.contains("op") || !c["op"].is_string())
            throw FieldError("a call needs \"target\" and \"op\"", where);
        SceneEventCall call;
        if (!r) throw FieldError("references cannot be resolved here", where);
        Object* o = r->resolve(c["target"]);
        GameObject* go = dynamic_cast<GameObject*>(o);
        if (!go) throw FieldError("call target resolves to no object", where);
        call.target = go;
        call.operation = c["op"].get<std::string>();
        if (c.contains("component")) {
            if (!c["component"].is_string()) throw FieldError("\"component\" must be a class name", where);
            call.component = c["component"].get<std::string>();
        }
        // The object itself takes "SetActive" with a flag.
        const bool on_object = call.component == "GameObject";
        if (on_object && (call.operation != "SetActive" || !c.contains("arg") || !c["arg"].is_boolean()))
            throw FieldError("an object takes only \"SetActive\" with a flag", where);
        if (!on_object && !call.component.empty()) {
            const ClassInfo* ci = ClassRegistry::instance().find(call.component);
            // The component filter further down dereferences the same lookup, so an unknown class
            // must stop here.
            if (!ci) throw FieldError("unknown component type '" + call.component + "'", where);
            if (!go->get_component(*ci)) throw FieldError("target has no " + call.component, where);
        }
        // The matching operation of every component that binds one; with no component named,
        // several may match.
        std::vector<const OpInfo*> bound;
        for (const auto& comp : go->components()) {
            if (on_object) break;
            const ClassInfo* ci = comp->class_info();
            const OpInfo* op = ci ? ci->find_op(call.operation) : nullptr;
            if (!op) continue;
            // A component passes if its class has the given name or derives from the class of that
            // name.
            if (!call.component.empty() && ci->name != call.component &&
                !ClassRegistry::instance().find(call.component)->is_instance(comp.get()))
                continue;
            bound.push_back(op);
        }
        if (!on_object && bound.empty())
            throw FieldError("no component of the target binds operation '" + call.operation + "'", where);
        if (c.contains("arg")) {
            try {
                call.arg = arg_from_json(c["arg"], r);
            } catch (FieldError& e) {
                // Replaces whatever path the error had, giving for example "[0].arg".
                e.where = where + ".arg";
                throw;
            }
            // Found now rather than at the first tap.
            std::span<const Arg> args(&*call.arg, call.arg->is_none() ? 0 : 1);
            // For a call on the object itself `bound` is empty and none_of would be true, so that
            // case has to be left out. Otherwise one operation that takes the argument is enough.
            if (!on_object &&
                std::none_of(bound.begin(), bound.end(), [&](const OpInfo* op) { return op->accepts(args, true); }))
                throw FieldError("operation '" + call.operation + "' cannot take the argument " + json_excerpt(c["arg"]),
                                 where + ".arg");
        }
        calls.push_back(std::move(call));
    }
    v.calls = std::move(calls);
}

void Codec<SceneEvent>::write(const SceneEvent& v, Json& out) {
    Json a = Json::array();
    for (const SceneEventCall& c : v.calls) {
        Json o{{"target", describe_reference(c.target.get())}, {"op", c.operation}};
        // The optional keys are written only when set, since read treats an absent component or
        // argument differently from one that is given.
        if (!c.component.empty()) o["component"] = c.component;
        if (c.arg) o["arg"] = arg_to_json(*c.arg);
        a.push_back(std::move(o));
    }
    out = std::move(a);
}

}  // namespace qn
