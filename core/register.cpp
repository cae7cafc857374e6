/*
 * Fills the shared ClassRegistry with the component classes of the core, each paired with a text
 * name that is spelled exactly like its C++ type. The work is one flat run of add calls with no
 * conditions, so a single call to the function covers the whole list. A new component class for
 * this list needs its header included above and a line of its own below.
 */
#include "core/register.hpp"

#include "core/ads/AdsMyGames.hpp"
#include "core/ads/GDPRPolicy.hpp"
#include "core/ads/MobileAdsScr.hpp"
#include "core/aims/Objectives_manager.hpp"
#include "core/careers/UI_WorkInfo.hpp"
#include "core/careers/WorkHider.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/launch/Main_Menu.hpp"
#include "core/launch/Options.hpp"
#include "core/launch/Options_loader.hpp"
#include "core/localization/Localization.hpp"
#include "core/localization/Text_localizator.hpp"
#include "core/maps/LookAtTargetController.hpp"
#include "core/maps/Map_manager.hpp"
#include "core/maps/Minimap_viewport.hpp"
#include "core/maps/MoveMap.hpp"
#include "core/maps/Radar_target.hpp"
#include "core/maps/miniMapBorderUI.hpp"
#include "core/needs/Characteristic.hpp"
#include "core/phone/App_SMS.hpp"
#include "core/phone/App_call.hpp"
#include "core/phone/CallSetup.hpp"
#include "core/phone/MobileDeskTop.hpp"
#include "core/phone/SMS.hpp"
#include "core/phone/UI_Rating.hpp"
#include "core/purchase/Pointer_Buy_room.hpp"
#include "core/radar/Radar.hpp"
#include "core/radar/RadarTarget.hpp"
#include "core/relays/Key_relay.hpp"
#include "core/relays/Message_repeater.hpp"
#include "core/relays/On_trigger_door.hpp"
#include "core/relays/Pointer.hpp"
#include "core/relays/Pointer_enter_exit.hpp"
#include "core/timers/Counter_UI.hpp"
#include "core/timers/Timer_UI.hpp"
#include "core/widgets/DebugUI.hpp"
#include "core/widgets/Debugger.hpp"
#include "core/widgets/FPSDisplay.hpp"
#include "core/widgets/Recalc_length_content.hpp"

namespace qn {

void register_core_classes() {
    // Held by reference, so the additions go into the shared instance and not into a local copy.
    auto& r = ClassRegistry::instance();
    // The compiler checks the type but not the text beside it: a misspelled name still builds and
    // registers the class under the wrong name. Change both together when a class is renamed.
    r.add<Localization>("Localization");
    r.add<Text_localizator>("Text_localizator");
    r.add<Main_Menu>("Main_Menu");
    r.add<Options>("Options");
    r.add<Options_loader>("Options_loader");
    r.add<MobileAdsScr>("MobileAdsScr");
    r.add<GDPRPolicy>("GDPRPolicy");
    r.add<AdsMyGames>("AdsMyGames");
    r.add<UI_element>("UI_element");
    r.add<GameUI>("GameUI");
    r.add<Objectives_manager>("Objectives_manager");
    r.add<Characteristic>("Characteristic");
    r.add<LookAtTargetController>("LookAtTargetController");
    // Radar_target comes from core/maps and is a different class from RadarTarget of core/radar,
    // registered further down. The names differ by one underscore, so check which one is meant
    // before editing either line.
    r.add<Radar_target>("Radar_target");
    // The HUD and the phone.
    r.add<App_SMS>("App_SMS");
    r.add<App_call>("App_call");
    r.add<CallSetup>("CallSetup");
    r.add<SMS>("SMS");
    r.add<UI_Rating>("UI_Rating");
    r.add<MobileDeskTop>("MobileDeskTop");
    r.add<Map_manager>("Map_manager");
    r.add<Minimap_viewport>("Minimap_viewport");
    r.add<MoveMap>("MoveMap");
    r.add<miniMapBorderUI>("miniMapBorderUI");
    r.add<Pointer_Buy_room>("Pointer_Buy_room");
    r.add<Radar>("Radar");
    r.add<RadarTarget>("RadarTarget");
    r.add<UI_WorkInfo>("UI_WorkInfo");
    r.add<WorkHider>("WorkHider");
    r.add<Timer_UI>("Timer_UI");
    r.add<Counter_UI>("Counter_UI");
    r.add<Key_relay>("Key_relay");
    r.add<Message_repeater>("Message_repeater");
    // Pointer and Pointer_enter_exit share the base MessageRelay, which has no entry in this list.
    // Its fields reach both through the inherit call in their own bind functions.
    r.add<Pointer>("Pointer");
    r.add<Pointer_enter_exit>("Pointer_enter_exit");
    r.add<On_trigger_door>("On_trigger_door");
    r.add<Recalc_length_content>("Recalc_length_content");
    r.add<DebugUI>("DebugUI");
    r.add<Debugger>("Debugger");
    r.add<FPSDisplay>("FPSDisplay");
}

}  // namespace qn
