// Random looks: the fixed looks of uniformed and fixed characters, a woman's headwear over her hair,
// a hat put on in place of a cap, a look with none of its parts, and the drawn material on the figure.
#include "city/people/Random_Human.hpp"
#include "platform/math/Random.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "player/clothing/Body_part.hpp"
#include "player/clothing/Figure.hpp"
#include "tests/city/people/people_fixture.hpp"

#include <nlohmann/json.hpp>

#include <set>
#include <string>

using namespace qn;

namespace {

// Face keys 0-4, hair keys 5-9, then the body keys.
constexpr int kHair = 5, kFat = 10, kThin = 12, kMuscles = 13, kClock = 14;

// Registers the uniforms, caps and hats under the paths by which the looks are loaded, and builds
// bare persons with just a head point and a skin. A test sets the random seed, makes a person,
// lets a frame pass so that the look is put on, then reads the material, the blend shapes and
// whatever hangs on the head. The last test also spawns whole people from prefabs, to compare the
// skin's material with the one on the figure's clothes.
struct LooksWorld : test::PeopleWorld {
    LooksWorld() {
        // The uniform and headwear assets as the clothing data names them.
        for (int i = 0; i <= 8; ++i)
            Resources::add_from_json("Materials/male_" + std::to_string(i), Json{{"type", "Material"}});
        for (int i = 0; i <= 3; ++i)
            Resources::add_from_json("Prefabs/Custimization/Cap_" + std::to_string(i),
                                     Json{{"type", "Template"}, {"object", {{"name", "Cap_" + std::to_string(i)}}}});
        for (int i = 0; i <= 5; ++i)
            Resources::add_from_json("Prefabs/Custimization/Hat_" + std::to_string(i),
                                     Json{{"type", "Template"}, {"object", {{"name", "Hat_" + std::to_string(i)}}}});
    }
    // Returns a person whose look is not yet drawn: the fields are set after the component is
    // added, so a caller must run a frame before reading anything. The keys run from 0 to 16
    // without a repeat, so each weight on the skin belongs to just one setting.
    Random_Human* person(Random_Human::Human_type type, bool male, bool headdress, bool sunglasses) {
        GameObject* go = app->create_object("Person");
        GameObject* head = app->create_object("Head", go->transform());
        head->transform()->set_local_position({0, 1.6f, 0});
        GameObject* body = app->create_object("Body", go->transform());
        auto* skin = body->add_component<SkinnedMeshRenderer>();
        auto* look = go->add_component<Random_Human>();
        look->type = type;
        look->isMale = male;
        look->isRand_Headdress = headdress;
        look->isRand_Sunglasses = sunglasses;
        look->pos_Head = head->transform();
        look->id_face_keys = {0, 1, 2, 3, 4};
        look->id_hair_keys = {5, 6, 7, 8, 9};
        look->id_fat = kFat, look->id_fat_uper = 11, look->id_thin = kThin, look->id_muscles = kMuscles;
        look->id_clock = kClock, look->id_tits = 15, look->id_hand = 16;
        look->skin = skin;
        return look;
    }
    static std::string material(Random_Human* look) {
        Material* m = look->skin->shared_material();
        // An empty name stands for no material, so a missing one fails the comparison instead of
        // crashing the test.
        return m ? m->name : "";
    }
    // Counts everything under the head point, so sunglasses or a cap left behind would show up as
    // well as a hat.
    static int headwear(Random_Human* look) { return static_cast<int>(look->pos_Head->children().size()); }
};

// The materials the figure's parts of a clothing slot (1 shirt, 2 trousers) are drawn with.
std::set<const Material*> worn(const Figure* figure, int slot) {
    // Being a set, it equals a set of one material only if the slot has at least one part and all
    // its parts share that material; a figure with no such part fails too.
    std::set<const Material*> out;
    for (Body_part* p : figure->game_object()->get_components_in_children<Body_part>(true))
        if (p->slot == slot) out.insert(p->get_component<MeshRenderer>()->shared_material());
    return out;
}

TEST(LooksTest, UniformedAndFixedCharactersAlwaysLookTheSame) {
    struct Case {
        const char* name;
        Random_Human::Human_type type;
        const char* material;
        const char* hat;  // "" for none
        bool shaped;      // blend shapes drawn at random
    };
    const Case cases[] = {
        {"builder", Random_Human::Human_type::builder, "male_6", "Hat_3(Clone)", true},
        {"police", Random_Human::Human_type::police, "male_7", "Hat_4(Clone)", true},
        {"friend", Random_Human::Human_type::friend_, "male_4", "", false},
        {"pizzeria", Random_Human::Human_type::pizzeria, "male_8", "", false},
    };
    for (const Case& c : cases)
        for (int seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            LooksWorld w;
            // Seeded after the world is built, so that any numbers drawn during its set-up cannot
            // shift the person's own draws.
            random::seed(static_cast<uint32_t>(seed));
            // Random headwear is asked for in all four cases, so the bare heads of the friend and
            // the pizzeria worker show that the type overrides the request.
            Random_Human* look = w.person(c.type, true, true, false);
            w.frames(1);
            EXPECT_EQ(LooksWorld::material(look), c.material);
            if (*c.hat) {
                // An assertion that ends the test, because the next lines go through temp_hat and
                // would crash without a hat.
                ASSERT_EQ(LooksWorld::headwear(look), 1);
                EXPECT_EQ(look->temp_hat->name(), c.hat);
                EXPECT_EQ(look->temp_hat->transform()->parent(), look->pos_Head.get());
            } else {
                EXPECT_EQ(LooksWorld::headwear(look), 0) << "no random headwear, no sunglasses";
            }
            // Builder and police have random shapes and stop here. For the other two, all 17 keys,
            // 0 to 16, must be at zero.
            if (c.shaped) continue;
            for (int k = 0; k < 17; ++k) EXPECT_EQ(look->skin->GetBlendShapeWeight(k), 0) << "key " << k;
        }
}

TEST(LooksTest, AWomanInAHatShowsOnlyHairKeyOne) {
    int hatted = 0;
    for (int seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        LooksWorld w;
        random::seed(static_cast<uint32_t>(seed));
        Random_Human* look = w.person(Random_Human::Human_type::pedestrian, false, true, false);
        w.frames(1);
        const std::string m = LooksWorld::material(look);
        // A search that may only match at position 0, which makes it a test for the beginning of
        // the name.
        EXPECT_TRUE(m.rfind("female_", 0) == 0) << m;
        // Bareheaded women are left out, as their hair may take any shape. The count keeps the
        // test from passing with no hat seen: at one in three, 24 draws without any would happen
        // about once in 17,000 times.
        if (!look->temp_hat) continue;
        ++hatted;
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(look->skin->GetBlendShapeWeight(kHair + k), k == 1 ? 100 : 0) << "hair " << k;
    }
    EXPECT_GT(hatted, 0) << "one woman in three gets headwear";
}

TEST(LooksTest, AHatReplacesACapAndHidesTheHair) {
    LooksWorld w;
    Random_Human* look = w.person(Random_Human::Human_type::friend_, true, false, false);
    w.frames(1);
    // A friend gets no headwear of its own, so this cap is the only one. It is stored in temp_hat
    // as well, where Change_hat can find what it has to replace.
    look->temp_hat = instantiate(Resources::load_template("Prefabs/Custimization/Cap_1"), look->pos_Head.get());
    w.frames(1);
    look->Change_hat(5);
    // A frame passes before counting, so that a cap whose removal waits for the end of the frame
    // is not counted beside the new hat.
    w.frames(1);
    ASSERT_EQ(LooksWorld::headwear(look), 1);
    EXPECT_EQ(look->temp_hat->name(), "Hat_5(Clone)");
    // For a man the covered hair is key 5 + 2 = 7, unlike the woman's key 5 + 1 = 6 in the test
    // above.
    EXPECT_EQ(look->skin->GetBlendShapeWeight(kHair + 2), 100);
}

TEST(LooksTest, ALookWithoutItsPartsSaysSoAndLeavesTheBodyAlone) {
    LooksWorld w;
    GameObject* go = w.app->create_object("Bare");
    auto* look = go->add_component<Random_Human>();
    // A builder is due both a uniform and a hat, so the missing mesh and the missing head point
    // are both run into.
    look->type = Random_Human::Human_type::builder;
    w.frames(2);
    EXPECT_FALSE(look->temp_hat);
    EXPECT_TRUE(log_capture::contains("no body mesh"));
    EXPECT_TRUE(log_capture::contains("no head point"));
    // Asked for directly, a hat still needs the head point, and temp_hat must stay empty.
    look->Change_hat(2);
    EXPECT_FALSE(look->temp_hat);

    // Keys missing from short lists are skipped with one line, not read past the end.
    Random_Human* shorted = w.person(Random_Human::Human_type::pedestrian, false, false, false);
    shorted->id_hair_keys.clear();
    // One entry is left, at index 0, so the first index missing is 1, the one named in the
    // expected line.
    shorted->id_face_keys = {0};
    w.frames(1);
    EXPECT_TRUE(log_capture::contains("no face key 1"));
}

// Every person is drawn as a figure, so the drawn material must show on its clothes: the town's
// people differ in the window. Trousers of the figure's own stay; without them the legs wear it too.
TEST(LooksTest, TheDrawnMaterialDressesTheFigure) {
    for (const char* path : {"Prefabs/People/Pedestrian_man", "Prefabs/People/Pedestrian_woman"}) {
        // Outlives the seed loop to gather the materials of all eight draws for one prefab.
        std::set<const Material*> drawn;
        for (int seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(std::string(path) + " seed " + std::to_string(seed));
            test::PeopleWorld w;
            random::seed(static_cast<uint32_t>(seed));
            GameObject* go = w.spawn(path, {0, 0.02f, 0});
            ASSERT_NE(go, nullptr);
            w.frames(1);
            const Material* m = go->get_component<Random_Human>()->skin->shared_material();
            const Figure* figure = go->get_component_in_children<Figure>();
            ASSERT_NE(m, nullptr);
            ASSERT_NE(figure, nullptr);
            // The trousers check below holds only for a figure with trousers of its own; the other
            // rule is tested at the end with a bare figure.
            ASSERT_NE(figure->trousers.get(), nullptr) << "the city's people wear trousers of their own";
            EXPECT_EQ(worn(figure, 1), std::set<const Material*>{m});
            EXPECT_EQ(worn(figure, 2), std::set<const Material*>{figure->trousers.get()});
            drawn.insert(m);
        }
        EXPECT_GE(drawn.size(), 3u) << path << ": eight draws in no more than two looks";
    }

    LooksWorld w;
    Random_Human* look = w.person(Random_Human::Human_type::builder, true, false, false);
    // Added before the first frame, so the figure is there when the look is put on. No trousers
    // are set on it, so slot 2 must take the uniform like the shirt.
    const Figure* figure = w.app->create_object("Model", look->transform())->add_component<Figure>();
    w.frames(1);
    const Material* uniform = look->skin->shared_material();
    ASSERT_NE(uniform, nullptr);
    EXPECT_EQ(worn(figure, 1), std::set<const Material*>{uniform});
    EXPECT_EQ(worn(figure, 2), std::set<const Material*>{uniform});
}

}  // namespace
