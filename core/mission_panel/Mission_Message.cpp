/*
 * Shows a record's lines in two HUD places: the animated message panel, and the talk balloon with
 * its portrait, voice and skip button. Before a record's first line its texts are translated and
 * the HUD parts looked up; cur_id_text then names the line reached. Spoken lines run as a timed
 * routine on their owner and advice as one on the HUD; both share one handle, and talk_serial_
 * tells whose it is. The skip button and its current receiver are static, shared by all records.
 */
#include "core/mission_panel/Mission_Message.hpp"

#include "core/hub/UI_element.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/engine/RoutineScheduler.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace qn {

namespace {

constexpr const char* kEnable = "Message_Enable";

bool is_enabled_state(const Animator* a) { return a && a->GetCurrentAnimatorStateInfo(0).IsName(kEnable); }

// The button component that carries the one shared skip handler.
Ref<Button>& listened_button() {
    // Shared by all records, so the handler is added once per button; a different button, as after
    // a scene change, gets its own.
    static Ref<Button> b;
    return b;
}

// Puts a line on the HUD and says so in the log: the headless game shows what a player would read.
void show_line(Text* target, const std::string& line, bool spoken) {
    // Without a target nothing is logged either, so the log holds just the lines that reached a
    // text.
    if (!target) return;
    target->text = line;
    log_info("{}: {}", spoken ? "Talk" : "Message", line);
}

void stop_handle(RoutineHandle& h) {
    // The App can be gone by now, so it is looked up without assuming one. The handle itself keeps
    // its value; the caller replaces it.
    if (h && h.is_running())
        if (App* app = App::current_or_null()) app->routines().stop(h.state());
}

// The spoken clip of a text key in the current language, made by the build (tools/make_voices); none
// when the build had no espeak-ng or the line is not one it speaks.
AudioClip* voice_of(const std::string& key) {
    // Keys name files: a key from the scene data may not reach outside the voices' folder.
    const auto plain = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    if (!std::all_of(key.begin(), key.end(), plain)) return nullptr;
    const std::string path = "Voices/" + LocalizationService::language() + "/" + key;
    // The path includes the language, so each language keeps its own loaded clip and a switch of
    // language finds the right one.
    if (Resources::is_loaded(path)) return Resources::load<AudioClip>(path);
    const std::string file = path + ".wav";
    // With an error code, a failing file system check counts as a missing file instead of
    // throwing.
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(Settings::data_dir()) / "Resources" / file, ec)) {
        // Static, so the first missing clip is logged and later ones are silent for the rest of
        // the run, whatever their key.
        static bool told = false;
        if (!told) log_info("Talk: no voice for '{}' ({}); spoken lines without a clip stay silent", key, file);
        told = true;
        return nullptr;
    }
    std::unique_ptr<AudioClip> clip = AudioClip::create(path, 0);
    clip->file = file;
    // Its length times the line when there is no sound device to play it.
    if (auto pcm = clip->pcm()) clip->length = pcm->seconds();
    return static_cast<AudioClip*>(Resources::add(path, std::move(clip)));
}

}  // namespace

void Message_source::bind(RecordBinder<Message_source>& b) {
    b.field("test_message_text", &Message_source::test_message_text);
    b.field("sprite_talker", &Message_source::sprite_talker);
    b.field("isIgnore_timer", &Message_source::isIgnore_timer);
}

void Mission_Message::bind(RecordBinder<Mission_Message>& b) {
    b.field("isLocalize_complete", &Mission_Message::isLocalize_complete);
    b.field("isInitialized", &Mission_Message::isInitialized);
    b.field("isAddedListener", &Mission_Message::isAddedListener);
    b.field("key_localize_message_text", &Mission_Message::key_localize_message_text);
    b.field("test_message_text", &Mission_Message::test_message_text);
    b.field("message_sources", &Mission_Message::message_sources);
    b.field("cur_id_text", &Mission_Message::cur_id_text);
    b.field("text_message", &Mission_Message::text_message);
    b.field("text_talking", &Mission_Message::text_talking);
    b.field("text_skip", &Mission_Message::text_skip);
    b.field("fon_text_talking", &Mission_Message::fon_text_talking);
    b.field("image_talker", &Mission_Message::image_talker);
    b.field("button_skip", &Mission_Message::button_skip);
    b.field("anim_message", &Mission_Message::anim_message);
    b.field("scr_UI_element", &Mission_Message::scr_UI_element);
    b.field("skip_taker", &Mission_Message::skip_taker);
}

Ref<GameObject>& Mission_Message::current_skip_taker() {
    static Ref<GameObject> taker;
    return taker;
}

std::string Mission_Message::text_at(int i) const {
    if (i < 0) return {};
    const size_t k = static_cast<size_t>(i);
    // Any message source makes the sources the only place to read from: an index past their end
    // gives an empty text, not an entry of test_message_text.
    if (!message_sources.empty()) return k < message_sources.size() ? message_sources[k].test_message_text : std::string();
    return k < test_message_text.size() ? test_message_text[k] : std::string();
}

void Mission_Message::Initialize() {
    if (key_localize_message_text.size() == message_sources.size()) {
        // Key i belongs to text i; an empty key leaves the text as it was set in the data.
        for (size_t i = 0; i < message_sources.size(); ++i)
            if (!key_localize_message_text[i].empty())
                message_sources[i].test_message_text = LocalizationService::get(key_localize_message_text[i]);
        for (size_t i = 0; i < test_message_text.size() && i < key_localize_message_text.size(); ++i)
            if (!key_localize_message_text[i].empty())
                test_message_text[i] = LocalizationService::get(key_localize_message_text[i]);
    }
    // Set before the HUD lookup, so a failed lookup is logged once and not repeated on later
    // calls.
    isInitialized = true;
    App* app = App::current_or_null();
    GameObject* cam = app ? app->main_camera_object() : nullptr;
    scr_UI_element = cam ? cam->get_component<UI_element>() : nullptr;
    if (!scr_UI_element) {
        log_error("Mission_Message: no UI_element on the main camera; the mission panel stays unbound");
        return;
    }
    text_talking = scr_UI_element->text_talking;
    text_message = scr_UI_element->text_message;
    // The balloon is the talking text's parent; its skip button and portrait are found by child
    // name, so renaming those objects in the scene unbinds them.
    if (text_talking && text_talking->transform()->parent()) {
        Transform* balloon = text_talking->transform()->parent();
        fon_text_talking = balloon->game_object();
        if (Transform* skip = balloon->find("Button_skip")) {
            button_skip = skip->game_object();
            if (Transform* caption = skip->get_child(0)) text_skip = caption->game_object()->get_component<Text>();
            if (text_skip) text_skip->text = LocalizationService::get("Skip");
        }
        if (Transform* talker = balloon->find("image_talker")) image_talker = talker->game_object()->get_component<Image>();
    }
    if (text_message && text_message->transform()->parent())
        anim_message = text_message->transform()->parent()->game_object()->get_component<Animator>();
}

void Mission_Message::bind_first() {
    if (!isInitialized) Initialize();
}

bool Mission_Message::Fill(bool isTalk) {
    const int a = cur_id_text;
    // cur_id_text can go one past the last line and then stays: with three lines in one list, 2
    // becomes 3 with nothing shown, and a further call at 3 returns here.
    if (a >= static_cast<int>(test_message_text.size()) && a >= static_cast<int>(message_sources.size())) return false;
    cur_id_text = a + 1;
    Text* target = isTalk ? text_talking.get() : text_message.get();
    const size_t next = static_cast<size_t>(a + 1);
    const bool has = message_sources.empty() ? next < test_message_text.size() : next < message_sources.size();
    if (has) show_line(target, text_at(a + 1), isTalk);
    return has;
}

bool Mission_Message::source_ignores_timer(int index) const {
    // A spoken line without a source of its own keeps the balloon up, like one that ignores the timer.
    if (index < 0 || static_cast<size_t>(index) >= message_sources.size()) return true;
    return message_sources[static_cast<size_t>(index)].isIgnore_timer;
}

void Mission_Message::SendMessage_text(bool isFinish, Component* owner, int /*t_money*/, bool isTalk) {
    if (!isInitialized) Initialize();
    // Any such call names the skip target while there is none: a record bound by another operation
    // would otherwise show a skip button that does nothing.
    if (!skip_taker && owner) skip_taker = owner->game_object();
    if (isFinish) return;
    Fill(isTalk);
    // Read after Fill has moved the index, so portrait and text belong to the same line. A source
    // without a sprite keeps the previous portrait.
    if (cur_id_text >= 0 && static_cast<size_t>(cur_id_text) < message_sources.size() && image_talker) {
        if (Sprite* s = message_sources[static_cast<size_t>(cur_id_text)].sprite_talker.get()) image_talker->sprite = s;
    }
    if (!owner) {
        log_error("Mission_Message: a line was asked for without an owner to time it");
        return;
    }
    if (isTalk) {
        // The handle may hold an earlier balloon or an advice; left running, an earlier balloon's
        // timer would close this one too soon.
        stop_handle(coroutine_talking);
        current_skip_taker() = skip_taker;
        coroutine_talking = owner->start_routine(balloon_routine(anim_message));
        speak(cur_id_text);
    } else {
        // Not stored in the handle, so a panel message neither stops a balloon nor holds back
        // advice.
        owner->start_routine(panel_routine(anim_message));
    }
}

void Mission_Message::SendMessage_text(int idMessage) {
    bind_first();
    // Fill advances by one before showing, so the index starts one lower: message 2 stores 1 and
    // Fill shows 2.
    cur_id_text = idMessage - 1;
    Fill(false);
    if (Animator* a = anim_message.get()) {
        if (is_enabled_state(a)) a->Play("Message_Complete_to_next");
        a->Play(kEnable);
    }
}

void Mission_Message::SendMessage_text_fail() {
    bind_first();
    if (cur_id_text < static_cast<int>(test_message_text.size())) {
        cur_id_text += 1;
        const size_t k = static_cast<size_t>(cur_id_text);
        const bool has = message_sources.empty() ? k < test_message_text.size() : k < message_sources.size();
        if (has) show_line(text_message.get(), text_at(cur_id_text), false);
    }
    if (Animator* a = anim_message.get()) {
        if (is_enabled_state(a)) a->Play("Message_Fail_to_next");
        a->Play(kEnable);
    }
}

void Mission_Message::SendMessage_text_fail(int id_mess) {
    bind_first();
    // The overload called next adds one before it shows the line, so an id_mess of 3 is stored as
    // 2.
    cur_id_text = id_mess - 1;
    SendMessage_text_fail();
}

void Mission_Message::Hide_Message() {
    if (Animator* a = anim_message.get())
        a->Play("Message_Complete");
    else
        log_warning("No animator");
}

void Mission_Message::Hide_Message_fail() {
    if (Animator* a = anim_message.get())
        a->Play("Message_Fail");
    else
        log_warning("No animator");
}

void Mission_Message::speak(int index) {
    GameObject* balloon = fon_text_talking.get();
    // An index out of range, a missing balloon, an empty key or a missing clip leaves the line
    // silent; its text is shown regardless.
    if (index < 0 || static_cast<size_t>(index) >= key_localize_message_text.size() || !balloon) return;
    const std::string& key = key_localize_message_text[static_cast<size_t>(index)];
    if (key.empty()) return;
    AudioClip* clip = voice_of(key);
    if (!clip) return;
    AudioSource* voice = balloon->get_component<AudioSource>();
    if (!voice) {
        voice = balloon->add_component<AudioSource>();
        // Activating the balloon must not start the clip by itself; playback begins with the Play
        // call below.
        voice->playOnAwake = false;
    }
    voice->clip = clip;
    voice->Play();
}

void Mission_Message::Hide_Talking() {
    if (GameObject* b = fon_text_talking.get()) b->set_active(false);
}

void Mission_Message::Send_Advise(int id_message) {
    bind_first();
    show_line(text_message.get(), text_at(id_message), false);
    // While a balloon or an earlier advice holds the handle only the text changes, with no new
    // animation and no extra display time.
    if (coroutine_talking) return;
    UI_element* hub = scr_UI_element.get();
    if (!hub) return;
    // The routine runs on the HUD and can outlast this record, so it gets a weak pointer instead
    // of relying on this.
    if (!life_.p) life_.p = std::make_shared<Mission_Message*>(this);
    coroutine_talking = hub->start_routine(advice_routine(anim_message, life_.p));
}

void Mission_Message::Skip() {
    if (GameObject* t = skip_taker.get()) t->send_message("Skip_talk");
}

void Mission_Message::attach_skip_handler() {
    // The caption's parent comes first and button_skip is the fallback, which covers a record
    // whose caption was not found.
    GameObject* button_go = text_skip && text_skip->transform()->parent()
                                ? text_skip->transform()->parent()->game_object()
                                : button_skip.get();
    if (!button_go) return;
    Button* button = button_go->get_component<Button>();
    if (!button) button = button_go->add_component<Button>();
    // One handler on the shared button for every record: it reaches the owner whose spoken line
    // started last, so a record that binds later no longer cuts off an earlier one's skip.
    if (listened_button().get() == button) return;
    listened_button() = button;
    // The lambda captures nothing, so it stays valid after the record that added it is gone.
    button->on_click.add_listener([] {
        if (GameObject* t = current_skip_taker().get()) t->send_message("Skip_talk");
    });
}

Routine Mission_Message::panel_routine(Ref<Animator> anim) {
    if (Animator* a = anim.get()) {
        if (is_enabled_state(a)) a->Play("Message_Complete_to_next");
        a->Play(kEnable);
    }
    // Nothing follows the wait, so this routine does not close the panel itself.
    co_await wait_realtime(5.1f);
}

Routine Mission_Message::balloon_routine(Ref<Animator> anim) {
    // Each start takes a new number; at the end the handle is released only if no later talk or
    // advice has taken a number since.
    const int serial = ++talk_serial_;
    if (Animator* a = anim.get()) a->Play(is_enabled_state(a) ? "Message_Complete" : "Message_Null");
    if (GameObject* b = fon_text_talking.get()) b->set_active(true);
    co_await wait_realtime(0.1f);
    if (!isAddedListener) {
        attach_skip_handler();
        isAddedListener = true;
    }
    // Read after the first wait, so the line current by then decides. A timed line closes its
    // balloon about 6.1 seconds after the start; one that ignores the timer stays up until
    // something else closes it.
    if (!source_ignores_timer(cur_id_text)) {
        co_await wait_realtime(6.0f);
        if (GameObject* b = fon_text_talking.get()) b->set_active(false);
    }
    // An ended balloon no longer holds the handle, so that later advice fades in again.
    if (serial == talk_serial_) coroutine_talking.reset();
}

Routine Mission_Message::advice_routine(Ref<Animator> anim, std::weak_ptr<Mission_Message*> self) {
    if (Animator* a = anim.get())
        a->Play(kEnable);
    else
        log_warning("No animator");
    int serial = 0;
    if (auto s = self.lock()) serial = ++(*s)->talk_serial_;
    co_await wait_realtime(5.1f);
    if (Animator* a = anim.get())
        a->Play("Message_Disable");
    else
        log_warning("No animator");
    // Clearing the handle of a newer routine would let the next advice restart the animation over
    // it.
    if (auto s = self.lock())
        if ((*s)->talk_serial_ == serial) (*s)->coroutine_talking.reset();
}

}  // namespace qn
