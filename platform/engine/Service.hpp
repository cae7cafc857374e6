#pragma once
// An engine service (physics, animation, input, ...) hooks into the frame at fixed points.
namespace qn {

class GameObject;
class Component;

class Service {
 public:
    virtual ~Service() = default;
    // Frame phase 1, after time advanced.
    virtual void begin_frame() {}
    // Phase 3, once per fixed step, after every FixedUpdate: step the world and deliver callbacks.
    virtual void fixed_step(float /*dt*/) {}
    // Phase 4.
    virtual void latch_input() {}
    // Phase 7.
    virtual void animate(float /*dt*/) {}
    // Phase 9, before end-of-frame routines.
    virtual void render() {}
    // Phase 10, after destructions.
    virtual void end_frame() {}
    // An object is about to be destroyed (its components' OnDestroy have run).
    virtual void object_destroying(GameObject*) {}
    // An object became active or inactive in the hierarchy.
    virtual void object_activation_changed(GameObject*, bool /*active*/) {}
    // Everything of the scene is about to go.
    virtual void scene_unloading() {}
};

}  // namespace qn
