#pragma once
// One entry of the phone's messages list: sender and text looked up by key, a new mark, and the
// message's saved state under its own key (0 not received, 1 new, 2 read, 3 done).
#include "platform/engine/GameObject.hpp"

#include <string>

namespace qn {

class Image;
class Text;

class SMS : public Component {
 public:
    static void bind(Binder<SMS>& b);

    std::string key_loc_sender;
    std::string key_loc_sms;
    Ref<Text> text_sender;
    Ref<Text> text_sms;
    Ref<Image> image_new;
    std::string pprefs_key;

    // Saves the state; the entry shows for 1 and 2 only.
    void Save_state(int state);
    void Start() override;
};

}  // namespace qn
