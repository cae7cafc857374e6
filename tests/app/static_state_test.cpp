// Class-level values (bound with Binder::shared) must read as they did in a fresh App once the next App
// starts: each test makes a fresh App and must not see what the last one left behind.
#include "app/register.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/register.hpp"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace qn;

namespace {

// Resolves every reference to one object, so that a shared object reference can be changed.
struct OneObject : RefResolver {
    GameObject* go;
    explicit OneObject(GameObject* g) : go(g) {}
    Object* resolve(const Json&) override { return go; }
};

// Values that differ from `v` and fit a field of its kind; the first the field takes is used.
std::vector<Json> changed_values(const Json& v) {
    if (v.is_boolean()) return {!v.get<bool>()};
    if (v.is_number_integer()) return {v.get<int64_t>() + 7};
    if (v.is_number()) return {v.get<double>() + 7.5};
    if (v.is_string()) return {v.get<std::string>() + "~"};
    if (v.is_null()) return {Json{{"ref", "/Changed"}}};
    if (v.is_array()) {
        std::vector<Json> out;
        for (const Json& e : {Json("~"), Json(7), Json(7.5), Json(true)}) {
            Json a = v;
            a.push_back(e);
            out.push_back(a);
        }
        return out;
    }
    return {};
}

}  // namespace

TEST(EngineStaticState, EveryClassLevelValueIsResetByAFreshApp) {
    std::map<std::string, Json> fresh;
    {
        App app({.seed = 1, .echo_log = false});
        register_platform_classes();
        register_game_classes();
        OneObject resolver(app.create_object("Changed"));
        int changed = 0;
        for (const auto& c : ClassRegistry::instance().classes()) {
            for (const FieldInfo& f : c->fields) {
                if (!f.shared) continue;
                const std::string name = c->name + "." + f.name;
                fresh[name] = f.get(nullptr);
                for (const Json& v : changed_values(fresh[name])) {
                    try {
                        f.set(nullptr, v, &resolver);
                    } catch (const FieldError&) {
                        continue;
                    }
                    if (f.get(nullptr) != fresh[name]) break;
                }
                if (f.get(nullptr) != fresh[name]) ++changed;
            }
        }
        ASSERT_GT(changed, 0) << "no class-level value could be changed: the test tests nothing";
    }
    App next({.seed = 1, .echo_log = false});
    for (const auto& c : ClassRegistry::instance().classes()) {
        for (const FieldInfo& f : c->fields) {
            if (!f.shared) continue;
            const std::string name = c->name + "." + f.name;
            EXPECT_EQ(f.get(nullptr), fresh[name]) << name << " keeps its value into the next App: reset it in its "
                                                   << "class's static_reset";
        }
    }
}
