#pragma once
// The chain of money goals: the HUD shows the current one, and each time the stored money reaches its
// cost the chain moves on (with a congratulation, except for the last goal).
#include "core/needs/Dream.hpp"
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <vector>

namespace qn {

class Image;
class Objectives_manager;
class Text;

struct Dream_manager {
    int cur_id_dream = 0;
    Ref<Image> image_dream;
    Ref<Text> text_description;
    std::vector<Dream> dreams;
    Ref<Objectives_manager> scr_base_Objectives_manager;

    // Loads the stored goal and shows it, or hides the widgets past the end of the chain.
    void Initialization(Objectives_manager* owner);
    void Tick();
    void Switch_money_dream();

    static void bind(RecordBinder<Dream_manager>& b);

 private:
    void show_current();
};

}  // namespace qn
