#pragma once
// One ad of the ads service: an interstitial, the rewarded video or a banner, with its load, its show and
// the events it raises. Events are raised on the main thread at the start of a frame (the service's
// tick), never inside the caller's own call, and never again once the ad is destroyed.
#include "platform/ads/AdRequest.hpp"
#include "platform/ads/AdSignal.hpp"
#include "platform/engine/Object.hpp"
#include "platform/math/Math.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace qn {

class AdsService;
class GameObject;

enum class AdKind { Interstitial = 0, RewardedVideo = 1, Banner = 2 };
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

struct AdReward {
    std::string type;
    float amount = 0;
};

class AdUnit : public std::enable_shared_from_this<AdUnit> {
 public:
    AdUnit(AdKind kind, std::string unit_id);
    ~AdUnit();
    AdUnit(const AdUnit&) = delete;
    AdUnit& operator=(const AdUnit&) = delete;

    AdKind kind() const { return kind_; }
    // "interstitial", "rewarded video", "banner".
    std::string_view kind_name() const;
    const std::string& unit_id() const { return unit_id_; }

    // Starts loading; the answer (loaded or failed to load) comes some frames later. An ad on show is
    // not reloaded (logged).
    void load(const AdRequest& request);
    // The rewarded video is one ad for the whole run: each load names its unit.
    void load(const AdRequest& request, std::string unit_id);
    bool is_loaded() const { return state_ == State::Loaded; }
    bool is_loading() const { return state_ == State::Loading; }
    bool is_showing() const { return state_ == State::ShowAsked || state_ == State::Showing; }
    bool is_destroyed() const { return state_ == State::Destroyed; }
    // Shows a loaded ad; anything else is logged and ignored, and so is a show while another interstitial
    // or rewarded video is on the screen (the ad stays loaded). A shown ad is used up: load it again.
    void show();
    // Gone for good, and no event follows. An ad on show stays on the screen until it is closed, as
    // the player sees it.
    void destroy();

    // Made new for another caller from one that is destroyed: no state, no handlers, the default banner
    // place (the service's reuse of its storage).
    void renew(std::string_view unit_id);

    // The panel's buttons.
    void close_tapped();
    void more_tapped();

    // The service's frame step, with the real time of the frame.
    void tick(float real_dt, AdsService& service);

    // Where a banner stands on the screen and its size in pixels.
    Vec2 banner_size{320, 50};
    AdPosition banner_position = AdPosition::Top;

    AdSignal<> loaded;
    AdSignal<const std::string&> failed_to_load;
    AdSignal<> opening;
    AdSignal<> started;
    AdSignal<const AdReward&> rewarded;
    AdSignal<> closed;
    AdSignal<> left_application;

 private:
    enum class State { Idle, Loading, Loaded, Failed, ShowAsked, Showing, Used, Destroyed };

    bool may_load() const;
    void begin_load(const AdRequest& request);
    void finish_load(AdsService& service);
    void step_show(float real_dt, AdsService& service);
    void close_panel();
    void end_show();
    void clear_handlers();

    AdKind kind_;
    std::string unit_id_;
    State state_ = State::Idle;
    float load_left_ = 0;
    float shown_for_ = 0;
    bool reward_granted_ = false;
    bool close_asked_ = false;
    bool more_asked_ = false;
    bool orphaned_ = false;
    Ref<GameObject> panel_;
};

}  // namespace qn
