// Stocks: the label, counts at their limits, what each kind tells the site's machines, and the
// records of a stolen-goods stock.
#include "platform/ui/Text.hpp"
#include "tests/player/carrying/carrying_fixture.hpp"

using namespace qn;
using test::CarryWorld;
using K = Type_pick_Obj;

namespace {

// With a maximum of 0 the label falls back to the number of slots, so 2 objects in 5 slots read
// 2/5. A set maximum wins: 3 objects with a maximum of 12 read 3/12, although there are still only
// 5 slots.
TEST(Obj_stock, LabelShowsCountAndMaximum) {
    struct Case {
        const char* name;
        int count;
        int max_count;
        const char* text;
        bool red;
    };
    const Case cases[] = {
        {"slots give the maximum", 2, 0, "Bags: 2/5", false},
        {"an empty stock is red", 0, 0, "Bags: 0/5", true},
        {"a maximum above 0 is shown instead", 3, 12, "Bags: 3/12", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarryWorld w;
        Obj_stock* s = w.stock(K::Cement, c.count, 5);
        Text* label = w.app->create_object("Label")->add_component<Text>();
        s->text_count = label;
        s->name_text_count = "Bags: ";
        s->maxCount = c.max_count;
        // The label is attached after the stock was set up, so the text is refreshed by hand.
        s->Text_count();
        EXPECT_EQ(label->text, c.text);
        EXPECT_EQ(label->color == Color::red(), c.red);
        EXPECT_EQ(w.shown_slots(s), c.count);
    }
}

// The count and the visible slots are checked apart because they can differ. Cement starts at 1
// with 3 slots, so of 4 more only 2 fit. A box stock takes all 3 with 2 slots and shows 2. Stone
// at 4 drops to 3, still above its 2 slots, so both stay visible.
TEST(Obj_stock, CountsStayWithinTheirLimits) {
    struct Case {
        const char* name;
        K kind;
        int count;
        int slots;
        int adds;
        int removes;
        int count_after;
        int shown_after;
    };
    const Case cases[] = {
        {"fills its slots and no more", K::Cement, 1, 3, 4, 0, 3, 3},
        {"a box stock counts past its slots", K::ConstructionBox, 0, 2, 3, 0, 3, 2},
        {"a box stock with no slots", K::ConstructionBox, 0, 0, 3, 0, 3, 0},
        {"removals stop at 0", K::Sand, 2, 3, 0, 5, 0, 0},
        {"a water source never runs out", K::Water, 1, 1, 0, 4, 1, 1},
        {"a count above the slots hides nothing until it is back within them", K::Stone, 4, 2, 0, 1, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarryWorld w;
        Obj_stock* s = w.stock(c.kind, c.count, c.slots);
        // The objects are kept so that each can be asked afterwards whether it went in: accepted
        // ones are hidden under the stock, refused ones stay active elsewhere.
        std::vector<GameObject*> given;
        for (int i = 0; i < c.adds; ++i) {
            given.push_back(test::make_carried(c.kind, {5, 1, 5}));
            s->Add_Obj(given.back());
        }
        for (int i = 0; i < c.removes; ++i) s->Remove_Obj();
        EXPECT_EQ(s->Count, c.count_after);
        EXPECT_EQ(w.shown_slots(s), c.shown_after);
        // What did not fit stays where it was put down.
        for (GameObject* g : given) EXPECT_EQ(g->active_self(), g->transform()->parent() != s->transform());
    }
}

TEST(Obj_stock, TellsTheSiteWhatWasDeliveredOrTaken) {
    CarryWorld w;
    Obj_stock* form = w.stock(K::WorkForm, 5, 5);
    for (int i = 0; i < 5; ++i) form->Remove_Obj();
    EXPECT_EQ(w.probe->count("Remove"), 5);
    // The argument is the object above the stock, the building element, so the receiver learns
    // which part was worked on.
    for (GameObject* a : w.probe->args) EXPECT_EQ(a, form->transform()->parent()->game_object());
    EXPECT_EQ(w.shown_slots(form), 5) << "a formwork keeps its pieces shown";

    Obj_stock* mixer = w.stock(K::ConcreteMixer, 0, 0);
    test::SiteProbe* own = mixer->get_component<test::SiteProbe>();
    for (K k : {K::Cement, K::Sand, K::Stone, K::Water, K::Canister}) mixer->Add_Obj(test::make_carried(k, {5, 1, 5}));
    // Cement, sand, stone and water make 4 messages; the canister is not an ingredient and sends
    // none. The mixer passes deliveries on, so its own count stays 0.
    EXPECT_EQ(own->count("AddObj"), 4) << "ingredients only";
    EXPECT_EQ(mixer->Count, 0);
}

TEST(Obj_stock, BadCountsAndShortRecordsAreMended) {
    CarryWorld w;
    Obj_stock* s = w.stock(K::Sand, -3, 2);
    // The negative count is already raised to 0 when the stock is set up, and the log says so.
    EXPECT_EQ(s->Count, 0);
    EXPECT_TRUE(log_capture::contains("below 0"));
    s->Enable_obj(2);
    EXPECT_EQ(w.shown_slots(s), 2);
    s->Enable_obj(1);
    EXPECT_EQ(w.shown_slots(s), 1) << "a lowered count shows no stale slots";
    // A request below 0 is treated as 0 too, so the count never goes negative by this way either.
    s->Enable_obj(-1);
    EXPECT_EQ(s->Count, 0);

    // A stolen-goods record shorter than the slots grows to hold what is put in.
    Obj_stock* trunk = w.stock(K::Steal, 0, 3);
    // The record starts with no places for objects although the stock has 3 slots. Each put-in has
    // to add a place, and the order is kept: the second object lands at index 1.
    trunk->collection.resize(1);
    trunk->collection[0].type = K::Steal;
    GameObject* a = test::make_carried(K::Steal, {5, 1, 5});
    GameObject* b = test::make_carried(K::Steal, {5, 1, 5});
    trunk->Add_Obj(a);
    trunk->Add_Obj(b);
    ASSERT_EQ(trunk->collection[0].obj.size(), 2u);
    EXPECT_EQ(trunk->collection[0].obj[1].get(), b->transform());

    // A stock of a kind that does not exist gives nothing.
    GameObject* odd = w.app->create_object("Odd");
    Obj_stock* unknown = odd->add_component<Obj_stock>();
    unknown->type = static_cast<K>(40);
    // Awake is run by hand after the kind is changed, so that the setup meets the unknown value.
    unknown->Awake();
    EXPECT_FALSE(unknown->isPickable);
    EXPECT_TRUE(log_capture::contains("unknown kind 40"));
}

TEST(Obj_stock, MixedStockHidesOneObjectOfTheFirstKindThatMayBeTaken) {
    CarryWorld w;
    Obj_stock* s = w.stock(K::Cement_Sand_Stone_Canister_Wood, 3, 0);
    s->collection.resize(2);
    for (int k = 0; k < 2; ++k) {
        s->collection[k].type = k == 0 ? K::Cement : K::Wood;
        for (int i = 0; i < 2; ++i) s->collection[k].obj.emplace_back(w.app->create_object("Piece")->transform());
    }
    // The first collection holds 1 but is closed, so the removal falls to the second. That one
    // goes from 2 to 1, and the piece at index 1, the last one counted, is hidden. The total drops
    // from 3 to 2 along with it, and the closed collection's pieces are left alone.
    s->collection[0].count_obj = 1;
    s->collection[0].isPickable = false;
    s->collection[1].count_obj = 2;
    s->Remove_Obj();
    EXPECT_EQ(s->Count, 2);
    EXPECT_EQ(s->collection[1].count_obj, 1);
    EXPECT_FALSE(s->collection[1].obj[1]->game_object()->active_self()) << "the last shown one";
    EXPECT_TRUE(s->collection[0].obj[1]->game_object()->active_self());
}

}  // namespace
