// The player's clothes: the saved look at start, trying on without saving, head items snapped or kept
// in their own place, the work overalls with their helmet, and saved looks that name nothing.
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/register.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/scene/Resources.hpp"
#include "player/clothing/Body_part.hpp"
#include "player/clothing/Player_body.hpp"
#include "player/register.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qn;

namespace {

// Dresses a small player rig and checks which materials and head item it wears, against what is
// saved in Prefs. SetUp registers a few materials and head item templates and builds the rig but
// runs no frame, so a test writes its saved look first and then calls start(). After that the
// tests try clothes on, which leaves the saved values alone, and Load_Clothes brings the saved
// look back. The helpers turn an empty slot or a bare head into "none", so that results compare as
// plain strings.
class Clothing : public ::testing::Test {
 protected:
    App app{{.seed = 1, .echo_log = false}};
    GameObject* player = nullptr;
    SkinnedMeshRenderer* mesh = nullptr;
    Transform* head = nullptr;
    Player_body* body = nullptr;
    MeshRenderer* torso = nullptr;

    void SetUp() override {
        register_platform_classes();
        register_player_classes();
        // Cleared for each test, so a later search of the log finds only messages of that test.
        log_capture::clear();
        // Only these numbers exist as materials; 6 is there for the overalls, and a number such as
        // 77 finds nothing.
        for (int n : {0, 1, 2, 3, 6})
            Resources::add_from_json("Materials/male_" + std::to_string(n), Json{{"type", "Material"}});
        // Items sit a little above and ahead of the head point in their own templates.
        for (const char* name : {"Cap_1", "Cap_2", "Hat_1", "Hat_3"})
            Resources::add_from_json(std::string("Prefabs/Custimization/") + name,
                                     Json{{"type", "Template"},
                                          {"object",
                                           {{"name", name},
                                            {"transform", {{"position", {0, 0.1, 0.05}}}},
                                            {"children", Json::array({Json{{"name", "Brim"}}})}}}});
        player = app.create_object("Player");
        // Away from the origin, so that a head item placed in the wrong space, local instead of
        // world, lands metres off.
        player->transform()->set_position({10, 0, 20});
        GameObject* figure = app.create_object("Figure", player->transform());
        mesh = figure->add_component<SkinnedMeshRenderer>();
        GameObject* part = app.create_object("Torso", figure->transform());
        torso = part->add_component<MeshRenderer>();
        // Ties this mesh to slot 1, so it has to change along with the figure's second material.
        part->add_component<Body_part>()->slot = 1;
        GameObject* h = app.create_object("Head", player->transform());
        h->transform()->set_local_position({0, 1.7f, 0});
        head = h->transform();
        body = player->add_component<Player_body>();
        body->mesh = mesh;
        body->pos_Head = head;
    }
    // The first step loads the saved look; values put in Prefs after it count only at the next
    // Load_Clothes.
    void start() { app.step(0.02f); }
    // The slot is not range-checked here: pass 0 to kSlots - 1, as a negative number would turn
    // into a huge index.
    std::string slot_name(int slot) const {
        const Material* m = body->mats[static_cast<size_t>(slot)].get();
        return m ? m->name : "none";
    }
    std::string worn() const {
        const GameObject* cap = body->temp_cap.get();
        return cap ? cap->name() : "none";
    }
};

TEST_F(Clothing, AFreshGameWearsMaterialZeroAndNoHeadItem) {
    start();
    for (int slot = 0; slot < Player_body::kSlots; ++slot) EXPECT_EQ(slot_name(slot), "male_0");
    EXPECT_EQ(body->id_mats, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(worn(), "none");
    // Stops the test on a wrong size, because the next line reads element 1.
    ASSERT_EQ(mesh->shared_materials().size(), 4u);
    EXPECT_EQ(mesh->shared_materials()[1]->name, "male_0");
    // The visible torso wears slot 1.
    EXPECT_EQ(torso->shared_material()->name, "male_0");
}

TEST_F(Clothing, TheSavedLookComesBackWithTheHatSnappedToTheHeadPoint) {
    Prefs::set_int("id_body1", 3);
    Prefs::set_int("id_body2", 2);
    Prefs::set_string("id_header", "Hat_1");
    start();
    // Slots 0 and 3 have nothing saved and fall back to material 0.
    EXPECT_EQ(body->id_mats, (std::vector<int>{0, 3, 2, 0}));
    EXPECT_EQ(slot_name(1), "male_3");
    EXPECT_EQ(slot_name(2), "male_2");
    EXPECT_EQ(torso->shared_material()->name, "male_3");
    GameObject* hat = body->temp_cap.get();
    ASSERT_TRUE(hat);
    EXPECT_EQ(hat->transform()->parent(), head);
    // The template's own offset of (0, 0.1, 0.05) is about 0.11 long, so a hat that kept it would
    // fail this check by far.
    EXPECT_LT(distance(hat->transform()->position(), head->position()), 1e-4f);
    EXPECT_EQ(hat->layer(), Player_body::kHeadLayer);
    // The layer has to reach the item's children too, not just its root.
    EXPECT_EQ(hat->transform()->get_child(0)->game_object()->layer(), Player_body::kHeadLayer);
}

TEST_F(Clothing, TryingOnIsNotRememberedAndTheSavedLookReturns) {
    Prefs::set_int("id_body1", 1);
    start();
    // Changes the material on the body only: id_mats and Prefs both stay at 1, which is what lets
    // Load_Clothes undo it.
    body->Clothe(1, 2);
    EXPECT_EQ(slot_name(1), "male_2");
    EXPECT_EQ(torso->shared_material()->name, "male_2");
    EXPECT_EQ(body->id_mats[1], 1);
    EXPECT_EQ(Prefs::get_int("id_body1"), 1);
    body->Load_Clothes();
    EXPECT_EQ(slot_name(1), "male_1");
    EXPECT_EQ(torso->shared_material()->name, "male_1");
}

TEST_F(Clothing, HeadItemsByTypeReplaceEachOther) {
    struct Case {
        const char* name;
        int type, id;
        std::string worn;
    };
    // The rows run in order on one body, each starting from what the row before left on the head.
    // The third leaves it bare, so the last one has nothing to take off.
    const std::vector<Case> cases = {
        {"a cap", 0, 2, "Cap_2(Clone)"},
        {"a hat in place of the cap", 1, 1, "Hat_1(Clone)"},
        {"any other type leaves the head bare", 2, 1, "none"},
        {"an item that does not exist makes nothing", 0, 9, "none"},
    };
    start();
    // Puts on Cap_1 so that the first row already has an item to replace.
    body->Clothe_caps(0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held as a raw pointer and used only before the step at the end of the round.
        GameObject* before = body->temp_cap.get();
        body->Clothe_caps(c.type, c.id);
        EXPECT_EQ(worn(), c.worn);
        // The one worn before is off the head at once.
        if (before) {
            EXPECT_FALSE(before->active_self());
        }
        // Null for the last two rows, which skip the placement checks.
        if (GameObject* item = body->temp_cap.get()) {
            // Tried on, an item keeps its own place relative to the head point.
            EXPECT_EQ(item->transform()->local_position(), Vec3(0, 0.1f, 0.05f));
            EXPECT_EQ(item->layer(), Player_body::kHeadLayer);
        }
        app.step(0.02f);
    }
    EXPECT_EQ(Prefs::get_string("id_header"), "");
}

TEST_F(Clothing, TheOverallsComeWithTheirHelmetAndAreNotSaved) {
    Prefs::set_int("id_body1", 1);
    Prefs::set_string("id_header", "Cap_1");
    start();
    // Sent by name as the game does. Unlike Clothe, this also changes id_mats, yet Prefs keeps the
    // old look.
    player->send_message("Work_dress", 6);
    EXPECT_EQ(body->id_mats[1], 6);
    EXPECT_EQ(slot_name(1), "male_6");
    EXPECT_EQ(worn(), "Hat_3(Clone)");
    app.step(0.02f);
    // Any number but 6 would do here: the call must neither bring a helmet nor take off the one
    // already worn.
    body->Work_dress(2);
    EXPECT_EQ(worn(), "Hat_3(Clone)");  // only the overalls bring the helmet
    EXPECT_EQ(Prefs::get_int("id_body1"), 1);
    EXPECT_EQ(Prefs::get_string("id_header"), "Cap_1");
    body->Load_Clothes();
    EXPECT_EQ(slot_name(1), "male_1");
    EXPECT_EQ(worn(), "Cap_1(Clone)");
}

TEST_F(Clothing, ASavedLookNamingNothingGivesBlankSlotsAndABareHead) {
    // No material is called male_77, so slot 2 stays empty and the name is logged, while the other
    // slots load as usual.
    Prefs::set_int("id_body2", 77);
    Prefs::set_string("id_header", "../../settings");
    start();
    EXPECT_EQ(slot_name(2), "none");
    EXPECT_EQ(slot_name(1), "male_0");
    EXPECT_EQ(worn(), "none");
    EXPECT_TRUE(log_capture::contains("male_77"));
    // Slots run from 0 to 3, so 4 is the first one past the end; the call is logged and changes no
    // slot.
    body->Clothe(4, 1);
    EXPECT_TRUE(log_capture::contains("no clothing slot 4"));
    EXPECT_EQ(slot_name(1), "male_0");
}

}  // namespace
