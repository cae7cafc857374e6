#pragma once
// The reward popup's widgets and the two licence cards (the popup's and the phone's), with the licence
// states read at the hub's start.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <string>
#include <vector>

namespace qn {

class Animator;
class Image;
class Sprite;
class Text;

struct Driving_licence_sources {
    std::vector<Ref<Text>> my_licences;    // the phone's card, one text per licence
    std::vector<Ref<Text>> cong_licences;  // the popup's card; its length is the number of licences
    std::vector<Ref<Text>> my_name;
    std::vector<Ref<Text>> my_first_name;
    std::vector<Ref<Image>> image_icon;
    Ref<Animator> anim_driving_licence_cong;  // the popup panel is two levels above it
    Ref<Text> text_congratulation;
    Ref<Text> text_cong_des;
    Ref<Text> text_money;
    Ref<Text> text_cong_ok;
    Ref<Image> image_cong_money;
    Ref<Image> image_cong_work;
    Ref<Image> image_plus;
    Ref<Image> image_arrow;
    Ref<Image> image_licence;
    Ref<Image> image_buy_building;
    Ref<Image> image_dream;
    Ref<Sprite> sprite_buy_building;  // kinds 5 and 6: the caller sets it before the request
    std::string name_buy_building;

    // Licence states: 0 not paid, 1 fee paid, 2 exam passed and not yet shown, 3 owned.
    static constexpr int kPassed = 2;
    static constexpr int kOwned = 3;
    static std::string licence_key(size_t i) { return "DrLicence" + std::to_string(i); }

    // Reads every licence's state: a passed one becomes owned without a popup; one not owned is hidden.
    void Start_driving_licences();
    // Shows or hides licence i on both cards (an entry missing on a card is skipped).
    void Show_licence(size_t i, bool on);
    int state(size_t i) const { return i < licence_state.size() ? licence_state[i] : 0; }
    void set_state(size_t i, int v);
    size_t count() const { return cong_licences.size(); }

    static void bind(RecordBinder<Driving_licence_sources>& b);

 private:
    std::vector<int> licence_state;
};

}  // namespace qn
