#pragma once
// Every engine object (game objects, components, assets) has a slot in one table, so that a `Ref<T>`
// reads as none once its target is gone, with no ownership and no atomic counts.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace qn {

class Object {
 public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Name as shown in logs and paths: a game object's name, a component's object name, an asset's name.
    virtual std::string object_name() const { return {}; }

    uint32_t slot_index() const { return slot_; }
    uint32_t slot_generation() const { return gen_; }

 private:
    uint32_t slot_;
    uint32_t gen_;
};

namespace detail {
struct ObjectSlot {
    Object* ptr = nullptr;
    uint32_t gen = 0;
};
// Process-wide: a Ref made under one App stays safe to test under the next. Inline: every Ref read
// goes through it.
inline std::vector<ObjectSlot>& object_slots() {
    static std::vector<ObjectSlot> slots(1);  // slot 0 is never used
    return slots;
}
}  // namespace detail

// A handle to an object that reads as none once the object is destroyed. Copy freely; store it instead
// of a raw pointer whenever the target may go away across frames.
template <class T>
class Ref {
 public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { assign(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        assign(static_cast<T*>(other.get()));
    }

    T* get() const {
        if (gen_ == 0) return nullptr;
        const detail::ObjectSlot& s = detail::object_slots()[index_];
        return s.gen == gen_ ? static_cast<T*>(s.ptr) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    void reset() { index_ = 0; gen_ = 0; }
    // True when the handle was never set (as opposed to set to an object that has gone).
    bool is_unset() const { return gen_ == 0; }

    template <class U>
    bool operator==(const Ref<U>& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
    void assign(T* p) {
        if (p) {
            const Object* o = p;
            index_ = o->slot_index();
            gen_ = o->slot_generation();
        } else {
            index_ = 0;
            gen_ = 0;
        }
    }
    uint32_t index_ = 0;
    uint32_t gen_ = 0;
};

}  // namespace qn
