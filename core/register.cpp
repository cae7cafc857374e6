#include "core/register.hpp"

#include "core/AdsBuild.hpp"
#include "core/App_SMS.hpp"
#include "core/Characteristic.hpp"
#include "core/Counter_UI.hpp"
#include "core/DebugUI.hpp"
#include "core/Debugger.hpp"
#include "core/FPSDisplay.hpp"
#include "core/Map_manager.hpp"
#include "core/Message_repeater.hpp"
#include "core/MobileDeskTop.hpp"
#include "core/MoveMap.hpp"
#include "core/Recalc_length_content.hpp"
#include "core/SMS.hpp"
#include "core/Timer_UI.hpp"
#include "core/UI_Rating.hpp"
#include "core/UI_WorkInfo.hpp"
#include "core/WorkHider.hpp"
#include "core/miniMapBorderUI.hpp"
#include "core/GameUI.hpp"
#include "core/Localization.hpp"
#include "core/LookAtTargetController.hpp"
#include "core/Main_Menu.hpp"
#include "core/Objectives_manager.hpp"
#include "core/Options.hpp"
#include "core/Options_loader.hpp"
#include "core/Pointer_Buy_room.hpp"
#include "core/Radar.hpp"
#include "core/RadarTarget.hpp"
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
    r.add<Characteristic>("Characteristic");
    r.add<LookAtTargetController>("LookAtTargetController");
    r.add<Radar_target>("Radar_target");
    // The HUD and the phone.
    r.add<App_SMS>("App_SMS");
    r.add<SMS>("SMS");
    r.add<UI_Rating>("UI_Rating");
    r.add<MobileDeskTop>("MobileDeskTop");
    r.add<Map_manager>("Map_manager");
    r.add<MoveMap>("MoveMap");
    r.add<miniMapBorderUI>("miniMapBorderUI");
    r.add<Pointer_Buy_room>("Pointer_Buy_room");
    r.add<Radar>("Radar");
    r.add<RadarTarget>("RadarTarget");
    r.add<UI_WorkInfo>("UI_WorkInfo");
    r.add<WorkHider>("WorkHider");
    r.add<Timer_UI>("Timer_UI");
    r.add<Counter_UI>("Counter_UI");
    r.add<Message_repeater>("Message_repeater");
    r.add<Recalc_length_content>("Recalc_length_content");
    r.add<DebugUI>("DebugUI");
    r.add<Debugger>("Debugger");
    r.add<FPSDisplay>("FPSDisplay");
}

}  // namespace qn
