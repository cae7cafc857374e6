#pragma once
// The shared store of ready-made objects on the main camera. Callers get an active object at the world
// origin and give it back by deactivating it. When a request takes an entry's last free object, the
// pool makes one spare for it in a later frame, so that the entry's growth (or the remaking of an
// object its user destroyed) takes a ready object instead of building one in the middle of a frame.
#include "city/pool/main_pool.hpp"
#include "core/shared/Type_pick_Obj.hpp"
#include "platform/engine/Component.hpp"
#include "player/carrying/PoolLink.hpp"

#include <string>
#include <vector>

namespace qn {

class Pool : public PoolLink {
 public:
    static void bind(Binder<Pool>& b);

    bool isDontCreate_in_Awake = false;
    Type_pick_Obj type = Type_pick_Obj::Cement;
    std::vector<main_pool> pool;

    void Awake() override;
    void Update() override;
    void initialize();
    GameObject* Instantiate_obj(const std::string& name) override;
    // Whether the entry `name` comes from can hand out an object without growing (one is free, or
    // was destroyed and is made again).
    bool has_free_object(const std::string& name) const;

 private:
    GameObject* make_object(main_pool& entry);
    // The entry serving `name`; -1 when none lists it.
    int entry_of(const std::string& name) const;
    // A made object, deactivated at the origin, as the entry's next new object; false when none.
    GameObject* take_spare(size_t entry, bool& was_active);
    bool has_free(const main_pool& entry) const;

    // Entries that got their objects at creation; the others are not served.
    std::vector<bool> created_;
    struct Spare {
        Ref<GameObject> object;
        bool was_active = true;  // as the template made it
    };
    std::vector<Spare> spares_;  // by entry; not in the entry's list until handed out
    bool check_spares_ = false;
};

}  // namespace qn
