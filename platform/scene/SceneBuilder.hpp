#pragma once
// Builds objects from scene and template entries in three passes, as one unit: every object first, then
// every field (so references reach objects later in the file), then the creation hooks. Any mistake is
// recorded (file, object path, component, field, place in the JSON) and the whole unit is taken away
// again before a single hook ran.
#include "platform/engine/App.hpp"
#include "platform/scene/JsonDoc.hpp"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qn {

class AssetStore;
class Template;

class SceneBuilder {
 public:
    // Objects one load may make, unless the setting "max_objects_per_load" says otherwise.
    static constexpr int kDefaultMaxObjects = 200000;
    // Components one object may have, unless the setting "max_components_per_object" says otherwise.
    static constexpr int kDefaultMaxComponents = 1000;

    explicit SceneBuilder(App& app);  // opens a build
    ~SceneBuilder();                  // an unfinished build is rolled back
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    // Entry `index` of a scene file's "objects" (the document must outlive the builder), under `parent`.
    // None when the entry is too broken to make an object.
    GameObject* add_object(const JsonNode& entry, Transform* parent, const std::string& file, size_t index);
    // The root of a template, named `name`.
    GameObject* add_template(const Template* t, Transform* parent, const std::string& name);

    // Sets the fields and runs the creation hooks; on any error removes everything built instead.
    bool finish();

    const std::vector<std::string>& errors() const { return errors_; }
    // "<the error>" or "N errors:\n  <e1>\n  <e2>".
    std::string error_text() const;
    int object_count() const { return objects_built_; }

 private:
    struct Scope {
        std::string file;
        bool is_template = false;
        Ref<GameObject> root;  // the template's root, for "./" references
    };
    // A place in the JSON, kept as a chain and spelled out only for an error:
    // objects[2].children[0].components[1], object.overrides["Body/Wheel"]["Wheel"].
    struct Where {
        const Where* parent = nullptr;
        const char* key = nullptr;  // none: a quoted member name
        std::string_view name;
        long index = -1;
        std::string text() const;
    };
    // What an instance entry changes on its template's root.
    struct RootOverride {
        std::optional<std::string> name;
        std::optional<bool> active;
        struct Pose {
            const JsonNode* json;
            const Where* where;
            const Scope* scope;
        };
        std::vector<Pose> transforms;  // applied in order
    };
    struct Pending {
        Ref<Component> component;
        const JsonNode* fields;
        const Scope* scope;
        const Where* where;  // of the "fields" object
    };
    struct Resolver;

    GameObject* build_entry(const JsonNode& e, Transform* parent, const Scope& scope, const Where* where);
    GameObject* build_plain(const JsonNode& e, Transform* parent, const Scope& scope, const Where* where,
                            const RootOverride* ov);
    GameObject* build_instance(const JsonNode& e, Transform* parent, const Scope& scope, const Where* where,
                               const RootOverride* outer);
    GameObject* build_template_root(const Template* t, Transform* parent, const RootOverride& ov);
    void apply_transform(GameObject* go, const JsonNode& j, const Scope& scope, const Where* where);
    void add_component(GameObject* go, const JsonNode& c, const Scope& scope, const Where* where);
    void add_overrides(GameObject* root, const JsonNode& o, const Scope& scope, const Where* where);
    void set_fields(const Pending& p, Resolver& resolver);
    GameObject* find_from_scene_root(std::string_view path);
    void rollback();

    const Where* where(const Where* parent, const char* key, long index = -1);
    const Where* where_member(const Where* parent, std::string_view name);
    void error(const Scope& scope, const std::string& object, std::string_view component, std::string_view field,
               const std::string& message, const Where* where, std::string_view tail = {});
    static std::string path_of(const GameObject* go);
    static std::string child_path(const Transform* parent, std::string_view name);

    App& app_;
    AssetStore& store_;
    bool open_ = true;
    int objects_built_ = 0;
    int max_objects_ = kDefaultMaxObjects;
    int max_components_ = kDefaultMaxComponents;
    bool over_limit_ = false;
    std::deque<Scope> scopes_;  // stable addresses for pending fields
    std::deque<Where> wheres_;
    std::vector<std::shared_ptr<const JsonDoc>> trees_;  // the templates' trees that pending fields point into
    std::vector<Ref<GameObject>> tops_;
    std::vector<Pending> pending_;
    std::vector<const Template*> template_stack_;
    std::vector<std::pair<const Template*, Ref<GameObject>>> instances_;
    std::unordered_map<std::string_view, std::vector<GameObject*>> roots_by_name_;
    bool roots_indexed_ = false;
    std::vector<std::string> errors_;
};

}  // namespace qn
