#include "platform/register.hpp"

#include "platform/engine/Binding.hpp"

// Each folder of the engine layer that has component classes or asset kinds declares
// register_<folder>_classes() in its register.hpp.
#if __has_include("platform/scene/register.hpp")
#include "platform/scene/register.hpp"
#define QN_HAS_SCENE 1
#endif
#if __has_include("platform/ui/register.hpp")
#include "platform/ui/register.hpp"
#define QN_HAS_UI 1
#endif
#if __has_include("platform/anim/register.hpp")
#include "platform/anim/register.hpp"
#define QN_HAS_ANIM 1
#endif
#if __has_include("platform/audio/register.hpp")
#include "platform/audio/register.hpp"
#define QN_HAS_AUDIO 1
#endif
#if __has_include("platform/input/register.hpp")
#include "platform/input/register.hpp"
#define QN_HAS_INPUT 1
#endif
#if __has_include("platform/render/register.hpp")
#include "platform/render/register.hpp"
#define QN_HAS_RENDER 1
#endif
#if __has_include("platform/localization/register.hpp")
#include "platform/localization/register.hpp"
#define QN_HAS_LOCALIZATION 1
#endif
#if __has_include("platform/physics/register.hpp")
#include "platform/physics/register.hpp"
#define QN_HAS_PHYSICS 1
#endif
#if __has_include("platform/nav/register.hpp")
#include "platform/nav/register.hpp"
#define QN_HAS_NAV 1
#endif
#if __has_include("platform/traffic/register.hpp")
#include "platform/traffic/register.hpp"
#define QN_HAS_TRAFFIC 1
#endif
#if __has_include("platform/vehicles/register.hpp")
#include "platform/vehicles/register.hpp"
#define QN_HAS_VEHICLES 1
#endif

namespace qn {

void register_platform_classes() {
    register_engine_classes();
#ifdef QN_HAS_SCENE
    register_scene_classes();
#endif
#ifdef QN_HAS_UI
    register_ui_classes();
#endif
#ifdef QN_HAS_ANIM
    register_anim_classes();
#endif
#ifdef QN_HAS_AUDIO
    register_audio_classes();
#endif
#ifdef QN_HAS_INPUT
    register_input_classes();
#endif
#ifdef QN_HAS_RENDER
    register_render_classes();
#endif
#ifdef QN_HAS_LOCALIZATION
    register_localization_classes();
#endif
#ifdef QN_HAS_PHYSICS
    register_physics_classes();
#endif
#ifdef QN_HAS_NAV
    register_nav_classes();
#endif
#ifdef QN_HAS_VEHICLES
    register_vehicles_classes();
#endif
#ifdef QN_HAS_TRAFFIC
    register_traffic_classes();
#endif
}

}  // namespace qn
