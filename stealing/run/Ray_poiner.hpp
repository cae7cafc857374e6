#pragma once
// A polled box sensor: every `refresh_time` seconds of game time it tests the box of its object's scale
// for colliders of `mask`, and sends `name_taker` when something enters the empty box and, if asked,
// when the box becomes empty again. Contacts shorter than the period can be missed.
#include "core/relays/types_message.hpp"
#include "platform/engine/Component.hpp"

#include <string>
#include <vector>

namespace qn {

class Collider;
class Renderer;

class Ray_poiner : public Component {
 public:
    static void bind(Binder<Ray_poiner>& b);

    int mask = -1;
    Ref<Renderer> meshRenderer;
    std::vector<Ref<Collider>> colliders = std::vector<Ref<Collider>>(1);
    float refresh_time = 0.2f;
    float timer = 0.2f;
    Ref<GameObject> object_taker;
    std::string name_taker;
    types_message mode = m_string;
    std::string text_message;
    int int_message = 0;
    float float_message = 0;
    Ref<Transform> transform_message;
    bool isDetect_Exit = false;
    Ref<Collider> col_old;
    Vec3 halfDimention{0, 0, 0};

    void Start() override;
    void Update() override;

    void Detecter_Enter();
    void Detecter_Exit();
    // 1 for something entering, 0 for the box becoming empty.
    void Send_Messages(int id_trigger);
};

}  // namespace qn
