/*
 * Gives each object a table slot and a fresh generation number, then empties the slot on
 * destruction and queues it for the next object.
 */
#include "platform/engine/Object.hpp"

namespace qn {
namespace detail {
namespace {
std::vector<uint32_t>& free_slots() {
    static std::vector<uint32_t> f;
    return f;
}
uint32_t next_generation() {
    static uint32_t g = 0;
    if (++g == 0) g = 1;  // 0 means "unset"
    return g;
}
}  // namespace
}  // namespace detail

Object::Object() {
    auto& slots = detail::object_slots();
    auto& free = detail::free_slots();
    if (!free.empty()) {
        slot_ = free.back();
        free.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    gen_ = detail::next_generation();
    slots[slot_] = {this, gen_};
}

Object::~Object() {
    // Generation 0 matches no set Ref, so handles read as none even before the slot is reused.
    detail::object_slots()[slot_] = {nullptr, 0};
    detail::free_slots().push_back(slot_);
}

}  // namespace qn
