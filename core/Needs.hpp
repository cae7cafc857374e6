#pragma once
// The player's needs. Hunger and energy are class-level: every part of the game reads the one value.
// The decay, the rises and the bars come with the aims component that owns the record.
#include "platform/engine/Binding.hpp"

namespace qn {

struct Needs {
    static inline float amount_hungry = 1;  // 0 to 1, 1 fed
    static inline float amount_energy = 1;  // 0 to 1, 1 rested
    float amount_mood = 1;

    // Gates and the tired slow-down test against this: a need at or below it counts as low.
    static constexpr float kLowThreshold = 0.15f;

    // Back to rested and fed, for a fresh App.
    static void reset_shared();

    static void bind(RecordBinder<Needs>& b) { b.field("amount_mood", &Needs::amount_mood); }
};

}  // namespace qn
