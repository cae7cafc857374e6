#pragma once
// The ads service of this build. No ads network is reached: the ads are the game's own house ads, full-
// screen panels drawn by the game (an interstitial closes by its button after a few seconds, a rewarded
// video counts down and grants its reward only when it ran to the end) and a small banner. Fill, load
// time and show times are settings, so that failures can be tried:
//   "ads_interstitial_fill", "ads_rewarded_video_fill", "ads_banner_fill": "fill" (the default),
//   "no fill" or "error";
//   "ads_load_seconds" (1), "ads_interstitial_close_seconds" (3), "ads_rewarded_video_seconds" (5);
//   "ads_reward_type" ("coins") and "ads_reward_amount" (10): what a finished video reports;
//   "ads_house_url": the link of the panels' "more" button (none by default, and then no button).
// Times are real time: an ad runs on while the game is paused.
#include "platform/ads/AdUnit.hpp"
#include "platform/engine/Service.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

class AdsService : public Service {
 public:
    static AdsService& current();

    // Once per run; later calls change nothing.
    void initialize(const std::string& app_id);
    bool initialized() const { return initialized_; }

    // A new interstitial; it hears nothing more once the caller has destroyed it or let it go. The
    // storage of one that is gone is used again for a later one: the game asks for a fresh ad each time.
    std::shared_ptr<AdUnit> create_interstitial(std::string_view unit_id);
    std::shared_ptr<AdUnit> create_banner(std::string_view unit_id, Vec2 size, AdPosition position);
    // The one rewarded video of the run.
    std::shared_ptr<AdUnit> rewarded_video();

    // Holds an ad while it is on show, so that its holder may let it go (a scene change) meanwhile.
    void keep_while_showing(std::shared_ptr<AdUnit> ad);
    // The interstitial or rewarded video on the screen (or asked to show), if any.
    const AdUnit* full_screen_on_show() const;

    void begin_frame() override;

    // What the ads read from the settings.
    std::string fill_of(AdKind kind);
    static float load_seconds();
    static float interstitial_close_seconds();
    static float rewarded_video_seconds();
    static AdReward reward();
    static std::string house_url();

    // The panel of an ad on show, from "Prefabs/Ads/House_<kind>"; none (and a log line) when it cannot
    // be made.
    GameObject* make_panel(AdUnit& unit);

 private:
    std::shared_ptr<AdUnit> create(AdKind kind, std::string_view unit_id);

    bool initialized_ = false;
    std::shared_ptr<AdUnit> rewarded_;
    std::vector<std::weak_ptr<AdUnit>> units_;
    std::vector<std::weak_ptr<AdUnit>> walk_;
    std::vector<std::shared_ptr<AdUnit>> on_show_;
    // Every interstitial and banner made, for reuse once nobody else holds it.
    std::vector<std::shared_ptr<AdUnit>> made_;
    bool warned_fill_[3] = {};
};

}  // namespace qn
