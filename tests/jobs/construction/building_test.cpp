// The building and its elements: the cycle of states with its counts, what each state shows and
// offers, and the saved progress (fresh, promoted within one visit, damaged).
#include "tests/jobs/construction/site_fixture.hpp"

namespace qn::test {
namespace {

using K = Type_pick_Obj;

// Tags come in piece order, so entry p belongs to workforms[p].
std::vector<std::string> tags(Build_Element* e) {
    std::vector<std::string> out;
    for (int p = 0; p < e->piece_count(); ++p) out.push_back(SiteWorld::point(e, p)->tag());
    return out;
}

// The state of each element lives in the building's table and under its own saved key, and a new
// game writes those keys at once instead of waiting for the first change.
TEST(Build_Home, NewGameShowsEveryElementEmptyAndSavesIt) {
    SiteWorld w;
    Build_Home* h = w.building(3, 2);
    EXPECT_EQ(h->state_element, (std::vector<int>{0, 0, 0}));
    for (int i = 0; i < 3; ++i) {
        // The key ends in the element's index followed by the building's number, which is 0 here.
        EXPECT_TRUE(Prefs::has_key("build_element" + std::to_string(i) + "0"));
        Build_Element* e = h->scr_Build_Element[static_cast<size_t>(i)].get();
        EXPECT_FALSE(e->workforms[0]->game_object()->active_self());
        EXPECT_FALSE(e->my_MeshRenderer->enabled());
        EXPECT_FALSE(SiteWorld::active(e->texts[0].get(), 2)) << "no counter panel";
    }
}

// Walks one element with four pieces and a concrete limit of 6 through its states. Planting counts
// pieces up, pouring counts concrete, dismantling counts pieces down, and reaching the end of a
// count enters the next state within the same call. Setting is the exception: it waits for
// Complete_element.
TEST(Build_Element, CycleFromFormworkToDone) {
    SiteWorld w;
    Build_Home* h = w.building(2, 4, 6);
    Build_Element* e = h->scr_Build_Element[0].get();
    e->Action(Build_Element::kFormwork);
    EXPECT_EQ(tags(e), std::vector<std::string>(4, "Plant_Place"));
    EXPECT_EQ(e->workforms[0]->shared_material(), w.plant_look.get());
    EXPECT_TRUE(SiteWorld::active(e->texts[0].get(), 1)) << "formwork row";

    for (int p = 0; p < 3; ++p) e->Plant(e->workforms[static_cast<size_t>(p)]->game_object());
    EXPECT_EQ(SiteWorld::point(e, 0)->tag(), "Untagged") << "a planted piece's marker takes no plank";
    e->Plant(e->workforms[0]->game_object());  // reported again all the same
    EXPECT_EQ(e->state, Build_Element::kFormwork);
    EXPECT_EQ(e->workform_Count, 3);
    // An object that is not one of the element's pieces leaves the count alone.
    e->Plant(w.child("Stranger", nullptr));
    EXPECT_EQ(e->workform_Count, 3);
    e->Plant(e->workforms[3]->game_object());
    EXPECT_EQ(e->state, Build_Element::kPour) << "the last plank enters the pour at once";
    EXPECT_EQ(e->texts[0]->text, "4/4");
    EXPECT_EQ(tags(e), std::vector<std::string>(4, "Stock"));
    EXPECT_EQ(SiteWorld::point(e, 0)->get_component<Obj_stock>()->type, K::Concrete);
    EXPECT_EQ(Prefs::get_int("build_element00"), 2);

    // Two portions leave the pour open; the third reaches the limit and moves the element on to
    // setting.
    for (int i = 0; i < 2; ++i) e->Add_Concrete();
    EXPECT_EQ(e->state, Build_Element::kPour);
    e->Add_Concrete();
    EXPECT_EQ(e->state, Build_Element::kSetting);
    e->Add_Concrete();
    EXPECT_EQ(e->concreteCount, 6) << "a full element takes no more";
    EXPECT_EQ(h->state_element[0], Build_Element::kSetting) << "the table follows the saved state";

    // The next shift, in this same visit of the city.
    h->Complete_element();
    EXPECT_EQ(e->state, Build_Element::kDismantle);
    EXPECT_EQ(Prefs::get_int("build_element00"), 4);
    EXPECT_TRUE(e->my_MeshRenderer->enabled()) << "the cast body shows";
    // Each piece now offers a pile of exactly one, either reusable formwork or garbage. Both are
    // accepted because the test does not fix which piece becomes which.
    for (int p = 0; p < 4; ++p) {
        const Obj_stock* s = SiteWorld::point(e, p)->get_component<Obj_stock>();
        EXPECT_TRUE(s->type == K::WorkForm || s->type == K::Garbage);
        EXPECT_EQ(s->Count, 1);
    }
    for (int p = 0; p < 3; ++p) e->Remove(e->workforms[static_cast<size_t>(p)]->game_object());
    EXPECT_EQ(SiteWorld::point(e, 0)->tag(), "Untagged");
    e->Remove(e->workforms[0]->game_object());  // reported again all the same
    // The count runs down from 4 here. Three pieces are gone, and the repeated report of the first
    // takes nothing more.
    EXPECT_EQ(e->workform_Count, 1);
    EXPECT_EQ(e->state, Build_Element::kDismantle);
    e->Remove(e->workforms[3]->game_object());
    EXPECT_EQ(e->state, Build_Element::kDone);
    EXPECT_EQ(Prefs::get_int("build_element00"), 5);
    EXPECT_FALSE(e->workforms[3]->enabled());
    EXPECT_FALSE(SiteWorld::active(e->texts[0].get(), 2));
}

// Goes through the pile instead of calling Remove on the element: taking from the pile must reach
// the element and hide the piece. The second take finds the pile empty, so the count stops at 1 of
// 2.
TEST(Build_Element, TakingAPiecePileReportsThePieceOnce) {
    SiteWorld w;
    Build_Home* h = w.building(1, 2);
    Build_Element* e = h->scr_Build_Element[0].get();
    e->Action(Build_Element::kDismantle);
    Obj_stock* s = SiteWorld::point(e, 0)->get_component<Obj_stock>();
    s->Remove_Obj();
    s->Remove_Obj();
    EXPECT_EQ(e->workform_Count, 1);
    EXPECT_FALSE(e->workforms[0]->enabled());
}

// A state outside 0 to 5 is moved to the nearest end and logged: -3 becomes 0 and 12 becomes 5.
// The corrected value is also written back under the key. A saved 3 stays 3, because loading alone
// does not finish the setting, and the cast body shows from state 4 on.
TEST(Build_Home, SavedProgressIsRestoredAndDamagedStatesAreKeptInRange) {
    struct Case {
        const char* name;
        int saved;
        int state;
        bool body;
        bool logged;
    } cases[] = {
        {"setting", 3, 3, false, false},
        {"ready to dismantle", 4, 4, true, false},
        {"done", 5, 5, true, false},
        {"negative reads as empty", -3, 0, false, true},
        {"past the last state reads as done", 12, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SiteWorld w;
        // Must be stored before building() is called, since the restored state is checked right
        // after it. The key names element 1 of building 0, so element 0 has to stay empty.
        Prefs::set_int("build_element10", c.saved);
        Build_Home* h = w.building(2, 2);
        Build_Element* e = h->scr_Build_Element[1].get();
        EXPECT_EQ(e->state, c.state);
        EXPECT_EQ(h->state_element[1], c.state);
        EXPECT_EQ(Prefs::get_int("build_element10"), c.state);
        EXPECT_EQ(e->my_MeshRenderer->enabled(), c.body);
        EXPECT_EQ(log_capture::contains("is no element state"), c.logged);
        EXPECT_EQ(h->scr_Build_Element[0]->state, 0);
    }
}

// The element number comes first and the building number follows directly, without padding. Saved
// progress is found by this exact form, so changing it would leave existing saves unread.
TEST(Build_Home, KeysJoinElementAndBuildingNumbers) {
    SiteWorld w;
    Build_Home* h = w.building(1, 1);
    h->number_building = 10;
    EXPECT_EQ(h->save_key(1), "build_element110");
    h->number_building = 0;
    EXPECT_EQ(h->save_key(11), "build_element110");
}

}  // namespace
}  // namespace qn::test
