#pragma once
// The player of the game's template with carrying mode at hand: a pool on the main camera that makes
// carried objects of any kind, and builders for stocks, markers and carried objects in front of the
// player (who stands at the origin facing +z).
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "player/carrying/IK_Manager.hpp"
#include "player/carrying/Obj_stock.hpp"
#include "player/carrying/Pick_up_object.hpp"
#include "player/carrying/Plant_place.hpp"
#include "player/carrying/PoolLink.hpp"
#include "player/entry/DriveVehicle.hpp"
#include "tests/player/player_fixture.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace qn::test {

// Records the messages by name that a stock or a marker sends to the machines of a site.
struct SiteProbe : Component {
    static void bind(Binder<SiteProbe>& b) {
        b.op("AddObj", &SiteProbe::AddObj);
        b.op("Add_Concrete", &SiteProbe::Add_Concrete);
        b.op("Refill", &SiteProbe::Refill);
        b.op("Remove", &SiteProbe::Remove);
        b.op("Plant", &SiteProbe::Plant);
        b.op("Plant_generator", &SiteProbe::Plant_generator);
    }
    std::vector<std::string> got;
    std::vector<GameObject*> args;
    void AddObj(GameObject* o) { note("AddObj", o); }
    void Add_Concrete() { note("Add_Concrete", nullptr); }
    void Refill() { note("Refill", nullptr); }
    void Remove(GameObject* o) { note("Remove", o); }
    void Plant(GameObject* o) { note("Plant", o); }
    void Plant_generator() { note("Plant_generator", nullptr); }
    void note(const char* what, GameObject* o) {
        got.emplace_back(what);
        args.push_back(o);
    }
    int count(const std::string& what) const { return static_cast<int>(std::count(got.begin(), got.end(), what)); }
};

// Hands out a fresh carried object of the kind it is asked for by name.
struct KindPool : PoolLink {
    static void bind(Binder<KindPool>&) {}
    std::vector<std::string> asked;
    GameObject* Instantiate_obj(const std::string& name) override;
};

inline GameObject* make_carried(Type_pick_Obj kind, Vec3 at, const std::string& name = "Carried") {
    GameObject* o = App::current().create_object(name);
    o->set_tag("Pick_up");
    o->transform()->set_position(at);
    o->add_component<BoxCollider>()->set_size({0.4f, 0.4f, 0.4f});
    o->add_component<Rigidbody>()->set_mass(10);
    App::current().create_object("IK_GOAL_LH", o->transform())->transform()->set_local_position({-0.2f, 0, 0});
    App::current().create_object("IK_GOAL_RH", o->transform())->transform()->set_local_position({0.2f, 0, 0});
    o->add_component<Pick_up_object>()->type = kind;
    return o;
}

inline GameObject* KindPool::Instantiate_obj(const std::string& name) {
    asked.push_back(name);
    for (int k = 0; k <= static_cast<int>(Type_pick_Obj::Steal); ++k) {
        const auto kind = static_cast<Type_pick_Obj>(k);
        if (type_pick_obj_name(kind) == name) return make_carried(kind, {0, -50, 0}, name);
    }
    return nullptr;
}

struct CarryWorld : PlayerWorld {
    IK_Manager* ik = nullptr;
    KindPool* pool = nullptr;
    GameObject* site = nullptr;  // holds stocks and markers; its probe hears their messages
    SiteProbe* probe = nullptr;

    CarryWorld() {
        ClassRegistry::instance().add<SiteProbe>("SiteProbe");
        ClassRegistry::instance().add<KindPool>("KindPool");
        pool = camera_object->add_component<KindPool>();
        ik = player->get_component<IK_Manager>();
        site = app->create_object("Site");
        probe = site->add_component<SiteProbe>();
        frames(2);
    }
    ~CarryWorld() { InputDriver::release_all(); }

    // A stock 0.9 ahead of the player, under a building element (the site) and a parent object.
    Obj_stock* stock(Type_pick_Obj kind, int count, int slots, Vec3 at = {0, 0.5f, 0.9f}) {
        GameObject* parent = app->create_object("Stock_parent", site->transform());
        GameObject* s = app->create_object("Stock", parent->transform());
        s->set_tag("Stock");
        s->transform()->set_position(at);
        s->add_component<BoxCollider>()->set_size({1, 1, 1});
        s->add_component<SiteProbe>();
        for (int i = 0; i < slots; ++i) {
            GameObject* slot = app->create_object("Slot_" + std::to_string(i), s->transform());
            slot->set_active(false);
        }
        Obj_stock* st = s->add_component<Obj_stock>();
        st->type = kind;
        st->Count = count;
        for (Transform* c : s->transform()->children()) st->Stock_obj.emplace_back(c);
        st->Awake();
        return st;
    }
    void carry_mode(bool on) {
        ik->Active_Mission(on);
        frames(2);
    }
    void press_e() {
        InputDriver::key_tap(KeyCode::E);
        frames(2);
    }
    bool holds(const GameObject* o) const { return ik->is_Pick_Up && ik->obj.get() == o; }
    int shown_slots(const Obj_stock* s) const {
        int n = 0;
        for (const Ref<Transform>& t : s->Stock_obj) n += t && t->game_object()->active_self();
        return n;
    }
};

}  // namespace qn::test
