/*
 * On Start draws one number below the count of assets under a path, loads the material of that
 * number and puts it on all the listed renderers.
 */
#include "city/people/RandomPedestrian.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/scene/Resources.hpp"

namespace qn {

void RandomPedestrian::bind(Binder<RandomPedestrian>& b) {
    b.field("loadPath_materials", &RandomPedestrian::loadPath_materials);
    b.field("renderers", &RandomPedestrian::renderers);
}

void RandomPedestrian::Start() {
    if (loadPath_materials.empty() || renderers.empty()) return;
    // The count doubles as the range of names, so the materials must be numbered from 0 without
    // gaps: three assets mean the path followed by 0, 1 or 2.
    const size_t count = Resources::load_all(loadPath_materials).size();
    if (count == 0) {
        log_warning("RandomPedestrian on '{}': no materials under '{}'", game_object()->name(), loadPath_materials);
        return;
    }
    const int index = random_index(static_cast<int>(count));
    Material* m = dynamic_cast<Material*>(Resources::load_asset(loadPath_materials + std::to_string(index)));
    for (Ref<SkinnedMeshRenderer>& r : renderers)
        if (SkinnedMeshRenderer* s = r.get()) s->set_shared_material(m);
}

}  // namespace qn
