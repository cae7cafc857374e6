/*
 * Runs the needs, aims, career and popup components inside a small App scene and checks what they
 * do as simulated time passes. Saved values go into Prefs first, because the components read
 * several of them when the scene starts; make() or build() then assembles the scene, and the test
 * calls methods or runs frames. Results come back through Prefs keys, through the static amounts
 * in Needs and through the widgets. Two strings act as markers: "-2" is an empty aim slot, and
 * "-1" in id_complete_aim means that no finished aim is waiting.
 */
#include "city/register.hpp"
#include "core/aims/Objectives_manager.hpp"
#include "core/careers/UI_WorkInfo.hpp"
#include "core/careers/WorkHider.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/needs/Characteristic.hpp"
#include "core/register.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/register.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace qn;

namespace {

// SetUp clears the capture, so a match comes from the current test.
bool logged(std::string_view text) { return log_capture::contains(text); }

// A main camera with the hub and the aims component, the reward popup (panel, licence card, texts,
// pictures, OK button) and three aim slots; the aims table covers every code that can be placed.
struct World : ::testing::Test {
    // The fixed seed makes the random aim draws repeat from run to run.
    App app{{.seed = 5, .echo_log = false}};
    GameObject* cam = nullptr;
    UI_element* hub = nullptr;
    Objectives_manager* aims = nullptr;
    GameObject* panel = nullptr;
    GameObject* ok = nullptr;
    Text* cong_text = nullptr;
    Text* money_text = nullptr;
    Image* work_image = nullptr;
    // Licence texts of the popup and of the phone. The two lists may differ in length, which the
    // licence test uses.
    std::vector<Text*> card, phone_card;

    // Leaves the scene unbuilt, so that a test can still write Prefs before it calls make().
    void SetUp() override {
        register_platform_classes();
        register_city_classes();
        register_core_classes();
        LocalizationService::set_texts_dir(std::string(QUENNEL_SOURCE_DIR) + "/tests/fixtures/core/texts");
        log_capture::clear();
    }
    GameObject* ui(const char* name, GameObject* parent) {
        return app.create_object_with_transform(name, ClassRegistry::of<RectTransform>(),
                                                parent ? parent->transform() : nullptr);
    }
    Text* text(const char* name, GameObject* parent = nullptr) { return ui(name, parent)->add_component<Text>(); }
    Image* image(const char* name, GameObject* parent = nullptr) { return ui(name, parent)->add_component<Image>(); }

    // Call it once per test: it appends to card and phone_card, and a second call would leave the
    // first scene's texts in them. Pass with_gameui for tests that need the list of jobs.
    void make(size_t phone_licences = 3, bool with_gameui = false) {
        cam = app.create_object("Main Camera");
        cam->set_tag("MainCamera");
        cam->add_component<Camera>();
        panel = ui("Popup", nullptr);
        GameObject* holder = ui("Card_holder", panel);
        GameObject* card_go = ui("Card", holder);
        for (int i = 0; i < 3; ++i) card.push_back(text("Licence", card_go));
        for (size_t i = 0; i < phone_licences; ++i) phone_card.push_back(text("Phone_licence"));
        cong_text = text("Text", panel);
        money_text = text("Money", panel);
        work_image = image("Work", panel);
        ok = ui("OK", panel);
        // The popup starts closed, so an active panel later shows that a congratulation opened it.
        panel->set_active(false);
        // References are filled in between begin_build and end_build, before the first step lets
        // the components run with them.
        app.begin_build();
        hub = cam->add_component<UI_element>();
        Driving_licence_sources& d = hub->driving_licence_sources;
        d.anim_driving_licence_cong = card_go->add_component<Animator>();
        for (Text* t : card) d.cong_licences.push_back(t);
        for (Text* t : phone_card) d.my_licences.push_back(t);
        d.text_cong_des = cong_text;
        d.text_money = money_text;
        d.image_cong_work = work_image;
        hub->button_congratulation_ok = ok;
        // The position in this list is not the popup kind: "money" stands at 2 and "licence" at 5,
        // while the tests get those texts from kinds 3 and 1. Keep the order and the empty
        // entries.
        for (const char* key : {"", "new_job", "money", "promotion", "building", "licence", "", "opened"}) {
            Localization_module m;
            m.name = key;
            hub->localization_modules.push_back(m);
        }
        if (with_gameui) cam->add_component<GameUI>();
        GameObject* slots_root = ui("Aims", nullptr);
        aims = slots_root->add_component<Objectives_manager>();
        hub->scr_Objectives_manager = aims;
        aims->panel_congratulation = panel;
        // With speed 1 a Tick(2) at full mood takes 0.006 from hunger and 0.01 from energy, the
        // figures the needs test expects.
        aims->needs.speed_hungry = aims->needs.speed_energy = aims->needs.speed_mood = 1;
        for (int s = 0; s < 3; ++s) {
            GameObject* slot = ui("Slot", slots_root);
            GameObject* inner = ui("Inner", slot);
            aims->aim_sources[static_cast<size_t>(s)].aim_description = text("Description", inner);
            aims->aim_sources[static_cast<size_t>(s)].image_aims = image("Icon", slot);
        }
        // Number of elements for each aim type. A code is two digits of type and two of element,
        // so the 5 in the last place allows "0400" to "0404".
        const int counts[] = {4, 6, 6, 4, 5};
        for (int type = 0; type < 5; ++type) {
            Aims_type t;
            for (int e = 0; e < counts[type]; ++e) {
                Aim a;
                // An equal reward for each aim lets a test predict the mood without knowing which
                // aim was completed.
                a.add_mood_value = 0.25f;
                t.aims.push_back(a);
            }
            aims->aim_types.push_back(t);
        }
        app.end_build();
        app.step();
    }
    // Turns seconds into a frame count: 2.5 s at 0.25 s is 10 frames. Adding 0.5 rounds to the
    // nearest count, so a quotient just under a whole number does not lose a frame.
    void frames(float seconds, float dt = 0.25f) { app.run_frames(static_cast<int>(seconds / dt + 0.5f), dt); }
};

TEST_F(World, GatesAnswerAndLowerTheNeed) {
    struct Case {
        float energy, v;
        bool answer;
        float after;
    } cases[] = {
        {0.16f, 0, true, 0.16f},
        {0.15f, 0, false, 0.15f},
        {0.18f, 0.05f, false, 0.13f},
        {0.5f, 0.1f, true, 0.4f},
        {0.1f, 0.3f, false, 0.1f},  // at or below the mark nothing is taken
    };
    make();
    for (const Case& c : cases) {
        // Both needs get the same start value, so one table checks both gates.
        Needs::amount_energy = c.energy;
        Needs::amount_hungry = c.energy;
        EXPECT_EQ(aims->Remove_energy(c.v), c.answer) << c.energy << " " << c.v;
        EXPECT_EQ(aims->Remove_hungry(c.v), c.answer) << c.energy << " " << c.v;
        EXPECT_NEAR(Needs::amount_energy, c.after, 1e-6f);
        EXPECT_NEAR(Needs::amount_hungry, c.after, 1e-6f);
    }
}

TEST_F(World, NeedsFallToTheFloorAndRiseToTheirTarget) {
    make();
    Needs& n = aims->needs;
    n.amount_mood = 1;  // no mood factor
    Needs::amount_hungry = 0.151f;
    Needs::amount_energy = 0.8f;
    n.Tick(2);
    EXPECT_NEAR(Needs::amount_hungry, 0.151f - 0.006f, 1e-6f);
    EXPECT_NEAR(Needs::amount_energy, 0.8f - 0.01f, 1e-6f);
    n.Tick(2);
    // The last tick left 0.145, under the 0.15 mark. From there the amount drops straight to the
    // 0.1 floor, not to 0.139.
    EXPECT_EQ(Needs::amount_hungry, 0.1f);
    n.Tick(2);
    EXPECT_EQ(Needs::amount_hungry, 0.1f);

    Needs::amount_hungry = 0.7f;
    // Adding sets a target and the next Tick raises the amount to it. The target is capped: 0.7 +
    // 0.5 = 1.2 becomes 1.0.
    n.Add_hungry(0.5f);
    EXPECT_EQ(n.new_amount_hungry, 1.0f);
    n.Tick(2);
    EXPECT_EQ(Needs::amount_hungry, 1.0f);
    EXPECT_FALSE(n.isLerpUp_hungry);

    // Zero and negative amounts must not start a rise; energy can only be lowered by decay or by
    // Remove_energy here.
    for (float v : {0.0f, -0.2f}) {
        n.Add_energy(v);
        EXPECT_FALSE(n.isLerpUp_energy) << v;
    }
    // A lower mood speeds the fall: at mood 0 by a fifth.
    n.amount_mood = 0;
    Needs::amount_energy = 0.8f;
    n.Tick(2);
    EXPECT_NEAR(Needs::amount_energy, 0.8f - 0.012f, 1e-6f);
}

TEST_F(World, DecayRunsOnlyWhileSwitchedOnAndNeedsAreSavedOnLeaving) {
    // Written before make(), since the needs are loaded when the scene starts.
    Prefs::set_float("amount_hungry", 0.9f);
    Prefs::set_float("amount_energy", 0.9f);
    Prefs::set_float("amount_mood", 0.9f);
    make();
    aims->isRemoving_needs = false;
    const float before = Needs::amount_hungry;
    // The tolerance leaves room for the little that can decay during the first step in make().
    EXPECT_NEAR(before, 0.9f, 0.01f);
    frames(20);
    EXPECT_EQ(Needs::amount_hungry, before);
    aims->isRemoving_needs = true;
    frames(20);
    EXPECT_LT(Needs::amount_hungry, before);
    const float hungry = Needs::amount_hungry;
    // Destroying the objects is what triggers the save. The value expected afterwards is the
    // lowered one, not the 0.9 stored at the beginning.
    app.destroy_all_objects();
    app.step();
    EXPECT_EQ(Prefs::get_float("amount_hungry"), hungry);
}

// id_dream is the index of the next goal, so 2 means that both are reached. The money covers both
// costs from the start, yet each Tick passes just one goal.
TEST_F(World, MoneyGoalsCongratulateUntilTheLastOne) {
    Prefs::set_int("player_money", 5000);
    make();
    Dream_manager& dm = aims->dream_manager;
    // The caption sits two levels below this root because the root, not the text itself, is what
    // must disappear after the last goal.
    GameObject* caption_root = ui("Dream", nullptr);
    GameObject* caption_mid = ui("Mid", caption_root);
    dm.text_description = text("Caption", caption_mid);
    for (int cost : {1000, 5000}) {
        Dream d;
        d.cost = cost;
        dm.dreams.push_back(d);
    }
    aims->needs.amount_mood = 0.3f;
    dm.Initialization(aims);
    dm.Tick();
    EXPECT_EQ(Prefs::get_int("id_dream"), 1);
    EXPECT_TRUE(panel->active_self());
    EXPECT_EQ(aims->needs.amount_mood, 1.0f);
    EXPECT_FALSE(money_text->game_object()->active_self());  // a goal shows no amount
    aims->needs.amount_mood = 0.3f;
    dm.Tick();
    EXPECT_EQ(Prefs::get_int("id_dream"), 2);
    // The panel is still open from the first goal, so a second request would wait in the queue.
    // That is why the first queue entry is checked and not the panel.
    EXPECT_EQ(hub->congr_turn_id[0], 0);  // the last goal asks for no popup
    EXPECT_EQ(aims->needs.amount_mood, 0.3f);
    EXPECT_FALSE(caption_root->active_self());
    // With the index past the end of the list, a further Tick must leave it there.
    dm.Tick();
    EXPECT_EQ(Prefs::get_int("id_dream"), 2);
}

// The band lies between 0.1 and 1.0 with both ends outside. It is tested on the stored value
// before the change and the result is not clamped, so 0.95 + 0.1 gives 1.05.
TEST_F(World, CharacteristicsChangeOnlyInsideTheBand) {
    make();
    GameObject* popup = ui("Body_popup", nullptr);
    auto* ch = cam->add_component<Characteristic>();
    ch->disable_obj = popup;
    ch->line_old = image("Old", popup);
    ch->line_new = image("New", popup);
    ch->colors = {Color::white(), Color{0, 1, 0, 1}, Color{1, 0, 0, 1}};
    Characteristic::GYM_characteristic muscles;
    muscles.pprefs_key = "Muscles";
    // Every 10 s the value loses 0.3, as long as it is inside the band.
    muscles.removed_time = 10;
    muscles.remove_value = 0.3f;
    ch->gym_characteristics = {muscles, Characteristic::GYM_characteristic{}};
    struct Case {
        float stored, after_add;
    } cases[] = {{0.1f, 0.1f}, {1.0f, 1.0f}, {0.5f, 0.6f}, {0.95f, 1.05f}};
    app.step();
    for (const Case& c : cases) {
        Prefs::set_float("Muscles", c.stored);
        ch->Add_Characteristic(0, 0.1f);
        EXPECT_NEAR(Prefs::get_float("Muscles"), c.after_add, 1e-6f) << c.stored;
    }
    // 1.05 is out of the band: it no longer decays.
    frames(12);
    EXPECT_NEAR(Prefs::get_float("Muscles"), 1.05f, 1e-6f);
    // A step may leave the band downward, and then the value stays.
    Prefs::set_float("Muscles", 0.2f);
    ch->Refresh_timers();
    // Eleven seconds cover one 10 s period: 0.2 - 0.3 = -0.1. The popup opened by that loss is
    // still showing, with its new line in the third colour.
    frames(11);
    EXPECT_NEAR(Prefs::get_float("Muscles"), -0.1f, 1e-6f);
    EXPECT_TRUE(popup->active_self());
    EXPECT_EQ(ch->line_new->color, (Color{1, 0, 0, 1}));
    frames(11);
    EXPECT_NEAR(Prefs::get_float("Muscles"), -0.1f, 1e-6f);
    EXPECT_FALSE(popup->active_self());  // hidden 8 s after it was shown
    ch->Add_Characteristic(1, 0.5f);     // an entry without a key changes nothing
    // Index 7 is beyond the two entries and must be ignored without a crash.
    ch->Add_Characteristic(7, 0.5f);
}

TEST_F(World, AReportedCodeCompletesItsSlotAndANewAimFollows) {
    make();
    Needs::amount_hungry = Needs::amount_energy = 1;
    aims->needs.amount_mood = 0.5f;
    // The arguments are slot, type and element, hence the code "0101" in slot 1.
    aims->Take_aim(1, 1, 1);
    EXPECT_EQ(aims->id_aim[1], "0101");
    EXPECT_TRUE(aims->aim_sources[1].image_aims->enabled());
    // Two codes within one tick: only the later one is seen.
    Prefs::set_string("id_complete_aim", "0101");
    frames(2.5f);
    EXPECT_EQ(aims->id_aim[1], "-2");
    EXPECT_EQ(Prefs::get_string("id_complete_aim"), "-1");
    EXPECT_TRUE(aims->needs.isLerpUp_mood);
    // 0.5 plus the reward of 0.25; the tolerance covers mood lost while the frames ran.
    EXPECT_NEAR(aims->needs.new_amount_mood, 0.75f, 0.02f);
    frames(2);
    EXPECT_FALSE(aims->needs.isLerpUp_mood);
    // Once the mood has finished rising, the slot waits for its next aim. It keeps "-2" until that
    // aim arrives, and aim_pending tells this wait from a slot that is merely empty.
    EXPECT_TRUE(aims->aim_pending(1));
    frames(20);
    EXPECT_NE(aims->id_aim[1], "-2");
    EXPECT_FALSE(aims->aim_pending(1));
}

// An open popup holds back the completion itself. Switched-off decay does not: the slot is
// emptied, but its next aim is not requested until decay is on again.
TEST_F(World, CompletionWaitsWhileAPopupIsOpenAndWhileDecayIsOff) {
    make();
    aims->Take_aim(0, 2, 4);
    hub->Congratulation(3, 100, 0);
    // Set after the popup is open, because showing a popup can write this key as well.
    Prefs::set_string("id_complete_aim", "0204");
    frames(4);
    EXPECT_EQ(aims->id_aim[0], "0204");
    hub->Button_ok_cong();
    aims->isRemoving_needs = false;
    frames(4);
    EXPECT_EQ(aims->id_aim[0], "-2");
    frames(30);
    EXPECT_TRUE(aims->needs.isLerpUp_mood);  // the stars stay; no new aim until decay is on
    EXPECT_FALSE(aims->aim_pending(0));
    aims->isRemoving_needs = true;
    frames(4);
    EXPECT_TRUE(aims->aim_pending(0));
}

// Slot 0 follows the needs, with hunger looked at before energy: 0.4 and 0.2 are both low, yet the
// type 2 aims win. Slot 2 follows subject_aim, where 0 to 4 each lead to one purchase and 5 allows
// several.
TEST_F(World, GenerationFollowsNeedsAndPurchases) {
    make();
    struct Case {
        float hungry, energy;
        int subject;
        std::set<std::string> slot0, slot2;
    } cases[] = {
        {0.4f, 0.2f, 0, {"0200", "0201", "0202", "0203", "0204", "0205"}, {"0403"}},
        {0.9f, 0.3f, 1, {"0002"}, {"0404"}},
        {0.9f, 0.9f, 2, {"0300", "0301", "0302", "0303"}, {"0400"}},
        {0.9f, 0.9f, 3, {"0300", "0301", "0302", "0303"}, {"0401"}},
        {0.9f, 0.9f, 4, {"0300", "0301", "0302", "0303"}, {"0402"}},
        {0.9f, 0.9f, 5, {"0300", "0301", "0302", "0303"}, {"0400", "0404", "0401", "0403"}},
    };
    for (const Case& c : cases) {
        Prefs::set_int("subject_aim", c.subject);
        Needs::amount_hungry = c.hungry;
        Needs::amount_energy = c.energy;
        // Generation fills empty slots, so each row has to clear what the row before left behind.
        aims->id_aim = {"-2", "-2", "-2"};
        aims->GenerationAims();
        aims->GenerationAims();  // a pending slot is left alone
        frames(90);
        EXPECT_TRUE(c.slot0.contains(aims->id_aim[0])) << aims->id_aim[0];
        EXPECT_TRUE(c.slot2.contains(aims->id_aim[2])) << aims->id_aim[2];
    }
    // Completing purchase aims moves the progression up to 5 and no further.
    for (int i = 0; i < 7; ++i) {
        // The last two rounds both start from 5 and must stay there.
        Prefs::set_int("subject_aim", i < 6 ? i : 5);
        aims->id_aim[2] = "0403";
        aims->Complete_aim(2);
        EXPECT_EQ(Prefs::get_int("subject_aim"), std::min(i + 1, 5));
    }
}

TEST_F(World, CareerAimsDependOnStartedJobsAndLicences) {
    make(3, true);
    GameUI* gui = cam->get_component<GameUI>();
    for (const char* prefix : {"Pizza_delivery", "Garbager", "Builder", "Thief", "Taxi"}) {
        Work_info_element e;
        e.pprefs_key_job = prefix;
        gui->phone_work_info_elements.push_back(e);
    }
    // Collects the distinct codes that 40 draws put into slot 1. An aim that failed to arrive
    // within the 20 s would show up as "-2" and fail the comparison.
    auto draw = [&] {
        std::set<std::string> seen;
        for (int i = 0; i < 40; ++i) {
            aims->id_aim[1] = "-2";
            aims->GenerateAIM(1);
            frames(20);
            seen.insert(aims->id_aim[1]);
        }
        return seen;
    };
    // The value 3 means an owned licence. With each licence owned and no job started, just two
    // codes are possible.
    for (int i = 0; i < 3; ++i) Prefs::set_int("DrLicence" + std::to_string(i), 3);
    EXPECT_EQ(draw(), (std::set<std::string>{"0000", "0101"}));
    for (const char* prefix : {"Pizza_delivery", "Garbager", "Builder", "Thief", "Taxi"})
        Prefs::set_float(std::string(prefix) + "exp", 1);
    // Licence 1 is no longer owned, which brings "0003" into the draw. As each job now has
    // experience, "0000" must be gone.
    Prefs::set_int("DrLicence1", 1);
    const std::set<std::string> all = draw();
    for (const std::string& code : all)
        EXPECT_TRUE((std::set<std::string>{"0001", "0003", "0101", "0102", "0103", "0104", "0105"}).contains(code)) << code;
    // These two must turn up. The other allowed codes are not demanded, since a random draw may
    // miss one.
    EXPECT_TRUE(all.contains("0001"));
    EXPECT_TRUE(all.contains("0003"));
}

// One popup is on screen and seven can wait. Each press of OK shows the next in order of arrival,
// and isCanLerp_money stays false until the last one is closed.
TEST_F(World, PopupsQueueSevenAndShowThemInSlotOrder) {
    make();
    hub->Congratulation(3, 250, 0);
    EXPECT_TRUE(panel->active_self());
    EXPECT_TRUE(ok->active_self());
    EXPECT_EQ(cong_text->text, "money !");
    EXPECT_EQ(money_text->text, "250$");
    EXPECT_FALSE(hub->isCanLerp_money);
    Prefs::set_string("id_complete_aim", "-1");
    // Requests 1 to 7 fill the queue and the eighth is dropped. The dropped one is of kind 2,
    // which would write "0000" to id_complete_aim if it were shown.
    for (int i = 1; i <= 8; ++i) hub->Congratulation(i == 8 ? 2 : 3, i, 0);
    EXPECT_EQ(Prefs::get_string("id_complete_aim"), "-1");  // written when shown, not when queued
    EXPECT_TRUE(logged("the queue is full"));
    for (int i = 1; i <= 7; ++i) {
        hub->Button_ok_cong();
        EXPECT_TRUE(panel->active_self());
        EXPECT_EQ(money_text->text, std::to_string(i) + "$");
    }
    hub->Button_ok_cong();
    EXPECT_FALSE(panel->active_self());
    EXPECT_TRUE(hub->isCanLerp_money);
    for (int kind : {0, 8, -1}) hub->Congratulation(kind, 10, 0);  // no such popup: refused
    EXPECT_FALSE(panel->active_self());
    EXPECT_TRUE(hub->isCanLerp_money);
}

TEST_F(World, JobPopupsShowTheJobIconOrJobZerosForAnIndexOutsideTheList) {
    make(3, true);
    GameUI* gui = cam->get_component<GameUI>();
    // Resources takes ownership of the sprite; the raw pointer is kept only to compare icons.
    auto* pizza = static_cast<Sprite*>(Resources::add("Sprites/Pizza", std::make_unique<Sprite>()));
    auto* taxi = static_cast<Sprite*>(Resources::add("Sprites/Taxi", std::make_unique<Sprite>()));
    gui->phone_work_info_elements.resize(2);
    gui->phone_work_info_elements[0].sprite_icon_work = pizza;
    gui->phone_work_info_elements[1].sprite_icon_work = taxi;
    app.step();
    struct Case {
        int kind, index;
        Sprite* icon;
        const char* aim;
    } cases[] = {{2, 1, taxi, "0000"}, {2, 9, pizza, "0000"}, {4, -1, pizza, "0001"}, {7, 5, pizza, "-1"}};
    // Kinds 2 and 4 also report an aim code, "0000" and "0001", while kind 7 reports none and
    // leaves "-1". The key is reset in each round so that an old code cannot pass the check.
    for (const Case& c : cases) {
        Prefs::set_string("id_complete_aim", "-1");
        hub->Congratulation(c.kind, 0, c.index);
        EXPECT_EQ(work_image->sprite.get(), c.icon) << c.kind << " " << c.index;
        EXPECT_EQ(Prefs::get_string("id_complete_aim"), c.aim);
        // Closes the popup; otherwise the next request would be queued and the old icon would
        // still be showing.
        hub->Button_ok_cong();
    }
}

// A licence value of 2 means passed but not yet revealed, and 3 means owned. The popup finds its
// licence from these values, not from its arguments.
TEST_F(World, TheLicencePopupRevealsTheLowestPassedLicence) {
    Prefs::set_int("DrLicence0", 3);
    Prefs::set_int("DrLicence2", 2);  // passed in an earlier game: owned at start without a popup
    make(1);                          // the phone's card is shorter than the popup's
    EXPECT_EQ(Prefs::get_int("DrLicence2"), 3);
    EXPECT_FALSE(card[1]->game_object()->active_self());
    EXPECT_TRUE(card[2]->game_object()->active_self());
    // Two licences wait here, and one popup turns only the lower one into 3. The other keeps 2.
    Prefs::set_int("DrLicence1", 2);
    Prefs::set_int("DrLicence2", 2);
    hub->Congratulation(1, 0, 0);
    EXPECT_FALSE(ok->active_self());
    EXPECT_EQ(cong_text->text, "licence !");
    EXPECT_EQ(Prefs::get_string("id_complete_aim"), "0003");
    // OK stays hidden until the licence has been revealed, which happens between 2.5 and 3.5 s
    // after opening.
    frames(2.5f);
    EXPECT_FALSE(ok->active_self());
    frames(1);
    EXPECT_TRUE(ok->active_self());
    EXPECT_TRUE(card[1]->game_object()->active_self());
    EXPECT_EQ(Prefs::get_int("DrLicence1"), 3);
    EXPECT_EQ(Prefs::get_int("DrLicence2"), 2);
}

// The works list with pizza delivery (start 100, factor 1.5, one demand entry at level 1) and a job that
// opens at level 2 of it.
struct Careers : World {
    GameUI* gui = nullptr;
    void build() {
        make(3, true);
        gui = cam->get_component<GameUI>();
        Work_info_element pizza;
        pizza.pprefs_key_job = "Pizza_delivery";
        pizza.experiense_start = 100;
        // A level costs 100 * 1.5^level: 100 points at level 0, 150 at level 1 and 225 at level 2.
        pizza.experiense_multipler = 1.5f;
        pizza.lvl_demands.resize(2);
        pizza.lvl_demands[1].b_char = true;
        pizza.lvl_demands[1].pPrefs_key_char = "Muscles";
        // Compared on a scale of 100 with the saved fraction: 0.5 meets a need of 30 and 0.2 does
        // not.
        pizza.lvl_demands[1].f_need_char = 30;
        Work_info_element garbage;
        garbage.pprefs_key_job = "Garbager";
        Work_info_element taxi;
        taxi.pprefs_key_job = "Taxi";
        taxi.openNeed_key = "Pizza_delivery";
        taxi.openNeed_value = 2;
        gui->phone_work_info_elements = {pizza, garbage, taxi};
        app.step();
    }
};

// A report is two digits of job index and three of experience: "00015" gives job 0 fifteen points.
// At level 1, 140 + 15 = 155 pays the 150 for level 2 and 5 are left over.
TEST_F(Careers, ReportsAddExperienceAndPromoteOneLevelAtATime) {
    build();
    struct Case {
        int level;
        float exp, muscles;
        const char* report;
        int level_after;
        float exp_after;
        bool promoted;
    } cases[] = {
        {1, 140, 0.5f, "00015", 2, 5, true},
        {1, 140, 0.2f, "00015", 1, 149, false},  // a demand is unmet: one point short
        {0, 0, 0, "00500", 1, 400, true},       // at most one level per report
        {0, 50, 0, "00049", 0, 99, false},
        {0, 50, 0, "00050", 1, 0, true},
        {2, 0, 0, "00400", 3, 175, true},  // past the last demand entry nothing holds it back
        {0, 0, 0, "xx015", 0, 15, false},  // does not parse: job 0
    };
    for (const Case& c : cases) {
        Prefs::set_int("Pizza_deliverylvl", c.level);
        Prefs::set_float("Pizza_deliveryexp", c.exp);
        Prefs::set_float("Muscles", c.muscles);
        // Marks the taxi job as already announced. Reaching level 2 would otherwise add its popup
        // to the promotion's, and one press of OK would not close both.
        Prefs::set_int("Taxilock", 1);
        gui->Take_message_phone_work(c.report);
        EXPECT_EQ(Prefs::get_int("Pizza_deliverylvl"), c.level_after) << c.report << " at " << c.level;
        EXPECT_NEAR(Prefs::get_float("Pizza_deliveryexp"), c.exp_after, 1e-3f) << c.report;
        EXPECT_EQ(panel->active_self(), c.promoted) << c.report;
        hub->Button_ok_cong();
    }
    Prefs::set_int("Garbagerlvl", 0);
    gui->Take_message_phone_work("01050");
    EXPECT_EQ(Prefs::get_float("Garbagerexp"), 50);
}

TEST_F(Careers, AnOpenedJobIsAnnouncedOnce) {
    build();
    Prefs::set_int("Pizza_deliverylvl", 2);
    // Taxilock goes to 1 with the announcement, which keeps the second report from repeating it.
    gui->Take_message_phone_work("01010");  // a report for another job announces it
    EXPECT_EQ(Prefs::get_int("Taxilock"), 1);
    EXPECT_TRUE(panel->active_self());
    hub->Button_ok_cong();
    gui->Take_message_phone_work("01010");
    EXPECT_FALSE(panel->active_self());
    // A level past the last demand entry demands nothing.
    gui->phone_work_info_elements[0].cur_lvl = 5;
    EXPECT_FALSE(gui->Check_work_demands(0));
}

TEST_F(Careers, WorldObjectsOfALockedJobAreHiddenUntilItOpens) {
    build();
    GameObject* stand = app.create_object("Taxi_stand");
    GameObject* sign = app.create_object("Sign", stand->transform());
    auto* hider = stand->add_component<WorkHider>();
    hider->scr_GameUI = gui;
    hider->idWork = 2;
    hider->gameObjects = {Ref<GameObject>(sign)};
    // Switching the component off and on makes it look at the job again. This is needed because
    // its fields were filled after it was added, and again after the level changes.
    hider->set_enabled(false);
    hider->set_enabled(true);
    app.step();
    EXPECT_FALSE(sign->active_self());
    Prefs::set_int("Pizza_deliverylvl", 2);
    hider->set_enabled(false);
    hider->set_enabled(true);
    app.step();
    EXPECT_TRUE(sign->active_self());
    hider->idWork = 9;  // not a job of the list: left alone
    hider->set_enabled(false);
    hider->set_enabled(true);
    app.step();
}

// Needs, goal and licences are repaired when the scene starts. The job's level and experience are
// repaired once its report is handled, as the job joins the list only after make().
TEST_F(World, DamagedSavesAreRepairedWithAWarning) {
    Prefs::set_float("amount_hungry", 1.7f);
    Prefs::set_float("amount_energy", -3);
    Prefs::set_int("id_dream", -4);
    Prefs::set_int("DrLicence0", 9);
    Prefs::set_int("Pizza_deliverylvl", -2);
    Prefs::set_float("Pizza_deliveryexp", -8);
    make(3, true);
    EXPECT_NEAR(Needs::amount_hungry, 1.0f, 0.01f);  // clamped, then one tick
    EXPECT_EQ(Needs::amount_energy, 0.1f);           // clamped to 0, then the floor
    EXPECT_EQ(Prefs::get_int("id_dream"), 0);
    EXPECT_EQ(Prefs::get_int("DrLicence0"), 0);
    GameUI* gui = cam->get_component<GameUI>();
    Work_info_element pizza;
    pizza.pprefs_key_job = "Pizza_delivery";
    gui->phone_work_info_elements = {pizza};
    gui->Take_message_phone_work("00010");
    EXPECT_EQ(Prefs::get_int("Pizza_deliverylvl"), 0);
    // The damaged -8 counts as 0 before the 10 reported points are added.
    EXPECT_EQ(Prefs::get_float("Pizza_deliveryexp"), 10);
    gui->Take_message_phone_work("07010");  // no such job: ignored
    // A damaged progression is kept; the purchase slot keeps the element it prepared last time.
    for (int damaged : {-3, 9}) {
        // A valid value first makes the slot prepare "0404", which gives the damaged round a known
        // element to fall back on.
        Prefs::set_int("subject_aim", 1);
        aims->id_aim[2] = "-2";
        aims->GenerateAIM(2);
        frames(8);
        // An assertion that stops the test, because the checks below mean nothing without this
        // starting point.
        ASSERT_EQ(aims->id_aim[2], "0404");
        Prefs::set_int("subject_aim", damaged);
        aims->id_aim[2] = "-2";
        aims->GenerateAIM(2);
        frames(8);
        EXPECT_EQ(aims->id_aim[2], "0404") << damaged;
        EXPECT_EQ(Prefs::get_int("subject_aim"), damaged);
    }
    aims->Complete_aim(2);  // a completed purchase does not move a damaged progression either
    EXPECT_EQ(Prefs::get_int("subject_aim"), 9);
    // A code that is not four digits is discarded and logged, and the key returns to "-1" so that
    // later reports can be seen.
    Prefs::set_string("id_complete_aim", "12a");
    frames(3);
    EXPECT_EQ(Prefs::get_string("id_complete_aim"), "-1");
    EXPECT_TRUE(logged("not four digits"));
    // The table has five types, so type 9 has no entry and the slot ends up empty.
    aims->Take_aim(0, 9, 9);  // not in the table
    EXPECT_EQ(aims->id_aim[0], "-2");
}

}  // namespace
