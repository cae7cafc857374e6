#pragma once
// The daily construction shift, repeated every morning after the first two: dismantle the element
// poured on an earlier day (rubbish to the container, planks onto the next element), plant the next
// element's formwork, refuel the generator, load the mixer, wait for the batch and pour the buckets
// into the new element. Until one daily shift has been finished it runs as a tutorial, with camera
// shots and spoken lines; afterwards its lines go to the mission panel.
#include "jobs/construction/Builder_shift.hpp"

namespace qn {

class Build_Element;

class Builder_LvL_1_3 : public Builder_shift {
 public:
    static void bind(Binder<Builder_LvL_1_3>& b);

    bool isTutorial = true;
    Ref<Build_Element> workform_old;
    Ref<Build_Element> workform_new;
    Ref<GameObject> garbage_container;
    Ref<GameObject> temp_garbage;
    Ref<GameObject> temp_wood;
    Ref<GameObject> temp_canister;
    Ref<GameObject> temp_solid;
    Ref<Generator> generator;
    Ref<Concrete_Mixer> concrete_Mixer;

    void Start() override;
    void Take_Message(const std::string& text) override;

 protected:
    void Steps(int n) override;
    void carry_watch() override;

 private:
    void set_up();
    void choose_elements();
    void say(int k);
    void finish_shift();
    void dismantle();
    bool old_stands() const;
    void open_old_pieces();
    void close_old_pieces();
    void read_mode();
};

}  // namespace qn
