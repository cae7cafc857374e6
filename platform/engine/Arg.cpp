/*
 * Gives a tagged message argument its object-typed constructors and readers, and keeps the
 * process-wide table that turns message names into small ids. A reader checks the stored kind
 * before casting the shared reference, so asking for the wrong kind yields null. For names, a hash
 * picks a starting slot, probing finds the entry, and interning appends the name when probing
 * finds nothing. Ids index the list of names, which is how an id is turned back into text.
 */
#include "platform/engine/Arg.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/math/Math.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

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
// A Transform passed as a plain Component still gets the Transform kind, so as_transform works on
// it. A null pointer fails the cast and is stored as Component.
Arg::Arg(Component* c) : kind_(dynamic_cast<Transform*>(c) ? ArgKind::Transform : ArgKind::Component), ref_(c) {}

GameObject* Arg::as_object() const {
    return kind_ == ArgKind::Object ? static_cast<GameObject*>(ref_.get()) : nullptr;
}
Transform* Arg::as_transform() const {
    return kind_ == ArgKind::Transform ? static_cast<Transform*>(ref_.get()) : nullptr;
}
// Resolves an object or a transform to a transform; a Component argument gives null, even if its
// object has one.
Transform* Arg::object_transform() const {
    if (kind_ == ArgKind::Object) {
        GameObject* o = as_object();
        return o ? o->transform() : nullptr;
    }
    return as_transform();
}
// Accepts both kinds because a Transform is a Component too.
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
            // A reference that yields null reads the same as an argument of kind None.
            Object* o = ref_.get();
            return o ? o->object_name() : "none";
        }
    }
    return {};
}

namespace {
// Hashed on every send by name: eight bytes at a time, the last chunk overlapping the one before, since
// the names are short words.
uint64_t load8(const char* p) {
    uint64_t w;
    // memcpy allows a load from any address, where a pointer cast would need alignment.
    std::memcpy(&w, p, 8);
    return w;
}
uint32_t load4(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}
uint64_t mix(uint64_t h, uint64_t w) {
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    // Multiplication carries only upward, so the high half is folded down into the low bits, which
    // the table's mask selects.
    return h ^ (h >> 32);
}
uint64_t name_hash(std::string_view s) {
    const char* p = s.data();
    size_t n = s.size();
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    if (n >= 8) {
        const char* last = p + n - 8;
        // For 11 bytes the loop reads bytes 0-7 and the final load reads 3-10; for exactly 8 the
        // loop does not run.
        for (; p < last; p += 8) h = mix(h, load8(p));
        h = mix(h, load8(last));
    } else if (n >= 4) {
        h = mix(h, (uint64_t{load4(p)} << 32) | load4(p + n - 4));
    } else if (n > 0) {
        const auto byte = [&](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])}; };
        // Lengths 1, 2 and 3 read bytes 0,0,0, then 0,1,1, then 0,1,2. "a" and "aa" gather the
        // same bytes and differ only through the length in the seed.
        h = mix(h, byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16);
    }
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

// Names by id, in a deque so that message_name's references and the table's character pointers stay
// put; open addressing (a power of two, half full at most) from name to id, an entry carrying what a
// lookup compares so that a miss never leaves the table.
struct Interned {
    struct Entry {
        uint64_t hash = 0;
        const char* chars = nullptr;
        uint32_t size = 0;
        MessageId id = 0;  // 0: empty
    };
    // Element 0 is a placeholder, so real names start at id 1 and 0 can mean "not found".
    std::deque<std::string> names{""};
    std::vector<Entry> table;
    size_t mask = 0;

    MessageId find(std::string_view name, uint64_t h) const {
        // Before the first add there is no slot to probe. Afterwards the loop ends because the
        // table always keeps empty slots.
        if (table.empty()) return 0;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Entry& e = table[i];
            if (e.id == 0) return 0;
            if (e.hash == h && e.size == name.size() && std::memcmp(e.chars, name.data(), name.size()) == 0) return e.id;
        }
    }
    void place(const Entry& e) {
        size_t i = e.hash & mask;
        while (table[i].id != 0) i = (i + 1) & mask;
        table[i] = e;
    }
    // The name must not be in the table yet: nothing here checks for a duplicate.
    MessageId add(std::string_view name, uint64_t h) {
        const auto id = static_cast<MessageId>(names.size());
        const std::string& stored = names.emplace_back(name);
        const Entry entry{h, stored.data(), static_cast<uint32_t>(stored.size()), id};
        // The count includes the placeholder and the new name: the 32nd real name makes it 33, and
        // 66 > 64 grows the table to 128. Entries are placed again because the mask changed, using
        // their stored hashes.
        if (names.size() * 2 > table.size()) {
            std::vector<Entry> old = std::move(table);
            table.assign(std::max<size_t>(64, old.size() * 2), Entry{});
            mask = table.size() - 1;
            for (const Entry& e : old)
                if (e.id != 0) place(e);
        }
        place(entry);
        return id;
    }
};
[[gnu::always_inline]] inline Interned& interned() {
    // Built on first use, so names can be interned during static initialization of other files.
    static Interned t;
    return t;
}
}  // namespace

MessageId intern_message(std::string_view name) {
    Interned& t = interned();
    const uint64_t h = name_hash(name);
    if (MessageId id = t.find(name, h)) return id;
    return t.add(name, h);
}

// Looks up without interning, so an unknown name returns 0. Only hits are remembered, since a
// missed name may be interned later.
MessageId detail::find_message_slow(std::string_view name) {
    Interned& t = interned();
    const MessageId id = t.find(name, name_hash(name));
    if (id != 0) recent_names[recent_slot(name)] = {name.data(), t.names[id].data(), name.size(), id};
    return id;
}

// The reference stays valid after later interning; an id past the end gives "?".
const std::string& message_name(MessageId id) {
    const Interned& t = interned();
    static const std::string unknown = "?";
    return id < t.names.size() ? t.names[id] : unknown;
}

}  // namespace qn
