/*
 * Prices one taxi destination and sells the ride to it. CalculateCost must run first, as it turns
 * the distance into the cost that Buy charges; until then cost is kUnpriced. A click goes to Buy,
 * which checks the money, then whether the ride can be taken, and only then pays and raises
 * buttonEvent.
 */
#include "jobs/taxi/TaxiCall_UI.hpp"

#include "jobs/taxi/TaxiCall_manager.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/math/NumberText.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

#include <string>

namespace qn {

void TaxiCall_UI::bind(Binder<TaxiCall_UI>& b) {
    b.field("icon", &TaxiCall_UI::icon);
    b.field("text_cost", &TaxiCall_UI::text_cost);
    b.field("text_range", &TaxiCall_UI::text_range);
    b.field("destinationPoint", &TaxiCall_UI::destinationPoint);
    b.field("cost", &TaxiCall_UI::cost);
    b.field("buttonEvent", &TaxiCall_UI::buttonEvent);
    b.op("Buy", &TaxiCall_UI::Buy);
}

int TaxiCall_UI::range_of(float distance) { return round_to_int(distance * 0.5f); }

// With a multiplier of 0.5, a distance of 300 gives range 150 and fare 75. A distance of 60 gives
// range 30 and 15, which is raised to 20.
int TaxiCall_UI::fare_of(int range, float multiplier) {
    const int fare = round_to_int(static_cast<float>(range) * multiplier);
    return fare <= kMinimumFare ? kMinimumFare : fare;
}

void TaxiCall_UI::CalculateCost(float multiplier, Vec3 position) {
    const Transform* to = destinationPoint.get();
    if (!to) return;
    const int h = range_of(distance(position, to->position()));
    cost = fare_of(h, multiplier);
    if (Text* t = text_cost.get()) t->text = std::to_string(cost) + " $";
    // The label divides the halved range by 100, so a distance of 300 reads as 1.5 km.
    if (Text* t = text_range.get()) t->text = to_text(static_cast<float>(h) / 100.0f) + "km";
}

void TaxiCall_UI::Buy() {
    Transform* to = destinationPoint.get();
    if (!to) return;
    GameObject* cam = main_camera_object();
    if (Prefs::get_int("player_money") < cost) {
        if (cam) cam->send_message("Not_enough_player_money", {}, SendMode::Optional);
        return;
    }
    // Money is taken only for a ride that will happen: a service busy with one, or without a taxi or
    // a player to seat, takes none.
    bool taken = !buttonEvent.listeners.empty();
    // A listener cannot be asked, so having one is enough. A manager must answer ready_for_ride,
    // and one that agrees will do.
    for (const Ref<TaxiCall_manager>& t : buttonEvent.targets)
        if (const TaxiCall_manager* m = t.get(); m && m->ready_for_ride()) taken = true;
    if (!taken) {
        log_error("TaxiCall_UI '{}': no ride service can take the ride now; nothing is paid", object_name());
        return;
    }
    Prefs::set_int("player_money", Prefs::get_int("player_money") - cost);
    const Image* picture = icon.get();
    buttonEvent.invoke(to, picture ? picture->sprite.get() : nullptr);
}

void TaxiCall_UI::OnPointerClick(const PointerEventData&) { Buy(); }

}  // namespace qn
