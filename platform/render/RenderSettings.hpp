#pragma once
// The scene's lighting environment: ambient sky colour, skybox and fog. Held per App: a fresh App starts
// from the defaults.
#include "platform/math/Color.hpp"
#include "platform/render/Material.hpp"

namespace qn {

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

class RenderSettings {
 public:
    // ambient_light is the same colour as ambient_sky_color (flat ambient).
    static Color ambient_sky_color();
    static void set_ambient_sky_color(Color c);
    static Color ambient_light() { return ambient_sky_color(); }
    static void set_ambient_light(Color c) { set_ambient_sky_color(c); }
    static float ambient_intensity();
    static void set_ambient_intensity(float v);

    static Material* skybox();
    static void set_skybox(Material* m);

    static bool fog();
    static void set_fog(bool on);
    static Color fog_color();
    static void set_fog_color(Color c);
    static FogMode fog_mode();
    static void set_fog_mode(FogMode m);
    static float fog_density();
    static void set_fog_density(float d);
    static float fog_start_distance();
    static void set_fog_start_distance(float d);
    static float fog_end_distance();
    static void set_fog_end_distance(float d);
};

}  // namespace qn
