#pragma once
// The per-App side of rendering: the renderers and cameras that are active and enabled, the recorded
// immediate-mode draws, and the lighting environment. In the render phase it works out which renderers
// some camera sees (their world box against each enabled camera's view, culling mask and per-layer cull
// distance) and tells the objects whose renderers changed, then calls the immediate-mode drawers.
#include "platform/engine/Service.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/WalkCopy.hpp"
#include "platform/math/Color.hpp"
#include "platform/render/GUI.hpp"
#include "platform/render/RenderGrid.hpp"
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

// Renderers that stand still for a while are filed in a grid of the ground; a view tests the columns
// it reaches, then their renderers, and every loose one (those that move, the very large ones) one by
// one. A game without a window does no culling at all: it switches tracking off, and a renderer's
// visibility is then worked out only when something asks for it (no OnBecameVisible calls).
class RenderSystem : public Service, private TransformWatcher {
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
    // The renderers that may lie in `cam`'s view (the grid's columns it reaches and every loose one),
    // as of this frame's render phase; what is not among them is outside the view.
    void candidates(const Camera& cam, std::vector<Renderer*>& out) const;
    // The same for a box of the world (what may cast a shadow into the view).
    void candidates_in(const Bounds& area, std::vector<Renderer*>& out) const;

    // On by default; off, the render phase culls nothing and tells no renderer's object anything.
    void set_tracks_visibility(bool on);
    bool tracks_visibility() const { return tracking_; }
    // Whether some enabled camera's view holds the renderer's box now.
    bool seen_by_a_camera(const Renderer& r) const;
    size_t filed_count() const { return grid_.size(); }
    size_t loose_count() const { return loose_.size(); }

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
    void transform_moved(Transform& t, uint32_t slot) override;
    void watch(Renderer* r);
    void unwatch(Renderer* r);
    void add_loose(Renderer* r);
    void remove_loose(Renderer* r);
    void unfile(Renderer* r);
    void settle();
    void drop_visible(Renderer* r);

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

    RenderGrid grid_;
    std::vector<Renderer*> loose_;
    std::vector<Renderer*> visible_;  // seen at the last render phase
    std::vector<Renderer*> watched_;  // by watch slot; none where the slot is free
    std::vector<uint32_t> free_slots_;
    long frame_ = 0;
    bool tracking_ = true;
};

}  // namespace qn
