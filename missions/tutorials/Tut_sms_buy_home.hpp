#pragma once
// A story step: after a quiet spell it sends text message 3, the offer to buy a home; once the player
// has read it, it marks two places on the minimap border and hands over to the next step. A player who
// already owns a home skips it.
#include "platform/engine/Component.hpp"

namespace qn {

class Map_manager;
class UI_element;

class Tut_sms_buy_home : public Component {
 public:
    static void bind(Binder<Tut_sms_buy_home>& b);

    // The message this step sends.
    static constexpr int kMessage = 3;

    Ref<UI_element> scr_UI_element;
    Ref<Map_manager> scr_Map_manager;
    // 0 idle or waiting, 1 ready to deliver, 2 waiting for the message to be read.
    int state = 0;

    void Start() override;
    void Update() override;

 private:
    Routine pause();
    Routine pause_sms();
    void advance_story();
    bool popup_showing() const;
    bool done_ = false;
};

}  // namespace qn
