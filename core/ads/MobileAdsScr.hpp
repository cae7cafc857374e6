#pragma once
// The one place where the game talks to the ads service. Each scene that shows ads has one wrapper;
// the wrapper created last is `AdsBuild`, through which every caller reaches it. Callers decide when to
// request and show; the wrapper owns the ads, builds their requests and pays a watched rewarded video
// through the hub on the main camera.
#include "platform/ads/AdRequest.hpp"
#include "platform/ads/AdUnit.hpp"
#include "platform/engine/GameObject.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

class MobileAdsScr : public Component {
 public:
    static void bind(Binder<MobileAdsScr>& b);

    std::shared_ptr<AdUnit> bannerView;
    std::string appId_RewardedVideo;
    std::string appId_Baner;
    std::string appId_Interstitial;
    bool test = false;
    static inline Ref<MobileAdsScr> AdsBuild;

    // AdsBuild, or none with a log line naming the caller (a scene without a wrapper shows no ads).
    static MobileAdsScr* current(std::string_view caller);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void RequestInterstitial();
    void ShowInterstitial();
    void RequestRewardBasedVideo();
    void ShowRewardBasedVideo();
    void RequestBanner();
    AdRequest CreateAdRequest() const;

    // The ads' event handlers.
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoRewarded(const AdReward& reward);
    void HandleRewardBasedVideoLeftApplication();
    void HandleAdLoaded();
    void HandleFailedToReceiveAd(const std::string& message);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdLeftApplication();

    // The current interstitial (none before the first request).
    const std::shared_ptr<AdUnit>& current_interstitial() const { return interstitial; }

 private:
    // The five handlers of an interstitial or a banner, as subscribed, and how to take them off.
    struct Subscription {
        std::weak_ptr<AdUnit> ad;
        AdSignal<>::Token loaded = 0, opening = 0, closed = 0, left_application = 0;
        AdSignal<const std::string&>::Token failed_to_load = 0;
        void undo();
    };
    Subscription subscribe_five(AdUnit& ad, bool banner);
    void fill_request(AdRequest& r) const;
    // The request of the next load, built in kept storage.
    const AdRequest& next_request();

    std::shared_ptr<AdUnit> interstitial;
    std::shared_ptr<AdUnit> rewardBasedVideo;
    // How to take this wrapper's handlers off each ad: the rewarded video outlives the scene.
    Subscription interstitial_handlers_;
    Subscription banner_handlers_;
    std::function<void()> unsubscribe_video_;
    AdRequest request_;
};

}  // namespace qn
