#pragma once
// The rating message's panel: one to five stars and a confirm button; four or more stars also open the
// store page of the publisher's second game.
#include "platform/engine/GameObject.hpp"

#include <vector>

namespace qn {

class Image;

class UI_Rating : public Component {
 public:
    static void bind(Binder<UI_Rating>& b);

    Ref<GameObject> ButtonOK;
    std::vector<Ref<Image>> Stars = std::vector<Ref<Image>>(5);
    float fill_Rate = 0;

    void Button_Stars(int k);
    void ButtonApply();
    void OnlyFor_Ostrel();
    void ButtonFinish();
    void Start() override;
};

}  // namespace qn
