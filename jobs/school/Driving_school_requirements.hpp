#pragma once
// What one licence's exam asks: the time on the clock, the cone allowance, the vehicle, the course.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"
#include "platform/math/Math.hpp"

#include <vector>

namespace qn {

class GameObject;
class Template;

struct Driving_school_requirements {
    static void bind(RecordBinder<Driving_school_requirements>& b);

    float time = 60;
    // The cone counter's start: each hit lowers it, the hit that brings it to 0 or below stops the
    // exam; 0 shows no counter and the first hit stops it.
    int cones = 0;
    Ref<Template> vehicle_prefab;
    Vec3 spawn_offset{0, 0, 0};
    Ref<GameObject> go_cones;
    // In course order, under one parent.
    std::vector<Ref<GameObject>> way_trigger_points;
    std::vector<Ref<GameObject>> parking_places;
};

}  // namespace qn
