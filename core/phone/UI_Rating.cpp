/*
 * Takes a star rating, records that it was given and retires the message that carried it. The
 * confirm button stays hidden until a star is chosen, so fill_Rate is set before ButtonApply can
 * be reached through it.
 */
#include "core/phone/UI_Rating.hpp"

#include "core/phone/SMS.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/input/Application.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Image.hpp"

namespace qn {

void UI_Rating::bind(Binder<UI_Rating>& b) {
    b.field("ButtonOK", &UI_Rating::ButtonOK);
    b.field("Stars", &UI_Rating::Stars);
    b.field("fill_Rate", &UI_Rating::fill_Rate);
    b.op("Button_Stars", &UI_Rating::Button_Stars);
    b.op("ButtonApply", &UI_Rating::ButtonApply);
    b.op("OnlyFor_Ostrel", &UI_Rating::OnlyFor_Ostrel);
    b.op("ButtonFinish", &UI_Rating::ButtonFinish);
}

void UI_Rating::Start() {
    for (Ref<Image>& s : Stars)
        if (Image* i = s.get()) i->set_fill_amount(0);
    if (GameObject* ok = ButtonOK.get()) ok->set_active(false);
}

void UI_Rating::Button_Stars(int k) {
    if (GameObject* ok = ButtonOK.get()) ok->set_active(true);
    fill_Rate = static_cast<float>(k);
    // Star i gets k - i: for k = 3 the five values are 3, 2, 1, 0 and -1, so the chosen stars get
    // at least 1 and the rest 0 or less.
    for (size_t i = 0; i < Stars.size(); ++i)
        if (Image* s = Stars[i].get()) s->set_fill_amount(static_cast<float>(k) - static_cast<float>(i));
}

void UI_Rating::ButtonApply() {
    Prefs::set_int("isRating", 1);
    if (fill_Rate >= 4)
        Application::open_url("market://details?id=" + Settings::get_string("store_second_game_package_id"));
    OnlyFor_Ostrel();
}

void UI_Rating::OnlyFor_Ostrel() {
    // Needs the SMS component on this same object. State 3 also deactivates that object, so the
    // panel closes with it.
    if (SMS* m = get_component<SMS>()) m->Save_state(3);
}

void UI_Rating::ButtonFinish() { game_object()->app().destroy(game_object()); }

}  // namespace qn
