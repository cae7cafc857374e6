#pragma once
// A shader name and named properties: colours, floats, vectors and textures. Colours are not clamped.
// "_Color" (white unless set) is the main colour and "_MainTex" the main texture.
#include "platform/math/Color.hpp"
#include "platform/math/Types.hpp"
#include "platform/render/Texture.hpp"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace qn {

class Material : public Asset {
 public:
    Material();
    explicit Material(std::string name_, std::string shader_ = "Standard");

    std::string shader = "Standard";

    void SetColor(std::string_view property, Color c);
    // A property never set reads clear (0, 0, 0, 0) and logs one warning per material and property.
    Color GetColor(std::string_view property) const;
    void SetFloat(std::string_view property, float v);
    float GetFloat(std::string_view property) const;
    void SetInt(std::string_view property, int v) { SetFloat(property, static_cast<float>(v)); }
    int GetInt(std::string_view property) const { return static_cast<int>(GetFloat(property)); }
    void SetVector(std::string_view property, Vec4 v);
    Vec4 GetVector(std::string_view property) const;
    void SetTexture(std::string_view property, Texture* t);
    Texture* GetTexture(std::string_view property) const;
    bool HasProperty(std::string_view property) const;

    Color color() const { return GetColor("_Color"); }
    void set_color(Color c) { SetColor("_Color", c); }
    Texture* main_texture() const { return GetTexture("_MainTex"); }
    void set_main_texture(Texture* t) { SetTexture("_MainTex", t); }

    // A copy named "<name> (Instance)", not in the asset store (its owner keeps it).
    std::unique_ptr<Material> instantiate_copy() const;

    // JSON kind "Material": {"shader": "Standard", "colors": {"_Color": [1, 1, 1, 1]},
    // "floats": {"_Glossiness": 0.5}, "vectors": {"_Offset": [0, 0, 0, 0]},
    // "textures": {"_MainTex": {"asset": "Textures/x"}}}.
    static std::unique_ptr<Asset> load(const Json& data, const std::string& path);

 private:
    void warn_missing(std::string_view kind, std::string_view property) const;

    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Vec4, std::less<>> vectors_;
    std::map<std::string, Ref<Texture>, std::less<>> textures_;
    mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace qn
