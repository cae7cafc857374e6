#pragma once
// One contact of the phone's calls app. Tapping it raises `buttonEvent` (the scene binds it to the app's
// Call); the app asks `CheckDemands` whether the player may call now, and when the call is answered it
// raises `eventCall`, through which the scene wires what the call does.
#include "platform/engine/Component.hpp"
#include "platform/engine/SceneEvent.hpp"
#include "platform/ui/PointerEvents.hpp"

#include <string>

namespace qn {

class Image;
class Sprite;
class Text;

class CallSetup : public Component, public PointerClickHandler {
 public:
    static void bind(Binder<CallSetup>& b);

    Ref<Sprite> sprite_call;
    Ref<Image> image_call;
    Ref<Text> text_call;
    // Shown during this contact's call.
    Ref<GameObject> panel_call;
    // Conditions, tested in this order.
    bool isInWehicle = false;
    bool isNoInWehicle = false;
    bool isInCar = false;
    bool isInWork = false;
    bool isNoInWork = false;
    bool isInRoom = false;
    bool isNoInRoom = false;
    SceneEvent buttonEvent;
    SceneEvent eventCall;

    Sprite* Sprite_call() const { return sprite_call.get(); }
    std::string Text_call() const;

    // "good", or the looked-up text of the first condition that fails.
    std::string CheckDemands() const;
    void DoCall(bool isEnable);
    void CallEvent();

    void OnEnable() override;
    void OnPointerClick(const PointerEventData& e) override;
};

}  // namespace qn
