#pragma once
// The second construction shift: unload cement, sand and stone from the supply car onto the piles,
// refuel the generator, set up the first element's formwork with planks and clear the rubbish. The
// first element ends the shift setting, to be dismantled the next day.
#include "jobs/construction/Builder_shift.hpp"
#include "jobs/construction/Stock_Counts.hpp"

namespace qn {

class Build_Element;

class Builder_LvL_1_2 : public Builder_shift {
 public:
    static void bind(Binder<Builder_LvL_1_2>& b);

    Stock_Counts stock_counts;
    Ref<Obj_stock> car_Stock;
    // Only its length is read.
    std::vector<Ref<GameObject>> solids;
    Ref<GameObject> temp_canister;
    Ref<GameObject> temp_wood;
    Ref<Generator> generator;
    Ref<Build_Element> workform;
    std::vector<Ref<GameObject>> garbages;
    Ref<GameObject> garbage_container;

    void Start() override;

 protected:
    void Steps(int n) override;
    void carry_watch() override;

 private:
    void set_up();
    void finish_shift();
    Obj_stock* pile_of(Type_pick_Obj kind) const;
};

}  // namespace qn
