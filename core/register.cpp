#include "core/register.hpp"

#include "core/AdsBuild.hpp"
#include "core/GameUI.hpp"
#include "core/Localization.hpp"
#include "core/LookAtTargetController.hpp"
#include "core/Main_Menu.hpp"
#include "core/Objectives_manager.hpp"
#include "core/Options.hpp"
#include "core/Options_loader.hpp"
#include "core/Radar_target.hpp"
#include "core/Text_localizator.hpp"
#include "core/UI_element.hpp"

namespace qn {

void register_core_classes() {
    auto& r = ClassRegistry::instance();
    r.add<Localization>("Localization");
    r.add<Text_localizator>("Text_localizator");
    r.add<Main_Menu>("Main_Menu");
    r.add<Options>("Options");
    r.add<Options_loader>("Options_loader");
    r.add<AdsBuild>("AdsBuild");
    r.add<UI_element>("UI_element");
    r.add<GameUI>("GameUI");
    r.add<Objectives_manager>("Objectives_manager");
    r.add<LookAtTargetController>("LookAtTargetController");
    r.add<Radar_target>("Radar_target");
}

}  // namespace qn
