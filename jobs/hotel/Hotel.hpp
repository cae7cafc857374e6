#pragma once
// The hotel lobby's script: when the lobby is created it seats up to three guests by day and puts
// either a pair of talkers at a random spot or a guest on the phone, at any hour. Its presence on the
// current interior is also what tells that the player is in the hotel.
#include "missions/tutorials/HotelLink.hpp"

#include <vector>

namespace qn {

class Animator;
class UI_element;

class Hotel : public HotelLink {
 public:
    static void bind(Binder<Hotel>& b);

    // 0 to 2 the seated guests, 3 and 4 the talking pair, 5 the guest on the phone.
    std::vector<Ref<Animator>> anim_visitors;
    std::vector<Ref<Transform>> visitor_random_points;
    Ref<UI_element> scr_UI_element;

    void Start() override;

    // Seated guests only between these hours (exclusive).
    static constexpr float kDayFrom = 6.5f;
    static constexpr float kDayTo = 21.0f;

 private:
    Animator* visitor(size_t i) const;
};

}  // namespace qn
