#pragma once
// The text kit that every story step, tutorial and job embeds as `message_manager`: it puts the owner's
// texts into the HUD's one mission panel and one talking balloon, plays the panel's states, times the
// balloon in real time (panels keep working while the phone has the game paused) and forwards the
// shared skip button to the owner as "Skip_talk".
//
// A plain record filled in the scene, not a component: its routines run on its owner (the advice fade
// on the hub, so that it outlives the owner). The first operation binds the record to the HUD.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"
#include "platform/engine/Routine.hpp"

#include <memory>
#include <string>
#include <vector>

namespace qn {

class Animator;
class Component;
class GameObject;
class Image;
class Sprite;
class Text;
class UI_element;

// One of the owner's texts, with the portrait shown beside a spoken line.
struct Message_source {
    static void bind(RecordBinder<Message_source>& b);

    std::string test_message_text;
    Ref<Sprite> sprite_talker;
    // A spoken line that stays up until the owner hides it.
    bool isIgnore_timer = false;
};

class Mission_Message {
 public:
    static void bind(RecordBinder<Mission_Message>& b);

    bool isLocalize_complete = false;
    bool isInitialized = false;
    bool isAddedListener = false;
    std::vector<std::string> key_localize_message_text;
    std::vector<std::string> test_message_text;
    std::vector<Message_source> message_sources;
    // Index of the text shown last; the owner sets n - 1 to have the next request show text n.
    int cur_id_text = -1;
    Ref<Text> text_message;
    Ref<Text> text_talking;
    Ref<Text> text_skip;
    Ref<GameObject> fon_text_talking;
    Ref<Image> image_talker;
    Ref<GameObject> button_skip;
    Ref<Animator> anim_message;
    // The running balloon or advice routine; set until cleared, also after it has ended.
    RoutineHandle coroutine_talking;
    Ref<UI_element> scr_UI_element;
    Ref<GameObject> skip_taker;

    // The next text, in the panel or (isTalk) in the balloon. The owner passes itself; the first such
    // call (or any while no skip target is set) makes the owner's object the receiver of "Skip_talk".
    // isFinish only binds.
    void SendMessage_text(bool isFinish, Component* owner, int t_money, bool isTalk);
    // Text idMessage in the panel.
    void SendMessage_text(int idMessage);
    // The next text in the panel, closing the earlier one as failed.
    void SendMessage_text_fail();
    void SendMessage_text_fail(int id_mess);
    void Hide_Message();
    void Hide_Message_fail();
    void Hide_Talking();
    // Text id_message in the panel for 5.1 s of real time (the needs and shift advice).
    void Send_Advise(int id_message);
    // What the skip button does: "Skip_talk" to the skip target, when there is one.
    void Skip();

    // The text at index i of the list in use (sources when there are any); empty past the end.
    std::string text_at(int i) const;

    // The skip target of the record whose spoken line started last (what the shared button reaches).
    static Ref<GameObject>& current_skip_taker();

 private:
    void Initialize();
    void bind_first();
    // Advances cur_id_text and shows the next text in the balloon or the panel; false past the end.
    bool Fill(bool isTalk);
    void attach_skip_handler();
    // Plays the spoken clip of text `index` from the balloon, when the build made one.
    void speak(int index);
    bool source_ignores_timer(int index) const;
    Routine panel_routine(Ref<Animator> anim);
    Routine balloon_routine(Ref<Animator> anim);
    static Routine advice_routine(Ref<Animator> anim, std::weak_ptr<Mission_Message*> self);

    // Lets the advice routine, which runs on the hub, find this record at its end and know when the
    // record has gone with its owner. A copy gets a token of its own.
    struct LifeToken {
        std::shared_ptr<Mission_Message*> p;
        LifeToken() = default;
        LifeToken(const LifeToken&) {}
        LifeToken& operator=(const LifeToken&) { return *this; }
    };
    LifeToken life_;
    // Counts the routines that took coroutine_talking, so that only the last one clears it.
    int talk_serial_ = 0;
};

}  // namespace qn
