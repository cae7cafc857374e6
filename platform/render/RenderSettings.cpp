/*
 * Static access to the lighting environment, stored as fields of the current App's RenderSystem.
 * Getters go through read(), which falls back to one shared set of defaults; setters go through
 * write(), which gets the App's own system. Values are stored as given, without range checks.
 */
#include "platform/render/RenderSettings.hpp"

#include "platform/render/RenderSystem.hpp"

namespace qn {

namespace {
// Reads come from defaults until something is set, so reading creates no state.
const RenderSystem& read() {
    // Const and shared by every caller that finds no system, so it keeps its defaults.
    static const RenderSystem kDefaults;
    // Looked up at each call, since the current App can change.
    const RenderSystem* s = RenderSystem::find();
    return s ? *s : kDefaults;
}
RenderSystem& write() { return RenderSystem::get(); }
}  // namespace

Color RenderSettings::ambient_sky_color() { return read().ambient_sky; }
void RenderSettings::set_ambient_sky_color(Color c) { write().ambient_sky = c; }
float RenderSettings::ambient_intensity() { return read().ambient_intensity; }
void RenderSettings::set_ambient_intensity(float v) { write().ambient_intensity = v; }
Material* RenderSettings::skybox() { return read().skybox.get(); }
void RenderSettings::set_skybox(Material* m) { write().skybox = m; }
bool RenderSettings::fog() { return read().fog; }
void RenderSettings::set_fog(bool on) { write().fog = on; }
Color RenderSettings::fog_color() { return read().fog_color; }
void RenderSettings::set_fog_color(Color c) { write().fog_color = c; }
FogMode RenderSettings::fog_mode() { return read().fog_mode; }
void RenderSettings::set_fog_mode(FogMode m) { write().fog_mode = m; }
float RenderSettings::fog_density() { return read().fog_density; }
void RenderSettings::set_fog_density(float d) { write().fog_density = d; }
float RenderSettings::fog_start_distance() { return read().fog_start; }
void RenderSettings::set_fog_start_distance(float d) { write().fog_start = d; }
float RenderSettings::fog_end_distance() { return read().fog_end; }
void RenderSettings::set_fog_end_distance(float d) { write().fog_end = d; }

}  // namespace qn
