#pragma once
// The first construction shift: clear the rubbish into the container, stack the mixer's boxes from the
// trailer, plant the generator on its marker, stock the box points that become the site's piles, then
// bring planks and canisters from the supply car. It ends with the new-job popup and the pay.
#include "jobs/construction/Builder_shift.hpp"

namespace qn {

class Builder_LvL_1_1 : public Builder_shift {
 public:
    static void bind(Binder<Builder_LvL_1_1>& b);

    static constexpr int kBoxPoints = 5;  // cement, sand, stone, planks, canisters

    // Collection 0 canisters, 1 planks.
    Ref<Obj_stock> car_stock;
    // Collection 0 construction boxes, 1 the generator.
    Ref<Obj_stock> trailer_stock;
    Ref<GameObject> temp_box;
    std::vector<Ref<GameObject>> garbages;
    Ref<GameObject> garbage_Container;
    // Where the mixer's parts are stacked; full at its maxCount.
    Ref<Obj_stock> concrete_Mixer;
    Ref<Generator> generator;
    std::vector<Ref<Obj_stock>> stocks;
    std::vector<Ref<Look_at>> arrows2;

 protected:
    void Steps(int n) override;
    void carry_watch() override;

 private:
    void set_up();
    void follow_box(Obj_stock* vehicle);
    Obj_stock* box_point(int i) const;
    Obj_stock* pile_for(int box_point) const;
    void collection(Obj_stock* s, int i, bool pickable, int count = -1);
    GameObject* marker() const;
};

}  // namespace qn
