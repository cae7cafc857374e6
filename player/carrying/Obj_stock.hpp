#pragma once
// A pile that carried objects are taken from and put into: a count, one shown slot object per held
// object, a counter label, and the messages that tell a site's machines what was delivered. A mixed
// stock keeps its contents per kind in collections.
#include "core/shared/Type_pick_Obj.hpp"
#include "platform/engine/GameObject.hpp"

#include <string>
#include <vector>

namespace qn {

class Text;

struct Obj_collection {
    std::string name;
    Type_pick_Obj type = Type_pick_Obj::Canister;
    bool isPickable = true;
    int count_obj = 0;
    std::vector<Ref<Transform>> obj;

    static void bind(RecordBinder<Obj_collection>& b);
};

class Obj_stock : public Component {
 public:
    static void bind(Binder<Obj_stock>& b);

    Type_pick_Obj type = Type_pick_Obj::Canister;
    std::vector<Ref<Transform>> Stock_obj;
    int Count = 0;
    Ref<Text> text_count;
    bool isPickable = true;
    std::vector<Obj_collection> collection;
    int maxCount = 0;
    Ref<GameObject> plant_place;
    std::string name_text_count;

    void Awake() override;
    void Start() override;

    void Add_Obj(GameObject* object);
    void Remove_Obj();
    Type_pick_Obj type_pick_up_collection() const;
    void Text_count();
    void Enable_obj(int count);
    void Clean_obj();
    void Plant_place_active(bool on);
    void Enable_Disable_obj();

    int slot_count() const { return static_cast<int>(Stock_obj.size()); }

 private:
    void show_slot(int index, bool on);
    void keep(GameObject* object);  // hidden inside the stock
};

}  // namespace qn
