#pragma once
// The phone's calls app: a list of contacts. A tapped contact whose conditions hold rings for a moment,
// answers, starts the call timer and raises the contact's call event; one whose conditions fail shows
// the reason for six seconds. Everything runs on real time, so calls work while the open phone has the
// game paused. The ride service answers its own call at once and is told when the call ends.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Component.hpp"

#include <functional>

namespace qn {

class AudioSource;
class CallSetup;
class Image;
class Text;

class App_call : public Component {
 public:
    static void bind(Binder<App_call>& b);

    // Kept from an older design; nothing reads it.
    struct Call_Checks {
        bool isSitInCar = false;
        Ref<GameObject> message_taker;
        Ref<Text> message_name_taker;
        static void bind(RecordBinder<Call_Checks>& b);
    };

    Ref<Image> image_call;
    Ref<GameObject> panel_bg;
    Ref<GameObject> panel_head;
    Ref<GameObject> panel_content_calls;
    Ref<GameObject> panel_call;
    Ref<Text> text_name_talker;
    Ref<Text> text_call_time;
    Ref<Text> text_advice;
    float mm = 0;
    float ss = 0;
    // Real time at which the running minute of the call began.
    float start_time = 0;
    Ref<AudioSource> aSource;
    int id_call = 0;
    RoutineHandle t_Coroutine;
    Ref<CallSetup> temp_callSetup;
    // Told how the call ended: 1 hung up, 0 the app closed. None while nobody waits.
    std::function<void(int)> callbackCallEnd;

    void Call(CallSetup* callSetup);
    // Answers at once: no conditions, no ringing.
    void StartCallNow(CallSetup* callSetup);
    void SendCallbackCallEnd(std::function<void(int)> callback);
    void Button_end_call();
    void ExitApp();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

 private:
    void Call_action(CallSetup* callSetup);
    Routine ring(Ref<CallSetup> contact);
    void show_call_screen(CallSetup* contact);
    void show_list();
    void play(const char* clip, bool looped);
    void stop_ring();
    void end_callback(int how);
    void show_timer();
};

}  // namespace qn
