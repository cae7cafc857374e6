#pragma once
// The consent panel: asks about advertising, then for the privacy policy, and keeps the answers as
// "acceptedAds" and "acceptedGDPR". What it shows follows the two stored values every frame.
#include "platform/engine/GameObject.hpp"

namespace qn {

class GDPRPolicy : public Component {
 public:
    static void bind(Binder<GDPRPolicy>& b);

    Ref<GameObject> PanelPrivacyPolicy;
    Ref<GameObject> FormGDPR;
    Ref<GameObject> FormAds;
    Ref<GameObject> ButtonBack;

    void Update() override;
    // The advertising step's answers: any choice but 2 answers it.
    void GDPRAds(int idChoice);
    // The privacy-policy step: 1 accepts, 0 goes back to the advertising step.
    void ButtonGDPR(int idButton);
    // Asks the advertising question again.
    void EnablePanel();

 private:
    int acceptedGDPR = 0;
    int acceptedAds = 0;
};

}  // namespace qn
