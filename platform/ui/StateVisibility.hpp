#pragma once
// A canvas group that hides its widgets while the animator on its object is in one of the listed
// states (alpha 0, no raycasts, not interactable) and shows them in every other state: the states of a
// panel's show and hide animations decide whether it is seen.
#include "platform/ui/CanvasGroup.hpp"

#include <string>
#include <vector>

namespace qn {

class StateVisibility : public CanvasGroup {
 public:
    static void bind(Binder<StateVisibility>& b);

    std::vector<std::string> hidden_states;
    int layer = 0;

    void Start() override;
    void LateUpdate() override;

 private:
    void apply();
};

}  // namespace qn
