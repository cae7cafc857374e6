/*
 * Fills the shared class registry with the UI components, each under a string equal to its C++
 * class name. Every class is passed as a template argument, which is why the list of includes
 * above the function mirrors the list of calls inside it.
 */
#include "platform/ui/register.hpp"

#include "platform/engine/Binding.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/EventTrigger.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/CanvasScaler.hpp"
#include "platform/ui/GridLayoutGroup.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/Outline.hpp"
#include "platform/ui/RawImage.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/ScrollRect.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/StateVisibility.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Toggle.hpp"
#include "platform/ui/ToggleGroup.hpp"

namespace qn {

void register_ui_classes() {
    // Bound by reference, so the entries land in the shared registry itself.
    auto& r = ClassRegistry::instance();
    r.add<RectTransform>("RectTransform");
    r.add<Canvas>("Canvas");
    r.add<CanvasScaler>("CanvasScaler");
    r.add<CanvasGroup>("CanvasGroup");
    // Base classes go in ahead of those built on them: Graphic before Text, Selectable before
    // Toggle and Slider, CanvasGroup before StateVisibility.
    r.add<Graphic>("Graphic");
    r.add<Image>("Image");
    r.add<RawImage>("RawImage");
    r.add<Text>("Text");
    r.add<Outline>("Outline");
    r.add<Selectable>("Selectable");
    r.add<Button>("Button");
    r.add<EventTrigger>("EventTrigger");
    r.add<Toggle>("Toggle");
    r.add<ToggleGroup>("ToggleGroup");
    r.add<Slider>("Slider");
    r.add<InputField>("InputField");
    r.add<ScrollRect>("ScrollRect");
    r.add<StateVisibility>("StateVisibility");
    r.add<GridLayoutGroup>("GridLayoutGroup");
}

}  // namespace qn
