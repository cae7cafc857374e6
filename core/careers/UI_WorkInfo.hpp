#pragma once
// A job's row in the phone's works app: its icon, name, level and progress, or the locked overlay with
// the opening condition; the arrow opens the row's demand list.
#include "platform/engine/GameObject.hpp"
#include "platform/engine/SceneEvent.hpp"

#include <string>

namespace qn {

class Image;
class Outline;
class Sprite;
class Text;

class UI_WorkInfo : public Component {
 public:
    static void bind(Binder<UI_WorkInfo>& b);

    Ref<Image> image_arrow;
    Ref<Image> image_work_icon;
    Ref<Text> text_work_name;
    Ref<Text> text_work_lvl;
    Ref<Text> text_work_progres;
    Ref<Image> image_cur_lvl;  // the progress bar; it and the level text share the progress line
    Ref<Outline> fon_outline;
    Ref<Image> image_fon;
    Ref<Text> text_not_received;
    Ref<GameObject> panels_father;
    Ref<Image> openNeed_icon;  // its parent is the locked overlay
    Ref<Text> text_opedNeed;
    Ref<Text> text_openNeed_lvl;
    Ref<Sprite> spriteHide;
    SceneEvent eventArrowOnClick;

    void OnEnable() override;

    void IsOpen(Sprite* sprite);
    void IsClosed(Sprite* sprite, const std::string& need, const std::string& lvl);
    void Show(bool isEnableArrow, Sprite* sprite, int cur_lvl, float cur_exp);
    void ButtonArrowClick();

    bool locked() const;

 private:
    GameObject* progress_line() const;
    GameObject* locked_overlay() const;
};

}  // namespace qn
