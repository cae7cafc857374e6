// Furniture pieces: the sale value, the two-way links between a set piece and what stands on it, the
// selection look, turning about the footprint and the sale with and without its animation.
#include "PropertyFixture.hpp"
#include "city/property/Room_furniture.hpp"
#include "platform/anim/Animation.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"

using namespace qn;
using namespace qn::test;
using Kind = Room_furniture::Type_apartment;

namespace {

class Furniture : public PropertyWorld {
 protected:
    Material& own = material("Tests/Wood");
    Material& overlay = material("Tests/Overlay");

    static Material& material(const char* path) {
        return *static_cast<Material*>(Resources::add(path, std::make_unique<Material>(path)));
    }

    // A piece as the templates build it: body collider, footprint (box with its collider) and mesh on
    // child objects, the footprint's centre `pivot` away from the root.
    Room_furniture* make(Kind kind, int cost, Vec3 pivot = {0, 0, 0}) {
        GameObject* root = app.create_object("Piece");
        GameObject* body = app.create_object("Body", root->transform());
        GameObject* box = app.create_object("Footprint", root->transform());
        box->transform()->set_local_position(pivot);
        GameObject* model = app.create_object("Model", root->transform());
        auto* p = root->add_component<Room_furniture>();
        p->type = kind;
        p->cost = cost;
        p->box_collider = body->add_component<BoxCollider>();
        p->ray_box_mesh = box->add_component<MeshRenderer>();
        box->add_component<BoxCollider>();
        p->ray_box_mesh->set_enabled(false);
        p->meshRenderer = model->add_component<MeshRenderer>();
        p->meshRenderer->set_material(&own);
        p->my_material = &own;
        p->father = root->transform();
        return p;
    }
    static BoxCollider* footprint_collider(Room_furniture* p) { return p->ray_box_mesh->get_component<BoxCollider>(); }
};

TEST_F(Furniture, SaleValueIsAFifthOfEachPriceCutOnItsOwn) {
    struct Case {
        const char* name;
        Kind kind;
        int cost;
        std::vector<int> standing;
        int value;
    } cases[] = {
        {"a piece of 99", Kind::apartment, 99, {}, 19},
        {"a set piece of 500 with two of 99", Kind::apartment_set, 500, {99, 99}, 138},
        {"a set piece of 4 with one of 4", Kind::apartment_set, 4, {4}, 0},
        {"a free piece", Kind::apartment, 0, {}, 0},
        {"a price of 5", Kind::apartment, 5, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Room_furniture* set = make(c.kind, c.cost);
        for (int s : c.standing) set->Add_set_obj(make(Kind::Set_obj, s));
        EXPECT_EQ(set->cost_calc(), c.value);
    }
    // A small piece's one link is what it stands on: never counted.
    Room_furniture* table = make(Kind::apartment_set, 500);
    Room_furniture* lamp = make(Kind::Set_obj, 99);
    table->Add_set_obj(lamp);
    EXPECT_EQ(lamp->cost_calc(), 19);
}

TEST_F(Furniture, LinksChangeOnBothSidesAndCarryTheChild) {
    GameObject* room = app.create_object("Room");
    Room_furniture* table = make(Kind::apartment_set, 200);
    Room_furniture* lamp = make(Kind::Set_obj, 40);
    table->transform()->set_parent(room->transform());
    lamp->transform()->set_parent(room->transform());
    lamp->transform()->set_position({1, 0.75f, 2});
    table->Add_set_obj(lamp);
    EXPECT_EQ(lamp->transform()->parent(), table->transform());
    EXPECT_EQ(lamp->transform()->position(), Vec3(1, 0.75f, 2));  // the world pose is kept
    ASSERT_EQ(table->set_objects.size(), 1u);
    EXPECT_EQ(table->set_objects[0].get(), lamp);
    ASSERT_EQ(lamp->set_objects.size(), 1u);
    EXPECT_EQ(lamp->set_objects[0].get(), table);
    table->transform()->set_position({3, 0, 0});
    EXPECT_EQ(lamp->transform()->position(), Vec3(4, 0.75f, 2));  // it moves with the table
    table->Remove_set_obj(lamp);
    EXPECT_TRUE(table->set_objects.empty());
    EXPECT_TRUE(lamp->set_objects.empty());
    EXPECT_EQ(lamp->transform()->parent(), room->transform());
    EXPECT_EQ(lamp->transform()->position(), Vec3(4, 0.75f, 2));
}

TEST_F(Furniture, TheSelectionLookGoesOverTheSetPieceAndWhatStandsOnIt) {
    Room_furniture* table = make(Kind::apartment_set, 200);
    Room_furniture* lamp = make(Kind::Set_obj, 40);
    Material& lamp_own = material("Tests/Brass");
    lamp->meshRenderer->set_material(&lamp_own);
    lamp->my_material = &lamp_own;
    table->Add_set_obj(lamp);
    table->Take_material(&overlay);
    EXPECT_EQ(table->meshRenderer->shared_material(), &overlay);
    EXPECT_EQ(lamp->meshRenderer->shared_material(), &overlay);
    EXPECT_FALSE(table->box_collider->enabled());
    EXPECT_FALSE(lamp->box_collider->enabled());
    EXPECT_FALSE(footprint_collider(table)->enabled());
    EXPECT_TRUE(footprint_collider(lamp)->enabled());  // a small piece's footprint is left alone
    table->Take_material(&overlay);                    // taken twice, it still knows its own look
    table->Take_material(nullptr);
    EXPECT_EQ(table->meshRenderer->shared_material(), &own);
    EXPECT_EQ(lamp->meshRenderer->shared_material(), &lamp_own);
    EXPECT_TRUE(table->box_collider->enabled());
    EXPECT_TRUE(footprint_collider(table)->enabled());
    EXPECT_FALSE(table->ray_box_mesh->enabled());
    // The small piece alone never reaches the piece it stands on.
    lamp->Take_material(&overlay);
    EXPECT_EQ(table->meshRenderer->shared_material(), &own);
    lamp->Take_material(nullptr);
}

TEST_F(Furniture, TurnsAboutTheFootprintCentre) {
    Room_furniture* sofa = make(Kind::apartment, 300, {1, 0, 0});
    sofa->Rotate(90);
    // The root sat one unit left of the pivot; a quarter turn clockwise seen from above puts it in front.
    EXPECT_NEAR(sofa->transform()->position().x, 1, 1e-5);
    EXPECT_NEAR(sofa->transform()->position().z, 1, 1e-5);
    EXPECT_NEAR(sofa->transform()->euler_angles_world().y, 90, 1e-3);
    EXPECT_NEAR(sofa->ray_box_mesh->transform()->position().x, 1, 1e-5);
}

TEST_F(Furniture, ASaleRemovesThePieceAtOnceOrAfterItsAnimation) {
    Ref<GameObject> plain = make(Kind::apartment, 10)->game_object();
    Room_furniture* animated = make(Kind::apartment, 10);
    auto* anim = animated->game_object()->add_component<Animation>();
    anim->clips.push_back({.asset = {}, .name = "Sell_animation", .length = 1});
    Ref<GameObject> shown = animated->game_object();
    plain->get_component<Room_furniture>()->Destroy_me();
    animated->Destroy_me();
    frames(1);
    EXPECT_FALSE(plain);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(anim->IsPlaying("Sell_animation"));
    frames(40);
    EXPECT_TRUE(shown);
    frames(15);
    EXPECT_FALSE(shown);
}

}  // namespace
