#pragma once
// The advertisements wrapper that screens call for interstitials. Only the two calls the start menu
// makes exist so far; the ads service behind them comes with the advertisements.
#include "platform/engine/GameObject.hpp"

namespace qn {

class AdsBuild : public Component {
 public:
    static void bind(Binder<AdsBuild>& b);
    static inline Ref<AdsBuild> instance;

    void Awake() override { instance = this; }
    static void RequestInterstitial();
    static void ShowInterstitial();
};

}  // namespace qn
