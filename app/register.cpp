#include "app/register.hpp"

// Each subsystem folder lists its component classes in register_<folder>_classes().
#ifdef QN_GAME_HAS_CORE
#include "core/register.hpp"
#endif
#ifdef QN_GAME_HAS_PLAYER
#include "player/register.hpp"
#endif
#ifdef QN_GAME_HAS_CITY
#include "city/register.hpp"
#endif
#ifdef QN_GAME_HAS_MISSIONS
#include "missions/register.hpp"
#endif
#ifdef QN_GAME_HAS_JOBS
#include "jobs/register.hpp"
#endif
#ifdef QN_GAME_HAS_STEALING
#include "stealing/register.hpp"
#endif

namespace qn {

void register_game_classes() {
#ifdef QN_GAME_HAS_CORE
    register_core_classes();
#endif
#ifdef QN_GAME_HAS_PLAYER
    register_player_classes();
#endif
#ifdef QN_GAME_HAS_CITY
    register_city_classes();
#endif
#ifdef QN_GAME_HAS_MISSIONS
    register_missions_classes();
#endif
#ifdef QN_GAME_HAS_JOBS
    register_jobs_classes();
#endif
#ifdef QN_GAME_HAS_STEALING
    register_stealing_classes();
#endif
}

}  // namespace qn
