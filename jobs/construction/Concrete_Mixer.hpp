#pragma once
// The site's concrete mixer. Its stock passes each delivered cement, sand, stone or water on here
// ("AddObj"): first the dry materials up to their limits, then the water; at the full load the drum
// mixes a batch, every rendered frame a step, and the finished batch shows the concrete buckets. It
// works only with power from its generator ("PowerOn"); whatever it cannot take is given back.
#include "core/shared/Type_pick_Obj.hpp"
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

#include <array>
#include <vector>

namespace qn {

class AudioClip;
class AudioSource;
class Image;
class Material;
class MeshRenderer;
class Obj_stock;
class Text;

class Concrete_Mixer : public Component {
 public:
    static void bind(Binder<Concrete_Mixer>& b);

    static constexpr int kDry = 3;  // cement, sand and stone come before the water
    static constexpr int kWater = 3;

    bool isTest = false;
    bool isCanWork = false;
    bool isWork = false;
    bool isProcessing = false;
    Ref<Transform> rotateTransform;
    // Cement, sand, stone and water counters.
    std::vector<Ref<Text>> text_counts;
    Ref<Image> imageProcessing;
    Ref<Text> text_need_energy;
    std::array<int, 4> counts{0, 0, 0, 0};
    std::array<int, 4> limits{2, 2, 3, 4};
    // 1 loading the dry materials, 2 loading water, 3 mixing.
    int state = 0;
    Ref<AudioSource> aSource_loop;
    Ref<AudioClip> aClip_loop;
    Ref<AudioSource> aSource;
    std::vector<Ref<AudioClip>> aClip_load;
    float percentComplete = 0;
    // Batch progress per rendered frame.
    float processingSpeed = 0.002f;
    std::vector<Ref<MeshRenderer>> parts;
    std::vector<Ref<Material>> materials;
    std::vector<Ref<Transform>> buckets;
    Ref<Obj_stock> scr_Obj_stock;
    Ref<GameObject> addObject;

    void Start() override;
    void Update() override;

    void AddObj(GameObject* object);
    void PowerOn(bool on);
    void ZeroingCount();
    void AddCount(int id_Count);
    void CompareCount();
    void ConstructMixer(bool isConstruct);

    int dry_total() const { return limits[0] + limits[1] + limits[2]; }

 private:
    void write_count(int id);
    void give_back(GameObject* object);
    void show_rows(bool on);
    void show_row(const Text* t, bool on);
    void show_notice(bool on);
    void show_progress(bool on);
    void play_load(int clip, float volume);
    void drum(bool on);
    void show_buckets();

    // Where each bucket stood at the start: a batch puts the buckets back there, wherever they were poured.
    struct BucketPlace {
        Ref<Transform> parent;
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
    };
    std::vector<BucketPlace> bucket_places_;
};

}  // namespace qn
