#include "platform/register.hpp"

#include "platform/engine/Binding.hpp"

// Each folder of the engine layer that has component classes or asset kinds declares
// register_<folder>_classes() in its register.hpp; a new folder adds its line here.
#include "platform/ads/register.hpp"
#include "platform/anim/register.hpp"
#include "platform/audio/register.hpp"
#include "platform/nav/register.hpp"
#include "platform/physics/register.hpp"
#include "platform/render/register.hpp"
#include "platform/scene/register.hpp"
#include "platform/traffic/register.hpp"
#include "platform/ui/register.hpp"
#include "platform/vehicles/register.hpp"

namespace qn {

void register_platform_classes() {
    register_engine_classes();
    register_scene_classes();
    register_ui_classes();
    register_anim_classes();
    register_audio_classes();
    register_render_classes();
    register_physics_classes();
    register_nav_classes();
    register_vehicles_classes();
    register_traffic_classes();
    register_ads_classes();
}

}  // namespace qn
