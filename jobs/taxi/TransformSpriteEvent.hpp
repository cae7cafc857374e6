#pragma once
// An event that carries a destination point and a picture: the scene names the ride services it
// reaches (their `Taxi`), code may add listeners.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <functional>
#include <vector>

namespace qn {

class Sprite;
class TaxiCall_manager;
class Transform;

struct TransformSpriteEvent {
    static void bind(RecordBinder<TransformSpriteEvent>& b);

    std::vector<Ref<TaxiCall_manager>> targets;
    std::vector<std::function<void(Transform*, Sprite*)>> listeners;

    void invoke(Transform* point, Sprite* picture) const;
};

}  // namespace qn
