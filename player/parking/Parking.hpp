#pragma once
// A parking check: rays straight down from the vehicle's corner points must all hit a parking spot's
// collider, and keep hitting for 3 s. A HUD panel shows how much of the vehicle is inside, then a
// blinking "hold" label with a bar filling over the 3 s, then "completed". `Parking` is the record a
// job embeds and steps itself; `Parking_manager` (on the main camera) is the same check as a component.
//
// Without any corner point bound nothing can be inside: the check keeps answering "not parked".
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"
#include "platform/physics/PhysicsTypes.hpp"

#include <string>
#include <vector>

namespace qn {

class Animator;
class GameObject;
class Image;
class Text;
class Transform;
class UI_element;

// The check's fields and its step, shared by the record and the component.
struct ParkingState {
    static constexpr float kHoldSeconds = 3;
    static constexpr float kRayLength = 5;

    bool isWork = false;
    int layerMask = 0;
    std::vector<Ref<Transform>> raycastPoint;
    int hit_count = 0;
    std::vector<RaycastHit> hits;
    Ref<Image> image_parking;
    Ref<Image> image_parking_hold;
    Ref<Text> text_hold;
    Ref<GameObject> panel_parking;
    Ref<Animator> anim;
    std::string name_hold;
    std::string name_complete;
    Ref<GameObject> parking;
    Ref<GameObject> parking_hold;
    float timer = 0;
    Ref<UI_element> scr_UI_element;

    // The shared step; `with_panel` shows and hides the panel in the holding and complete branches too.
    bool step(bool with_panel);
    void start_common();
    void bind_points(const std::vector<Ref<Transform>>& points);

    // Both binders' fields (defined in Parking.cpp, where the referenced types are complete).
    static void bind_fields(RecordBinder<struct Parking>& b);
    static void bind_fields(Binder<class Parking_manager>& b);
};

struct Parking : ParkingState {
    static void bind(RecordBinder<Parking>& b) { bind_fields(b); }

    void Start() { start_common(); }
    void GetRayPoints(const std::vector<Ref<Transform>>& points) { bind_points(points); }
    // One step; false once the vehicle has stood in the spot for 3 s.
    bool Update() { return step(false); }
};


}  // namespace qn
