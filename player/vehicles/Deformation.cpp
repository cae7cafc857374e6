/*
 * A collision passes a tag filter and hands the other object's position to dent_from, which moves
 * it into local space and picks blend shapes from the signs of x and z. Cars add to their weights
 * hit by hit; a street light sets its weights from the offset and then locks.
 */
#include "player/vehicles/Deformation.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"

#include <algorithm>

namespace qn {

void Deformation::bind(Binder<Deformation>& b) {
    b.field("type", &Deformation::type);
    b.field("deform_skin", &Deformation::deform_skin);
    b.field("deformation_value", &Deformation::deformation_value);
    b.property("isDeform", &Deformation::bent);
    b.property("isCanDefform", &Deformation::armed);
}

void Deformation::Start() {
    // Street lights need no arming and can bend from the first hit.
    if (type == Car) start_routine(arm());
}

// A fresh car takes no dents for its first 3 s (it may be put down on something).
Routine Deformation::arm() {
    co_await wait_seconds(3);
    isCanDefform = true;
}

void Deformation::OnCollisionEnter(const Collision& c) {
    GameObject* other = c.game_object.get();
    if (!other || !deform_skin) return;
    if (other->tag() != "Vehicle" && other->tag() != "Untagged") return;
    dent_from(other->transform()->position());
}

void Deformation::dent_from(Vec3 other) {
    SkinnedMeshRenderer* skin = deform_skin.get();
    if (!skin) return;
    col_pos = transform()->inverse_transform_point(other);
    const float x = col_pos.x, z = col_pos.z;
    if (type == Car) {
        if (!isCanDefform) return;
        // A hit at z = 1.5 dents shapes 0 and 1; z = 0 or below dents 4 and 5. Only the first of
        // the pair is tested against 100.
        const int a = z > 0 ? 0 : 4, b = z > 0 ? 1 : 5;
        if (skin->GetBlendShapeWeight(a) < 100) {
            skin->SetBlendShapeWeight(a, skin->GetBlendShapeWeight(a) + deformation_value);
            skin->SetBlendShapeWeight(b, skin->GetBlendShapeWeight(b) + deformation_value);
        }
    } else if (type == Street_light && !isDeform) {
        // The weight grows by 20 per unit of offset: x = 2 gives 40, and 5 or more gives 100.
        if (x >= 0)
            skin->SetBlendShapeWeight(3, std::clamp(x * 20, 0.0f, 100.0f));
        else
            skin->SetBlendShapeWeight(1, std::clamp(-x * 20, 0.0f, 100.0f));
        if (z >= 0)
            skin->SetBlendShapeWeight(2, std::clamp(z * 20, 0.0f, 100.0f));
        else
            skin->SetBlendShapeWeight(0, std::clamp(-z * 20, 0.0f, 100.0f));
        isDeform = true;
    }
}

}  // namespace qn
