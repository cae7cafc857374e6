/*
 * Registers a light with the current App's RenderSystem while it is enabled, and binds its
 * settings to scene field names.
 */
#include "platform/render/Light.hpp"

#include "platform/render/RenderSystem.hpp"

namespace qn {

void Light::bind(Binder<Light>& b) {
    b.field("type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle)
        .field("shadows", &Light::shadows);
}

Light::~Light() {
    // A negative index means not registered, so nothing needs removing.
    if (system_index_ >= 0)
        if (RenderSystem* s = RenderSystem::find()) s->remove_light(this);
}

void Light::OnEnable() { RenderSystem::get().add_light(this); }

void Light::OnDisable() {
    if (RenderSystem* s = RenderSystem::find()) s->remove_light(this);
}

}  // namespace qn
