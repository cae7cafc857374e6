/*
 * Loads and shows interstitials and banners, listens to the service's shared rewarded video and
 * passes a watched one on to the hub. Awake settles the ad ids and publishes the wrapper, Start
 * initializes the service and subscribes to the video, and OnDestroy takes the handlers off. A
 * request for an interstitial or banner replaces the previous one, and loads share one refilled
 * request object. The service answers through the ads' signals; the handlers only log, except the
 * one for the reward. They capture this, so their subscriptions must end before the wrapper does.
 */
#include "core/ads/MobileAdsScr.hpp"

#include "core/hub/UI_element.hpp"
#include "core/widgets/DebugUI.hpp"
#include "platform/ads/AdsService.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/NumberText.hpp"

namespace qn {

namespace {

// Accepts exactly 32 hexadecimal digits in either case. The character ranges are compared
// directly, so the locale plays no part.
bool is_device_id(std::string_view id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// Takes two texts because some events are worded differently in the engine log and on the screen.
void both_logs(std::string_view engine_line, std::string_view screen_line) {
    log_info(engine_line);
    DebugUI::Log(screen_line);
}

}  // namespace

void MobileAdsScr::bind(Binder<MobileAdsScr>& b) {
    b.field("appId_RewardedVideo", &MobileAdsScr::appId_RewardedVideo);
    b.field("appId_Baner", &MobileAdsScr::appId_Baner);
    b.field("appId_Interstitial", &MobileAdsScr::appId_Interstitial);
    b.field("test", &MobileAdsScr::test);
    b.shared("AdsBuild", &AdsBuild);
    b.op("RequestInterstitial", &MobileAdsScr::RequestInterstitial);
    b.op("ShowInterstitial", &MobileAdsScr::ShowInterstitial);
    b.op("RequestRewardBasedVideo", &MobileAdsScr::RequestRewardBasedVideo);
    b.op("ShowRewardBasedVideo", &MobileAdsScr::ShowRewardBasedVideo);
    b.op("RequestBanner", &MobileAdsScr::RequestBanner);
    // The reference is static and belongs to no single wrapper, so the binder is given a way to
    // clear it.
    b.static_reset([] { AdsBuild.reset(); });
}

// Null is an ordinary result here, and callers have to check for it.
MobileAdsScr* MobileAdsScr::current(std::string_view caller) {
    MobileAdsScr* ads = AdsBuild.get();
    if (!ads) log_warning("{}: no ads wrapper in this scene; no ad", caller);
    return ads;
}

void MobileAdsScr::Awake() {
    AdsBuild = this;
    // The identifiers are settings; the scene may name its own.
    if (appId_RewardedVideo.empty()) appId_RewardedVideo = Settings::get_string("ads_rewarded_video_id");
    if (appId_Baner.empty()) appId_Baner = Settings::get_string("ads_banner_id");
    if (appId_Interstitial.empty()) appId_Interstitial = Settings::get_string("ads_interstitial_id");
    // Test mode comes last and overwrites all three ids, including those the scene named.
    if (test) {
        appId_RewardedVideo = Settings::get_string("ads_sample_rewarded_video_id");
        appId_Baner = Settings::get_string("ads_sample_banner_id");
        appId_Interstitial = Settings::get_string("ads_sample_interstitial_id");
    }
}

// Relies on Awake having run, because initialize is given the rewarded video id settled there.
void MobileAdsScr::Start() {
    AdsService& service = AdsService::current();
    service.initialize(appId_RewardedVideo);
    rewardBasedVideo = service.rewarded_video();
    AdUnit& v = *rewardBasedVideo;
    // Each token is what takes its handler off again, so all seven are kept in the closure below.
    const auto t1 = v.loaded.subscribe([this] { HandleRewardBasedVideoLoaded(); });
    const auto t2 = v.failed_to_load.subscribe([this](const std::string& m) { HandleRewardBasedVideoFailedToLoad(m); });
    const auto t3 = v.opening.subscribe([this] { HandleRewardBasedVideoOpened(); });
    const auto t4 = v.started.subscribe([this] { HandleRewardBasedVideoStarted(); });
    const auto t5 = v.rewarded.subscribe([this](const AdReward& r) { HandleRewardBasedVideoRewarded(r); });
    const auto t6 = v.closed.subscribe([this] { HandleRewardBasedVideoClosed(); });
    const auto t7 = v.left_application.subscribe([this] { HandleRewardBasedVideoLeftApplication(); });
    // The stored closure holds the video weakly and so does not keep it alive; if the video is
    // already gone, there is nothing to take off.
    std::weak_ptr<AdUnit> weak = rewardBasedVideo;
    unsubscribe_video_ = [weak, t1, t2, t3, t4, t5, t6, t7] {
        auto v = weak.lock();
        if (!v) return;
        v->loaded.unsubscribe(t1);
        v->failed_to_load.unsubscribe(t2);
        v->opening.unsubscribe(t3);
        v->started.unsubscribe(t4);
        v->rewarded.unsubscribe(t5);
        v->closed.unsubscribe(t6);
        v->left_application.unsubscribe(t7);
    };
}

void MobileAdsScr::OnDestroy() {
    // The rewarded video is shared by the whole run: a wrapper that is gone must not hear it (nor pay
    // a reward twice once the next scene's wrapper listens too). An interstitial on show stays on the
    // screen until it is closed.
    if (unsubscribe_video_) unsubscribe_video_();
    unsubscribe_video_ = nullptr;
    // Handlers come off before the ads are destroyed, so an event raised by destroy cannot reach a
    // wrapper that is going away.
    interstitial_handlers_.undo();
    banner_handlers_.undo();
    if (interstitial) interstitial->destroy();
    if (bannerView) bannerView->destroy();
    // A newer wrapper may already have put itself here in its Awake; only this wrapper's own
    // reference is cleared.
    if (AdsBuild.get() == this) AdsBuild.reset();
}

// Attaches the banner or the interstitial set of handlers and returns their tokens for undo. The
// ad must already be owned by a shared_ptr, as shared_from_this requires; the result keeps only a
// weak pointer to it.
MobileAdsScr::Subscription MobileAdsScr::subscribe_five(AdUnit& ad, bool banner) {
    Subscription s;
    s.ad = ad.shared_from_this();
    if (banner) {
        s.loaded = ad.loaded.subscribe([this] { HandleAdLoaded(); });
        s.failed_to_load = ad.failed_to_load.subscribe([this](const std::string& m) { HandleFailedToReceiveAd(m); });
        s.opening = ad.opening.subscribe([this] { HandleAdOpened(); });
        s.closed = ad.closed.subscribe([this] { HandleAdClosed(); });
        s.left_application = ad.left_application.subscribe([this] { HandleAdLeftApplication(); });
    } else {
        s.loaded = ad.loaded.subscribe([this] { HandleInterstitialLoaded(); });
        s.failed_to_load =
            ad.failed_to_load.subscribe([this](const std::string& m) { HandleInterstitialFailedToLoad(m); });
        s.opening = ad.opening.subscribe([this] { HandleInterstitialOpened(); });
        s.closed = ad.closed.subscribe([this] { HandleInterstitialClosed(); });
        s.left_application = ad.left_application.subscribe([this] { HandleInterstitialLeftApplication(); });
    }
    return s;
}

void MobileAdsScr::Subscription::undo() {
    auto a = ad.lock();
    // Forgetting the ad makes a second undo do nothing, just like an undo on a Subscription that
    // was never filled. The callers can therefore call it without asking first.
    ad.reset();
    if (!a) return;
    a->loaded.unsubscribe(loaded);
    a->failed_to_load.unsubscribe(failed_to_load);
    a->opening.unsubscribe(opening);
    a->closed.unsubscribe(closed);
    a->left_application.unsubscribe(left_application);
}

// Drops the previous interstitial, even one that is loaded and not yet shown. The new ad gets its
// handlers before load is called, so no event of that load is missed.
void MobileAdsScr::RequestInterstitial() {
    if (interstitial) {
        interstitial_handlers_.undo();
        interstitial->destroy();
    }
    interstitial = AdsService::current().create_interstitial(appId_Interstitial);
    interstitial_handlers_ = subscribe_five(*interstitial, false);
    interstitial->load(next_request());
}

void MobileAdsScr::ShowInterstitial() {
    // Without any request so far this returns silently; the log line below is for an ad that
    // exists but has not loaded.
    if (!interstitial) return;
    if (interstitial->is_loaded()) interstitial->show();
    else log_info("Interstitial is not ready yet");
}

void MobileAdsScr::RequestRewardBasedVideo() {
    // Covers a call that comes before Start has fetched the video.
    if (!rewardBasedVideo) rewardBasedVideo = AdsService::current().rewarded_video();
    // The id goes along with the load here, while interstitials and banners get theirs when they
    // are created.
    rewardBasedVideo->load(next_request(), appId_RewardedVideo);
}

void MobileAdsScr::ShowRewardBasedVideo() {
    // A video never fetched and one still loading end in the same log line.
    if (rewardBasedVideo && rewardBasedVideo->is_loaded()) rewardBasedVideo->show();
    else log_info("Reward based video ad is not ready yet");
}

// Replaces the old banner in the same order as RequestInterstitial: handlers off, destroy, create,
// subscribe, load. The class has no separate show call for banners.
void MobileAdsScr::RequestBanner() {
    if (bannerView) {
        banner_handlers_.undo();
        bannerView->destroy();
    }
    bannerView = AdsService::current().create_banner(appId_Baner, {320, 50}, AdPosition::TopLeft);
    banner_handlers_ = subscribe_five(*bannerView, true);
    bannerView->load(next_request());
}

// Builds a request of the caller's own; the loads in this class use next_request instead.
AdRequest MobileAdsScr::CreateAdRequest() const {
    AdRequest r;
    fill_request(r);
    return r;
}

// In place: the lists keep their storage from one request to the next.
void MobileAdsScr::fill_request(AdRequest& r) const {
    // The lists are cleared before they are filled, because next_request passes the same object
    // each time and the entries would otherwise pile up.
    r.test_devices.clear();
    r.test_devices.emplace_back("SIMULATOR");
    std::string device = Settings::get_string("ads_test_device_id");
    // The new empty entry swaps contents with device, which saves a copy; device is not used after
    // that. An id that does not pass is left out, and the request still goes out with the
    // simulator entry.
    if (is_device_id(device)) r.test_devices.emplace_back().swap(device);
    else log_warning("Ads: the setting ads_test_device_id is not 32 hexadecimal digits; left out of the request");
    r.keywords.clear();
    r.keywords.emplace_back("game");
    r.gender = AdGender::Male;
    r.birthday_year = 1985;
    r.birthday_month = 1;
    r.birthday_day = 1;
    r.tag_for_child_directed_treatment = false;
    r.extras.clear();
    r.extras.emplace_back("color_bg", "9B30FF");
}

// The reference points at request_, so its contents hold only until the next call refills them.
const AdRequest& MobileAdsScr::next_request() {
    fill_request(request_);
    return request_;
}

void MobileAdsScr::HandleInterstitialLoaded() {
    both_logs("HandleInterstitialLoaded event received", "HandleInterstitialLoaded event received");
}

void MobileAdsScr::HandleInterstitialFailedToLoad(const std::string& message) {
    const std::string line = "HandleInterstitialFailedToLoad event received with message: " + message;
    both_logs(line, line);
}

void MobileAdsScr::HandleInterstitialOpened() {
    both_logs("HandleInterstitialOpened event received", "HandleInterstitialOpened event opened");
}

void MobileAdsScr::HandleInterstitialClosed() {
    both_logs("HandleInterstitialClosed event received", "HandleInterstitialLoaded event closed");
}

void MobileAdsScr::HandleInterstitialLeftApplication() {
    both_logs("HandleInterstitialLeftApplication event received", "HandleInterstitialLoaded left application");
}

// The rewarded video's events, like the banner's further down, go to the engine log only and not
// to the screen.
void MobileAdsScr::HandleRewardBasedVideoLoaded() { log_info("HandleRewardBasedVideoLoaded event received"); }

void MobileAdsScr::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
    log_info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}

void MobileAdsScr::HandleRewardBasedVideoOpened() { log_info("HandleRewardBasedVideoOpened event received"); }

void MobileAdsScr::HandleRewardBasedVideoStarted() { log_info("HandleRewardBasedVideoStarted event received"); }

void MobileAdsScr::HandleRewardBasedVideoClosed() { log_info("HandleRewardBasedVideoClosed event received"); }

void MobileAdsScr::HandleRewardBasedVideoRewarded(const AdReward& reward) {
    log_info("HandleRewardBasedVideoRewarded event received for " + to_text(reward.amount) + " " + reward.type);
    // The amount the service reports is not what the game pays.
    GameObject* cam = game_object()->app().main_camera_object();
    // The hub is looked up afresh for each reward and not kept. A missing camera and a camera
    // without a hub both end in the error below, with nothing paid.
    UI_element* hub = cam ? cam->get_component<UI_element>() : nullptr;
    if (!hub) {
        log_error("Ads: no hub on the main camera; the reward is not paid");
        return;
    }
    hub->SuccessfullyAds();
}

void MobileAdsScr::HandleRewardBasedVideoLeftApplication() {
    log_info("HandleRewardBasedVideoLeftApplication event received");
}

// From here on come the banner's handlers, which subscribe_five attaches when its banner argument
// is true.
void MobileAdsScr::HandleAdLoaded() { log_info("HandleAdLoaded event received"); }

void MobileAdsScr::HandleFailedToReceiveAd(const std::string& message) {
    log_info("HandleFailedToReceiveAd event received with message: " + message);
}

void MobileAdsScr::HandleAdOpened() { log_info("HandleAdOpened event received"); }

void MobileAdsScr::HandleAdClosed() { log_info("HandleAdClosed event received"); }

void MobileAdsScr::HandleAdLeftApplication() { log_info("HandleAdLeftApplication event received"); }

}  // namespace qn
