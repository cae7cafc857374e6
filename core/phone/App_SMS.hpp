#pragma once
// The phone's messages app. It publishes its list at creation, so any component can deliver, withdraw
// or ask about a message by its index while the app's panel is closed. Opening the app marks new
// messages read and puts the new-message badges out.
#include "platform/engine/GameObject.hpp"

#include <vector>

namespace qn {

class SMS;

class App_SMS : public Component {
 public:
    static void bind(Binder<App_SMS>& b);

    std::vector<Ref<SMS>> sms;
    std::vector<Ref<GameObject>> go_new_sms_ident;
    static inline std::vector<Ref<SMS>> s_sms;
    static inline std::vector<Ref<GameObject>> s_go_new_sms_ident;
    bool isInitialize = false;

    // The message states.
    static constexpr int kNotReceived = 0, kNew = 1, kRead = 2, kDone = 3;

    static void Active_SMS(int id_sms);
    static void Deactive_SMS(int id_sms);
    // The saved state; 0 for an id outside the list (with a warning).
    static int Check_sms_status(int id_sms);
    void Initialization();

    void Awake() override;
    void OnEnable() override;

 private:
    static SMS* entry(int id_sms, const char* what);
    static void show_badges(bool on);
};

}  // namespace qn
