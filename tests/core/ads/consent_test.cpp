/*
 * Checks the consent panel by building a panel with an ads form and a policy form, handing them to
 * GDPRPolicy and reading which one is on after a frame. The stored integers acceptedAds and
 * acceptedGDPR are the state shared between tests and component. One test writes them directly;
 * the other presses the buttons and follows both the stored values and the panel.
 */
#include "core/ads/GDPRPolicy.hpp"
#include "core/register.hpp"
#include "platform/engine/App.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/register.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace qn;

namespace {

struct Consent : ::testing::Test {
    App app{{.seed = 6, .echo_log = false}};
    GameObject *panel = nullptr, *form_ads = nullptr, *form_gdpr = nullptr;
    GDPRPolicy* policy = nullptr;

    void SetUp() override {
        register_platform_classes();
        register_core_classes();
        panel = app.create_object("Panel");
        form_ads = app.create_object("Form_ads", panel->transform());
        form_gdpr = app.create_object("Form_GDPR", panel->transform());
        panel->set_active(false);
        policy = app.create_object("Consent")->add_component<GDPRPolicy>();
        policy->PanelPrivacyPolicy = panel;
        policy->FormAds = form_ads;
        policy->FormGDPR = form_gdpr;
    }
    // "ads", "policy" or "none": what the player sees after a frame.
    std::string shown() {
        app.step();
        // The panel is checked first because a form keeps its own active flag inside a hidden
        // panel.
        if (!panel->active_self()) return "none";
        if (form_ads->active_self() && !form_gdpr->active_self()) return "ads";
        if (form_gdpr->active_self() && !form_ads->active_self()) return "policy";
        // Neither form being on ends here too; no test expects this word, so both states fail.
        return "both";
    }
};

TEST_F(Consent, ThePanelFollowsTheTwoStoredAnswers) {
    // Nonzero counts as accepted, as 3 and 7 show. While ads is 0 the policy answer changes
    // nothing.
    struct Case {
        int ads, gdpr;
        const char* shown;
    } cases[] = {{0, 0, "ads"}, {0, 1, "ads"}, {1, 0, "policy"}, {1, 1, "none"}, {3, 7, "none"}, {0, 5, "ads"}};
    for (const Case& c : cases) {
        Prefs::set_int("acceptedAds", c.ads);
        Prefs::set_int("acceptedGDPR", c.gdpr);
        EXPECT_EQ(shown(), c.shown) << c.ads << " " << c.gdpr;
    }
}

TEST_F(Consent, TheAnswersMoveThePanelThroughItsSteps) {
    EXPECT_EQ(shown(), "ads") << "a first start asks about advertising";
    policy->GDPRAds(2);
    EXPECT_EQ(shown(), "ads");
    EXPECT_EQ(Prefs::get_int("acceptedAds"), 0);
    policy->GDPRAds(0);
    EXPECT_EQ(Prefs::get_int("acceptedAds"), 1);
    EXPECT_EQ(shown(), "policy");
    policy->ButtonGDPR(0);  // back
    EXPECT_EQ(shown(), "ads");
    EXPECT_EQ(Prefs::get_int("acceptedGDPR"), 0);
    policy->GDPRAds(1);
    policy->ButtonGDPR(5);  // no such button
    EXPECT_EQ(shown(), "policy");
    policy->ButtonGDPR(1);
    EXPECT_EQ(Prefs::get_int("acceptedGDPR"), 1);
    EXPECT_EQ(shown(), "none");
    EXPECT_TRUE(form_gdpr->active_self()) << "the policy step stays on inside the hidden panel";
    // Reopening starts from the ads question again, but acceptedGDPR stays 1, so one ads answer
    // closes the panel.
    policy->EnablePanel();
    EXPECT_EQ(shown(), "ads");
    policy->GDPRAds(1);
    EXPECT_EQ(shown(), "none") << "the policy is already accepted";
}

}  // namespace
