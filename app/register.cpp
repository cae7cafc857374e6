#include "app/register.hpp"

// Each subsystem folder lists its component classes in register_<folder>_classes(); a new folder adds
// its line here.
#include "city/register.hpp"
#include "core/register.hpp"
#include "jobs/register.hpp"
#include "missions/register.hpp"
#include "player/register.hpp"
#include "stealing/register.hpp"

namespace qn {

void register_game_classes() {
    register_core_classes();
    register_player_classes();
    register_city_classes();
    register_missions_classes();
    register_jobs_classes();
    register_stealing_classes();
}

}  // namespace qn
