/*
 * Both calls only write a log line; binding also shares the static instance and registers a reset
 * that clears it.
 */
#include "core/ads/AdsBuild.hpp"

#include "platform/log/Log.hpp"

namespace qn {

void AdsBuild::bind(Binder<AdsBuild>& b) {
    b.shared("instance", &instance);
    b.static_reset([] { instance.reset(); });
}

void AdsBuild::RequestInterstitial() { log_info("Ads: interstitial requested"); }

void AdsBuild::ShowInterstitial() { log_info("Ads: interstitial not shown (no ads service yet)"); }

}  // namespace qn
