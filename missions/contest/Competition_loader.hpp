#pragma once
// A trigger zone that creates a template when a collider with one of its tags walks in (the eating
// contest, a job), as a sibling of itself, and then switches itself off unless told to stay. It can
// also create a template of its own when it starts (the contest's table while nobody plays).
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

#include <string>
#include <vector>

namespace qn {

class Collider;

class Competition_loader : public Component {
 public:
    static void bind(Binder<Competition_loader>& b);

    std::vector<std::string> reaction_tags;
    std::string path_competition;
    Vec3 pos_creation{0, 0, 0};
    Vec3 rot_creation{0, 0, 0};
    bool isDontDeactive = false;
    Ref<GameObject> temp_create_obj;
    Ref<GameObject> temp_start_create_obj;
    std::string path_start_creation;

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void Compare_(int i, Collider* other);

 private:
    GameObject* create(const std::string& path);
};

}  // namespace qn
