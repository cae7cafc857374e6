/*
 * Keeps shader properties in one map per value type and builds materials from JSON. The setters
 * insert or overwrite; the colour, float and vector getters fall back to zeroes and log a warning
 * once for each missing name. load checks the top-level keys, then feeds each section through the
 * same setters, so loaded and hand-made materials behave alike.
 */
#include "platform/render/Material.hpp"

#include "platform/log/Log.hpp"
#include "platform/scene/Resources.hpp"

#include <nlohmann/json.hpp>

namespace qn {

// Seeds the main colour, so color() reads white without a warning on a material that never set it;
// load starts from here too.
Material::Material() { colors_["_Color"] = Color::white(); }

Material::Material(std::string name_, std::string shader_) : Material() {
    name = std::move(name_);
    shader = std::move(shader_);
}

namespace {
template <class Map, class V>
void put(Map& m, std::string_view key, V v) {
    // The maps compare with std::less<>, so a string_view is looked up as it is; a std::string is
    // built only for a new key.
    auto it = m.find(key);
    if (it == m.end())
        m.emplace(std::string(key), std::move(v));
    else
        it->second = std::move(v);
}
}  // namespace

// The kind is part of the key: asking for '_Gloss' as a float and as a colour gives 'float:_Gloss'
// and 'colour:_Gloss', and so two warnings.
void Material::warn_missing(std::string_view kind, std::string_view property) const {
    std::string key = std::string(kind) + ":" + std::string(property);
    if (warned_.insert(key).second)
        log_warning("Material '{}' has no {} property '{}'", name, kind, property);
}

void Material::SetColor(std::string_view property, Color c) { put(colors_, property, c); }

Color Material::GetColor(std::string_view property) const {
    auto it = colors_.find(property);
    if (it != colors_.end()) return it->second;
    warn_missing("colour", property);
    return Color::clear();
}

void Material::SetFloat(std::string_view property, float v) { put(floats_, property, v); }

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(property);
    if (it != floats_.end()) return it->second;
    warn_missing("float", property);
    return 0;
}

void Material::SetVector(std::string_view property, Vec4 v) { put(vectors_, property, v); }

Vec4 Material::GetVector(std::string_view property) const {
    auto it = vectors_.find(property);
    if (it != vectors_.end()) return it->second;
    warn_missing("vector", property);
    return {0, 0, 0, 0};
}

// A null texture still makes an entry, so HasProperty answers true for it afterwards.
void Material::SetTexture(std::string_view property, Texture* t) { put(textures_, property, Ref<Texture>(t)); }

// Unlike in the other getters, a missing entry gives no warning here, just null.
Texture* Material::GetTexture(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second.get();
}

bool Material::HasProperty(std::string_view property) const {
    return colors_.count(property) || floats_.count(property) || vectors_.count(property) || textures_.count(property);
}

// warned_ is left out, so the copy logs its own warnings; copying a copy adds the suffix twice.
std::unique_ptr<Material> Material::instantiate_copy() const {
    auto m = std::make_unique<Material>();
    m->name = name + " (Instance)";
    m->shader = shader;
    m->colors_ = colors_;
    m->floats_ = floats_;
    m->vectors_ = vectors_;
    m->textures_ = textures_;
    return m;
}

std::unique_ptr<Asset> Material::load(const Json& data, const std::string&) {
    auto m = std::make_unique<Material>();
    auto section = [&](const char* key, auto&& read_one) {
        if (!data.contains(key)) return;
        const Json& s = data[key];
        if (!s.is_object()) throw FieldError("expected an object of properties", key);
        for (auto it = s.begin(); it != s.end(); ++it) {
            try {
                read_one(it.key(), it.value());
            } catch (FieldError& e) {
                // Puts the path in front of the error: a failure at '2' inside _Color becomes
                // 'colors._Color.2', one with no place of its own 'colors._Color'.
                e.where = std::string(key) + "." + it.key() + (e.where.empty() ? "" : "." + e.where);
                throw;
            }
        }
    };
    // Unknown keys fail before anything is read, so a misspelt section is not silently ignored.
    for (auto it = data.begin(); it != data.end(); ++it) {
        const std::string& k = it.key();
        if (k != "type" && k != "name" && k != "shader" && k != "colors" && k != "floats" && k != "vectors" &&
            k != "textures")
            throw FieldError("unknown field", k);
    }
    if (data.contains("name")) Codec<std::string>::read(m->name, data["name"], nullptr);
    if (data.contains("shader")) Codec<std::string>::read(m->shader, data["shader"], nullptr);
    section("colors", [&](const std::string& p, const Json& v) {
        Color c;
        Codec<Color>::read(c, v, nullptr);
        m->SetColor(p, c);
    });
    section("floats", [&](const std::string& p, const Json& v) {
        float f = 0;
        Codec<float>::read(f, v, nullptr);
        m->SetFloat(p, f);
    });
    section("vectors", [&](const std::string& p, const Json& v) {
        Vec4 x{0, 0, 0, 0};
        Codec<Vec4>::read(x, v, nullptr);
        m->SetVector(p, x);
    });
    // Only textures name other assets, so only here is a resolver passed.
    section("textures", [&](const std::string& p, const Json& v) {
        Ref<Texture> t;
        Codec<Ref<Texture>>::read(t, v, &Resources::asset_resolver());
        m->SetTexture(p, t.get());
    });
    return m;
}

}  // namespace qn
