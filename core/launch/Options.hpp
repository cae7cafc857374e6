/*
 * Declares a component that keeps its settings in Prefs, not in fields; the fields are references
 * to widgets and texts. The single widget references may be left unset, since the code checks each
 * before use.
 */
#pragma once
// The options panel: language, sound flag, traffic density and the frame-rate cap.
#include "core/localization/Localization_module.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"

#include <string>
#include <vector>

namespace qn {

class Options : public Component {
 public:
    static void bind(Binder<Options>& b);

    Ref<Image> image_sound;
    // Active while the sound is off.
    Ref<GameObject> panel_image_sound;
    Ref<Text> text_id_language;
    Ref<Slider> slider_traffic_dencity;
    // The first entry also supplies the language label's text.
    std::vector<Localization_module> localization_modules;
    Ref<InputField> inputFps;

    void Start() override;
    void OnEnable() override;
    void Button_language();
    void Button_Sounds();
    void Button_Trafic_dencity();
    void ButtonOnChangeFPS(const std::string& text_fps);

 private:
    void show_sound();
};

}  // namespace qn
