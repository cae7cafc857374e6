#pragma once
// The shared store of ready-made objects on the main camera. Callers get an active object at the world
// origin and give it back by deactivating it.
#include "city/main_pool.hpp"
#include "platform/engine/Component.hpp"
#include "core/Type_pick_Obj.hpp"

#include <string>
#include <vector>

namespace qn {

class Pool : public Component {
 public:
    static void bind(Binder<Pool>& b);

    bool isDontCreate_in_Awake = false;
    Type_pick_Obj type = Type_pick_Obj::Cement;
    std::vector<main_pool> pool;

    void Awake() override;
    void initialize();
    GameObject* Instantiate_obj(const std::string& name);

 private:
    GameObject* make_object(main_pool& entry);
    // Entries that got their objects at creation; the others are not served.
    std::vector<bool> created_;
};

}  // namespace qn
