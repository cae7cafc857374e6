// The site's machines: the generator's tank and power, the mixer's loading order, limits and batches,
// and the placement markers.
#include "tests/jobs/construction/site_fixture.hpp"

namespace qn::test {
namespace {

using K = Type_pick_Obj;

// A canister does two things: it adds 0.5 of fuel with 1 as the ceiling, so 0.8 ends at 1 and not
// 1.3, and it starts a generator that isn't running.
TEST(Generator, RefillAddsHalfATankAndStartsAStoppedOne) {
    struct Case {
        const char* name;
        float fuel;
        bool running;
        float fuel_after;
    } cases[] = {
        {"empty and stopped", 0, false, 0.5f},
        {"never above a full tank", 0.8f, true, 1},
        {"a stopped generator starts whatever its level", 0.7f, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SiteWorld w;
        w.machines();
        w.generator->fuel = c.fuel;
        w.generator->isWork = c.running;
        // With nothing burned, the level after the refill can be compared directly with the
        // expected one.
        w.generator->speed = 0;
        w.deliver(w.generator_stock, K::Canister);
        EXPECT_FLOAT_EQ(w.generator->fuel, c.fuel_after);
        EXPECT_TRUE(w.generator->isWork);
        EXPECT_EQ(w.mixer->isCanWork, !c.running) << "a start powers the mixer; a running one only takes fuel";
        EXPECT_TRUE(w.generator->fuel_line->transform()->parent()->game_object()->active_self());
        EXPECT_FALSE(w.generator->fuel_Empty->game_object()->active_self());
    }
}

// Generator and mixer are coupled: the empty tank takes the power away, the batch holds its
// progress, and new power continues it from there.
TEST(Generator, RunningDryPausesTheBatchAndARefillResumesIt) {
    SiteWorld w;
    w.machines();
    w.deliver(w.generator_stock, K::Canister);  // 0.5 of fuel, 0.01 a frame: 50 frames
    // Two cement, two sand and three stone open the way for water, and two waters bring state 3,
    // so mixing runs while the tank drains.
    for (K k : {K::Cement, K::Cement, K::Sand, K::Sand, K::Stone, K::Stone, K::Stone, K::Water, K::Water})
        w.deliver(w.mixer_stock, k);
    ASSERT_EQ(w.mixer->state, 3);
    // The tank is dry after 50 frames; the other 20 would push the fuel below 0 if burning went
    // on.
    w.frames(70);
    EXPECT_FALSE(w.generator->isWork);
    EXPECT_FLOAT_EQ(w.generator->fuel, 0) << "the tank reads empty, never below";
    EXPECT_FALSE(w.mixer->isCanWork);
    EXPECT_FALSE(w.mixer->isProcessing);
    EXPECT_TRUE(w.mixer->text_need_energy->transform()->parent()->game_object()->active_self());
    const float kept = w.mixer->percentComplete;
    EXPECT_GT(kept, 0);
    w.frames(5);
    EXPECT_FLOAT_EQ(w.mixer->percentComplete, kept) << "paused, not lost";
    w.deliver(w.generator_stock, K::Canister);
    EXPECT_FLOAT_EQ(w.generator->fuel, 0.5f);
    w.frames(1);
    EXPECT_TRUE(w.mixer->isProcessing);
    EXPECT_GT(w.mixer->percentComplete, kept);
}

// The states as the cases show them: 1 takes dry materials, 2 takes water, 3 mixes. A full mix is
// 2 cement, 2 sand and 3 stone; one water load adds 2 units, so two loads give the 4 that start
// the batch. A load that doesn't fit the state or the limit comes back.
TEST(Concrete_Mixer, TakesDryMaterialsThenWaterAndGivesBackTheRest) {
    struct Case {
        const char* name;
        bool powered;
        std::vector<K> loads;
        std::array<int, 4> counts;
        int given_back;  // of the loads, counted from the end
        int state;
    } cases[] = {
        {"a third cement bag is over the limit", true, {K::Cement, K::Cement, K::Cement}, {2, 0, 0, 0}, 1, 1},
        {"water before the dry materials", true, {K::Cement, K::Water}, {1, 0, 0, 0}, 1, 1},
        {"dry materials complete, then water",
         true,
         {K::Cement, K::Cement, K::Sand, K::Sand, K::Stone, K::Stone, K::Stone, K::Water},
         {2, 2, 3, 2},
         0,
         2},
        {"the second water starts mixing",
         true,
         {K::Cement, K::Cement, K::Sand, K::Sand, K::Stone, K::Stone, K::Stone, K::Water, K::Water},
         {2, 2, 3, 4},
         0,
         3},
        {"without power everything comes back", false, {K::Cement, K::Sand}, {0, 0, 0, 0}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SiteWorld w;
        w.machines(c.powered);
        std::vector<GameObject*> loads;
        for (K k : c.loads) loads.push_back(w.deliver(w.mixer_stock, k));
        EXPECT_EQ(w.mixer->counts, c.counts);
        EXPECT_EQ(w.mixer->state, c.state);
        for (size_t i = 0; i < loads.size(); ++i) {
            // Marks the last given_back loads. With three loads and one returned, index 2 gives 2
            // + 1 >= 3 and is back, while index 1 gives 2 and was kept.
            const bool back = i + static_cast<size_t>(c.given_back) >= loads.size();
            EXPECT_EQ(loads[i]->active_self(), back) << "load " << i;
            if (back) {
                EXPECT_EQ(loads[i]->transform()->parent(), nullptr) << "beside the camera again";
            }
        }
        EXPECT_EQ(w.mixer->text_counts[0]->text, std::to_string(c.counts[0]) + "/2");
    }
}

TEST(Concrete_Mixer, FinishedBatchShowsTheBucketsAndStartsAgain) {
    SiteWorld w;
    w.machines(true);
    // A quarter of the batch per frame, so the four frames below finish it.
    w.mixer->processingSpeed = 0.25f;
    for (K k : {K::Cement, K::Cement, K::Sand, K::Sand, K::Stone, K::Stone, K::Stone, K::Water, K::Water})
        w.deliver(w.mixer_stock, k);
    EXPECT_TRUE(w.mixer->isWork) << "the drum turns";
    EXPECT_FALSE(w.mixer->buckets[0]->game_object()->active_self());
    w.frames(4);
    EXPECT_FALSE(w.mixer->isProcessing);
    EXPECT_EQ(w.mixer->state, 1);
    EXPECT_EQ(w.mixer->counts, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(w.mixer->isWork);
    for (const Ref<Transform>& b : w.mixer->buckets) EXPECT_TRUE(b->game_object()->active_self());
}

TEST(Concrete_Mixer, WaterGivenBackStaysWithThePlayerWhenPowerReturns) {
    SiteWorld w;
    w.machines(true);
    // Refused because no dry material is in yet, so the load is free again and the mixer must let
    // go of it: a power change that moved it would pull it out of the player's hands.
    GameObject* water = w.deliver(w.mixer_stock, K::Water);
    ASSERT_TRUE(water->active_self());
    // The player picks it up again; the generator stops and starts.
    GameObject* hands = w.app.create_object("Hands");
    water->transform()->set_parent(hands->transform());
    w.mixer->PowerOn(false);
    w.mixer->PowerOn(true);
    EXPECT_EQ(water->transform()->parent(), hands->transform());
}

TEST(Plant_place, PlantsGeneratorsAndPlanksAndPulses) {
    SiteWorld w;
    Build_Home* home = w.building(1, 2);
    Build_Element* e = home->scr_Build_Element[0].get();
    // The element takes planks in its formwork step, so it is put there first.
    e->Action(Build_Element::kFormwork);

    GameObject* plank = w.carried(K::Wood);
    w.point(e, 0)->get_component<Plant_place>()->Plant(plank);
    EXPECT_FALSE(plank->active_self());
    EXPECT_EQ(e->workform_Count, 1);
    EXPECT_TRUE(w.point(e, 0)->active_self()) << "a formwork marker stays";

    GameObject* marker = w.child("Marker", nullptr);
    marker->transform()->set_position({4, 0, 2});
    marker->add_component<MeshRenderer>();
    Plant_place* p = marker->add_component<Plant_place>();
    p->isOpacity = true;
    // Fast enough for the 12 sampled frames to pass both turning points.
    p->speed = 0.2f;
    w.frames(1);
    // The starting values lie at the opposite ends, so real samples can replace both.
    float lo = 1, hi = 0;
    for (int i = 0; i < 12; ++i) {
        w.frames(1);
        lo = std::min(lo, p->opacity);
        hi = std::max(hi, p->opacity);
        EXPECT_FLOAT_EQ(p->mat->color().a, p->opacity);
    }
    EXPECT_GE(hi, Plant_place::kOpacityHigh);
    EXPECT_LE(lo, Plant_place::kOpacityLow);
    EXPECT_LT(hi, 0.95f) << "turns down once past the top";

    GameObject* gen = w.carried(K::Generator);
    gen->add_component<Generator>();
    w.app.step();
    // The tag is set after the generator's first frame, so the Stock tag found later must come
    // from planting.
    gen->set_tag("Pick_up");
    p->Plant(gen);
    EXPECT_EQ(gen->transform()->position(), (Vec3{4, 0, 2}));
    EXPECT_FALSE(marker->active_self());
    EXPECT_TRUE(gen->compare_tag("Stock")) << "planted, it takes canisters";

    // Cement on a formwork point matches no pairing, so the load stays active and the count stays
    // at 1.
    GameObject* stray = w.carried(K::Cement);
    w.point(e, 1)->get_component<Plant_place>()->Plant(stray);
    EXPECT_TRUE(stray->active_self()) << "no other pairing plants";
    EXPECT_EQ(e->workform_Count, 1);
}

}  // namespace
}  // namespace qn::test
