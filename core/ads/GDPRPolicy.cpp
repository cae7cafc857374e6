/*
 * Shows the advertising form or the policy form according to two stored flags. Update reads both
 * every frame and switches the objects to match, so the button handlers only write a flag and the
 * display follows at the next Update. The advertising flag is tested first, so clearing it brings
 * that form back even when the policy is accepted.
 */
#include "core/ads/GDPRPolicy.hpp"

#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"

namespace qn {

namespace {

// Calls set_active only on a real change, since Update comes here every frame; an empty reference
// is skipped.
void switch_to(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get(); g && g->active_self() != on) g->set_active(on);
}

}  // namespace

void GDPRPolicy::bind(Binder<GDPRPolicy>& b) {
    b.field("PanelPrivacyPolicy", &GDPRPolicy::PanelPrivacyPolicy);
    b.field("FormGDPR", &GDPRPolicy::FormGDPR);
    b.field("FormAds", &GDPRPolicy::FormAds);
    b.field("ButtonBack", &GDPRPolicy::ButtonBack);
    b.property("acceptedGDPR", &GDPRPolicy::acceptedGDPR);
    b.property("acceptedAds", &GDPRPolicy::acceptedAds);
    b.op("GDPRAds", &GDPRPolicy::GDPRAds);
    b.op("ButtonGDPR", &GDPRPolicy::ButtonGDPR);
    b.op("EnablePanel", &GDPRPolicy::EnablePanel);
}

void GDPRPolicy::Update() {
    acceptedGDPR = Prefs::get_int("acceptedGDPR");
    acceptedAds = Prefs::get_int("acceptedAds");
    if (acceptedAds == 0) {
        switch_to(PanelPrivacyPolicy, true);
        switch_to(FormAds, true);
        switch_to(FormGDPR, false);
        return;
    }
    if (acceptedGDPR == 0) {
        switch_to(PanelPrivacyPolicy, true);
        switch_to(FormAds, false);
        switch_to(FormGDPR, true);
        return;
    }
    switch_to(PanelPrivacyPolicy, false);
    switch_to(FormGDPR, true);
    switch_to(FormAds, false);
}

void GDPRPolicy::GDPRAds(int idChoice) {
    // Choice 2 writes nothing, so an open question stays on screen.
    if (idChoice == 2) return;
    acceptedAds = 1;
    Prefs::set_int("acceptedAds", 1);
    log_info("Consent: the advertising question is answered ({})", idChoice);
}

void GDPRPolicy::ButtonGDPR(int idButton) {
    if (idButton == 1) {
        acceptedGDPR = 1;
        Prefs::set_int("acceptedGDPR", 1);
        log_info("Consent: the privacy policy is accepted");
    } else if (idButton == 0) {
        acceptedAds = 0;
        Prefs::set_int("acceptedAds", 0);
    }
}

void GDPRPolicy::EnablePanel() {
    // The policy flag is left alone: if it was accepted before, answering the advertising question
    // closes the panel.
    acceptedAds = 0;
    Prefs::set_int("acceptedAds", 0);
}

}  // namespace qn
