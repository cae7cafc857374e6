#pragma once
// Drives a person of the town with the player's own locomotion: on the navigation mesh (wandering
// between random points, or heading for a target) or, in the simple mode, straight at a target, where
// it may take the target's facing and hold still. A car that hits it hard fells it as a ragdoll, with a
// death cry; the body is gone 10 s later.
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

#include <limits>
#include <vector>

namespace qn {

class AudioClip;
class NavMeshAgent;
class Rigidbody;
class ThirdPersonCharacter;

class AICharacterControl : public Component {
 public:
    static void bind(Binder<AICharacterControl>& b);

    static constexpr float kFellingSpeed = 10;
    static constexpr float kBodySeconds = 10;

    bool isSimple_waypoint = false;
    bool isSimple_target_take_rotation = false;
    float simple_stop_distance = 0;
    Ref<NavMeshAgent> agent;
    Ref<ThirdPersonCharacter> character;
    Ref<Transform> playerRoot;
    std::vector<Ref<AudioClip>> deathSoundClips;
    Vec3 minBoundsPoint{0, 0, 0};
    Vec3 maxBoundsPoint{0, 0, 0};
    float boundsSize = -std::numeric_limits<float>::infinity();
    bool findTarget = false;
    bool isGoTarget = false;
    Ref<Transform> target;
    Ref<Rigidbody> m_Rigidbody;

    virtual void MuckAbout();
    Vec3 GetRandomTargetPoint();
    void DisableRagdoll(bool active);

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;

    // The fall itself, for a hit the collision rule accepted.
    void fell();

 private:
    bool random_target_point(Vec3& out);
    void navigate();
    void walk_simple();
};

}  // namespace qn
