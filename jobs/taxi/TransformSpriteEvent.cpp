/*
 * Passes a destination point and a picture first to the bound ride services, skipping empty
 * references, and then to the listeners added in code, in list order.
 */
#include "jobs/taxi/TransformSpriteEvent.hpp"

#include "jobs/taxi/TaxiCall_manager.hpp"
#include "platform/engine/GameObject.hpp"

namespace qn {

void TransformSpriteEvent::bind(RecordBinder<TransformSpriteEvent>& b) {
    b.field("targets", &TransformSpriteEvent::targets);
}

void TransformSpriteEvent::invoke(Transform* point, Sprite* picture) const {
    for (const Ref<TaxiCall_manager>& t : targets)
        if (TaxiCall_manager* m = t.get()) m->Taxi(point, picture);
    for (const auto& f : listeners) f(point, picture);
}

}  // namespace qn
