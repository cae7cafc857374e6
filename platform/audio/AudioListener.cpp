/*
 * Enters an enabled listener in the audio system's list and takes it out on disable, or at
 * destruction if it is still listed.
 */
#include "platform/audio/AudioListener.hpp"

#include "platform/audio/AudioSystem.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"

namespace qn {

void AudioListener::bind(Binder<AudioListener>& b) { b.static_reset(&AudioListener::reset_shared); }

AudioListener::~AudioListener() {
    // Either the App or its audio system may be missing by now, so both lookups accept null.
    if (listed_)
        if (App* app = App::current_or_null())
            if (auto* s = app->find_service<AudioSystem>()) s->remove_listener(this);
}

void AudioListener::OnEnable() {
    game_object()->app().service<AudioSystem>().add_listener(this);
    listed_ = true;
}

void AudioListener::OnDisable() {
    if (auto* s = game_object()->app().find_service<AudioSystem>()) s->remove_listener(this);
    listed_ = false;
}

}  // namespace qn
