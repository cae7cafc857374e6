/*
 * On Start tries to load two materials by path and logs for each whether one came back; it keeps
 * neither of them.
 */
#include "city/people/ResLoadtest.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Material.hpp"
#include "platform/scene/Resources.hpp"

namespace qn {

void ResLoadtest::Start() {
    log_info("{}", Resources::load<Material>("Materials/nullMat") ? "have" : "dont have!!!!!");
    log_info("{}", Resources::load<Material>("Materials/female_0") ? "-------have" : "-------dont have!!!!!");
}

}  // namespace qn
