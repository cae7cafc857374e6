/*
 * Ties the string keys of one exam's settings to the members of the record.
 */
#include "jobs/school/Driving_school_requirements.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/scene/Template.hpp"

namespace qn {

// The keys are plain strings, so renaming a member does not rename its key, and data written with
// the old key still fits.
void Driving_school_requirements::bind(RecordBinder<Driving_school_requirements>& b) {
    b.field("time", &Driving_school_requirements::time);
    b.field("cones", &Driving_school_requirements::cones);
    b.field("vehicle_prefab", &Driving_school_requirements::vehicle_prefab);
    b.field("spawn_offset", &Driving_school_requirements::spawn_offset);
    b.field("go_cones", &Driving_school_requirements::go_cones);
    b.field("way_trigger_points", &Driving_school_requirements::way_trigger_points);
    b.field("parking_places", &Driving_school_requirements::parking_places);
}

}  // namespace qn
