#pragma once
// The cross-promotion banner: at start it asks the promotion server, by a chain of form posts, whether
// another of the publisher's games is promoted; if so it downloads the banner picture and shows it. A
// tap opens the game's store page; closing keeps the banner away for the next five starts. The very
// first start shows nothing, and without a server set ("promotion_host") nothing is asked.
#include "platform/engine/GameObject.hpp"

#include <memory>
#include <string>

namespace qn {

class Image;
class Sprite;
class Texture2D;

class AdsMyGames : public Component {
 public:
    static void bind(Binder<AdsMyGames>& b);

    Ref<GameObject> PanelBaner;
    Ref<Image> imageBanerAds;
    int closeAds = 5;
    std::string comGame;

    void Start() override;
    void ButtonAds();
    void ButtonClose();

    // "http://<host>" from the "promotion_host" setting, or empty (logged) when none or a bad one is set.
    static std::string server_address();
    // A store package name as the server may answer it: dot-separated names of letters, digits and
    // underscores, each starting with a letter.
    static bool is_package_name(std::string_view s);

 private:
    Routine exchange(std::string server);

    Ref<Texture2D> textureAds;
    int tempClose = 0;
    int numberAdsServer = 0;
    int numberLine = 0;
    std::string urlGames;
    std::unique_ptr<Texture2D> texture_;
    std::unique_ptr<Sprite> sprite_;
};

}  // namespace qn
