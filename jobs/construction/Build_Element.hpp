#pragma once
// One part of the site's building, built over several shifts through a fixed cycle of states: 0 empty,
// 1 formwork waiting for planks, 2 formwork taking concrete, 3 concrete setting, 4 formwork to be
// carried away, 5 done. Its formwork pieces, their looks and their children's tags show the state and
// decide what the player may plant, pour or take; every change is reported to the building, which
// saves it at once.
#include "platform/engine/Component.hpp"

#include <string>
#include <vector>

namespace qn {

class AudioClip;
class AudioSource;
class Image;
class Material;
class MeshRenderer;
class Text;

class Build_Element : public Component {
 public:
    static void bind(Binder<Build_Element>& b);

    static constexpr int kEmpty = 0;
    static constexpr int kFormwork = 1;
    static constexpr int kPour = 2;
    static constexpr int kSetting = 3;
    static constexpr int kDismantle = 4;
    static constexpr int kDone = 5;

    int concreteMaxCount = 6;
    int concreteCount = 0;
    std::vector<Ref<MeshRenderer>> workforms;
    Ref<Material> plant;
    Ref<Material> place;
    Ref<AudioSource> ASource;
    std::vector<Ref<AudioClip>> clip_Plant;
    Ref<MeshRenderer> my_MeshRenderer;
    int workform_Count = 0;
    int state = 0;
    // 0 formwork counter, 1 concrete counter, 3 dismantling text; 2 is not used.
    std::vector<Ref<Text>> texts;
    Ref<Image> processing_line;

    void Awake() override;

    void Action(int id_action);
    void Plant(GameObject* go);
    void Add_Concrete();
    void Remove(GameObject* go);
    void Disable_enable_element(bool isEnable);

    int piece_count() const { return static_cast<int>(workforms.size()); }
    // Whether every piece has its plank.
    bool all_planted() const { return workform_Count == piece_count(); }

 private:
    int piece_index(const GameObject* go) const;
    void tag_children(MeshRenderer* piece, const char* tag);
    static bool has_child_tagged(const MeshRenderer* piece, const char* tag);
    void set_kind(MeshRenderer* piece, int kind);
    void draw(MeshRenderer* piece, Material* look);
    void show_body(bool on);
    void show_panel(bool on);
    void show_row(size_t text, bool on);
    void write_text(size_t text, const std::string& s);
    void write_counts();
};

}  // namespace qn
