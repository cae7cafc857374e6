/*
 * Writes the corners and centre of a box object into a material once, in world space; later moves
 * of the box are not followed.
 */
#include "city/people/InfoToReflMaterial.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/render/Material.hpp"

namespace qn {

void InfoToReflMaterial::bind(Binder<InfoToReflMaterial>& b) {
    b.field("boundingBox", &InfoToReflMaterial::boundingBox);
    b.field("material", &InfoToReflMaterial::material);
}

void InfoToReflMaterial::Start() {
    Material* m = material.get();
    GameObject* box = boundingBox.get();
    if (!m || !box) return;
    // The box's rotation and its parents' scale are not taken into account.
    const Vec3 p = box->transform()->position();
    // The scale is the full edge length: centre 4 with scale 6 gives 1 to 7.
    const Vec3 half = box->transform()->local_scale() / 2.0f;
    m->SetVector("_BBoxMin", Vec4(p - half, 0));
    m->SetVector("_BBoxMax", Vec4(p + half, 0));
    m->SetVector("_EnviCubeMapPos", Vec4(p, 0));
}

}  // namespace qn
