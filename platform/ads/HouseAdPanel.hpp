#pragma once
// The look of a house ad on show: a panel made from a template, with its texts and buttons. The ad
// tells it what to show each frame; its buttons tell the ad.
#include "platform/engine/GameObject.hpp"

#include <memory>
#include <string>

namespace qn {

class AdUnit;
class Text;

class HouseAdPanel : public Component {
 public:
    static void bind(Binder<HouseAdPanel>& b);

    Ref<Text> text_title;
    Ref<Text> text_body;
    Ref<Text> text_countdown;
    Ref<GameObject> button_close;
    Ref<GameObject> button_more;
    // Text keys; "{0}" in the countdown texts stands for the seconds left.
    std::string key_title;
    std::string key_body;
    std::string key_countdown;
    std::string key_done;
    // The buttons' labels (the first text inside each button).
    std::string key_close;
    std::string key_more;

    void attach(std::shared_ptr<AdUnit> unit);
    // The countdown label with the seconds left (or the done text when `done`), the close button.
    void show_state(int seconds_left, bool done, bool can_close);

    void Awake() override;
    void Button_close();
    void Button_more();

 private:
    std::weak_ptr<AdUnit> unit_;
    int shown_seconds_ = -1;
    bool shown_done_ = false;
};

}  // namespace qn
