#pragma once
// One destination button of the ride service's phone panel: its fare and distance from the player,
// and the purchase on a click, which pays and raises the ride.
#include "jobs/taxi/TransformSpriteEvent.hpp"
#include "platform/engine/Component.hpp"
#include "platform/ui/PointerEvents.hpp"

namespace qn {

class Image;
class Text;

class TaxiCall_UI : public Component, public PointerClickHandler {
 public:
    static void bind(Binder<TaxiCall_UI>& b);

    static constexpr int kUnpriced = 9999;
    static constexpr int kMinimumFare = 20;

    // The rounded half distance, and the fare it gives with the multiplier.
    static int range_of(float distance);
    static int fare_of(int range, float multiplier);

    Ref<Image> icon;
    Ref<Text> text_cost;
    Ref<Text> text_range;
    Ref<Transform> destinationPoint;
    int cost = kUnpriced;
    TransformSpriteEvent buttonEvent;

    void CalculateCost(float multiplier, Vec3 position);
    // The purchase: refused without enough money; paid only when a service takes the ride.
    void Buy();

    void OnPointerClick(const PointerEventData& e) override;
};

}  // namespace qn
