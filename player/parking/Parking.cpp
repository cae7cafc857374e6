/*
 * Runs the parking check shared by the embedded record and the component. start_common() fetches
 * the texts and places the panel, bind_points() supplies the corner points, and step() is then
 * called once a frame. A step counts the rays that hit and goes one of three ways: done, holding,
 * or not fully inside. The hold timer carries over between steps and goes back to 0 as soon as a
 * corner misses. isWork repeats the returned answer, and false means the vehicle is parked.
 */
#include "player/parking/Parking.hpp"

#include "core/hub/UI_element.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/math/Math.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "player/parking/Parking_manager.hpp"

#include <string>

namespace qn {

namespace {

// Calls set_active() just on a real change, as step() asks for the same state frame after frame.
void show(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get(); g && g->active_self() != on) g->set_active(on);
}
GameObject* parent_object(const Ref<Image>& img) {
    Image* i = img.get();
    Transform* p = i ? i->transform()->parent() : nullptr;
    return p ? p->game_object() : nullptr;
}
void fill(const Ref<Image>& img, float v) {
    if (Image* i = img.get()) i->set_fill_amount(v);
}
void label(const Ref<Text>& t, const std::string& s) {
    if (Text* x = t.get()) x->text = s;
}
void play(const Ref<Animator>& a, std::string_view state) {
    if (Animator* an = a.get()) an->Play(state);
}

}  // namespace

// A template because the record and the component use different binder types; one list keeps their
// field names the same.
template <class B>
void bind_parking_fields(B& b) {
    b.field("isWork", &ParkingState::isWork);
    b.field("layerMask", &ParkingState::layerMask);
    b.field("raycastPoint", &ParkingState::raycastPoint);
    b.field("hit_count", &ParkingState::hit_count);
    b.field("image_parking", &ParkingState::image_parking);
    b.field("image_parking_hold", &ParkingState::image_parking_hold);
    b.field("text_hold", &ParkingState::text_hold);
    b.field("panel_parking", &ParkingState::panel_parking);
    b.field("anim", &ParkingState::anim);
    b.field("name_hold", &ParkingState::name_hold);
    b.field("name_complete", &ParkingState::name_complete);
    b.field("timer", &ParkingState::timer);
}

void ParkingState::bind_fields(RecordBinder<Parking>& b) { bind_parking_fields(b); }
void ParkingState::bind_fields(Binder<Parking_manager>& b) { bind_parking_fields(b); }

void ParkingState::start_common() {
    name_hold = LocalizationService::get("Hold");
    name_complete = LocalizationService::get("Completed");
    show(panel_parking, false);
    // The objects switched on and off are the parents of the two fill images, so whatever else
    // hangs under them goes along.
    parking = parent_object(image_parking);
    parking_hold = parent_object(image_parking_hold);
    GameObject* cam = main_camera_object();
    scr_UI_element = cam ? cam->get_component<UI_element>() : nullptr;
    // The panel hangs under the HUD layer that holds the money text.
    UI_element* hub = scr_UI_element.get();
    GameObject* panel = panel_parking.get();
    Text* money = hub ? hub->text_player_money.get() : nullptr;
    if (panel && money && money->transform()->parent()) {
        panel->transform()->set_parent(money->transform()->parent(), false);
        panel->transform()->set_local_scale({1, 1, 1});
        if (auto* rt = dynamic_cast<RectTransform*>(panel->transform())) rt->set_anchored_position({0, -156});
    }
}

void ParkingState::bind_points(const std::vector<Ref<Transform>>& points) {
    raycastPoint = points;
    // One hit record per corner point, because step() writes to hits[i] by the point's index.
    hits.assign(points.size(), RaycastHit{});
    fill(image_parking, 0);
    fill(image_parking_hold, 0);
}

bool ParkingState::step(bool with_panel) {
    const float dt = Time::delta_time();
    hit_count = 0;
    // raycastPoint is also a bound field and can be filled without bind_points(), so the sizes are
    // matched again here.
    if (hits.size() != raycastPoint.size()) hits.assign(raycastPoint.size(), RaycastHit{});
    for (size_t i = 0; i < raycastPoint.size(); ++i) {
        Transform* p = raycastPoint[i].get();
        // An unbound point casts no ray but still counts in the total, so the check cannot succeed
        // while one is missing.
        if (p && Physics::Raycast(p->position(), {0, -1, 0}, hits[i], kRayLength, layerMask)) ++hit_count;
    }
    // No corner point bound: nothing stands in the spot.
    const bool all = !raycastPoint.empty() && hit_count == static_cast<int>(raycastPoint.size());
    if (all) {
        // Tested before this frame's time is added, so completion comes one step after the time is
        // full: at 0.5 s a step, the sixth brings the timer to 3 and the seventh returns false.
        if (timer >= kHoldSeconds) {
            label(text_hold, name_complete);
            play(anim, "Null");
            show(parking, false);
            show(parking_hold, false);
            if (with_panel) show(panel_parking, false);
            // The timer is left as it is, so stepping on with all corners inside keeps answering
            // false.
            isWork = false;
            return isWork;
        }
        fill(image_parking, 1);
        label(text_hold, name_hold);
        play(anim, "Blink");
        show(parking, true);
        show(parking_hold, true);
        if (with_panel) show(panel_parking, true);
        timer += dt;
        // The bar is the held share of the time: 1.5 s of 3 fills it to 0.5.
        fill(image_parking_hold, timer / kHoldSeconds);
        isWork = true;
        return isWork;
    }
    Image* inside = image_parking.get();
    const float target = raycastPoint.empty() ? 0 : static_cast<float>(hit_count) / raycastPoint.size();
    // The bar glides toward the share of corners inside. With 3 of 4 hits the target is 0.75; at
    // dt 0.02 a bar at 0.35 moves by 0.04 of the gap to 0.366, and the label, cut to a whole
    // number, reads "36 %".
    const float f = inside ? lerp(inside->fill_amount(), target, 2 * dt) : 0;
    fill(image_parking, f);
    label(text_hold, std::to_string(static_cast<int>(f * 100)) + " %");
    if (Animator* a = anim.get(); a && a->game_object()->active_in_hierarchy()) a->Play("Null");
    show(parking, true);
    show(parking_hold, false);
    // The hold has to be unbroken: one missed corner loses the time gathered so far.
    timer = 0;
    fill(image_parking_hold, 0);
    // Hides the panel while next to nothing is inside; this applies whatever with_panel says.
    show(panel_parking, f > 0.01f);
    isWork = true;
    return isWork;
}

}  // namespace qn
