#pragma once
// The per-App side of rendering: the renderers and cameras that are active and enabled, the recorded
// immediate-mode draws, and the lighting environment. In the render phase it works out which renderers
// some camera sees (their world box against each enabled camera's view, culling mask and per-layer cull
// distance) and tells the objects whose renderers changed, then calls the immediate-mode drawers.
#include "platform/engine/Service.hpp"
#include "platform/engine/WalkCopy.hpp"
#include "platform/math/Color.hpp"
#include "platform/render/GUI.hpp"
#include "platform/render/RenderSettings.hpp"

#include <vector>

namespace qn {

class Camera;
class Component;
class GameObject;
class Light;
class Renderer;

// A camera's view as inward planes through (or offset from) its eye: a point p is inside a plane when
// dot(n, p - eye) + k >= 0.
struct ViewPlanes {
    Vec3 eye;
    Vec3 n[6];
    float k[6];
};

class RenderSystem : public Service {
 public:
    // The system of the current App without creating one (none when nothing registered yet).
    static RenderSystem* find();
    static RenderSystem& get();

    void begin_frame() override;
    void render() override;

    void add_renderer(Renderer* r);
    void remove_renderer(Renderer* r);
    void add_camera(Camera* c);
    void remove_camera(Camera* c);
    void add_light(Light* l);
    void remove_light(Light* l);

    // What a drawing front end reads: active and enabled renderers (in no order), cameras (in the order
    // they were enabled) and lights.
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }

    // Immediate-mode state.
    std::vector<GuiDraw> draws;
    Mat4 gui_matrix{1.0f};
    bool reported_null_texture = false;

    // Lighting environment.
    Color ambient_sky{0.212f, 0.227f, 0.259f, 1};
    float ambient_intensity = 1;
    Ref<Material> skybox;
    bool fog = false;
    Color fog_color{0.5f, 0.5f, 0.5f, 1};
    FogMode fog_mode = FogMode::ExponentialSquared;
    float fog_density = 0.01f;
    float fog_start = 0;
    float fog_end = 300;

 private:
    void update_visibility();
    void call_drawers();
    void tell(GameObject* go, bool visible);

    std::vector<Renderer*> renderers_;  // unordered (removal swaps the last one in)
    std::vector<Camera*> cameras_;      // in the order they were enabled
    std::vector<Light*> lights_;        // unordered
    std::vector<Ref<Renderer>> left_while_visible_;
    // Reused from frame to frame.
    struct View {
        ViewPlanes planes;
        const Camera* cam;
    };
    std::vector<View> views_;
    WalkCopy<std::pair<Ref<Renderer>, bool>> change_walk_;
    WalkCopy<Ref<Component>> component_walk_;
};

}  // namespace qn
