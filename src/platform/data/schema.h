#pragma once
// Authored fields: each behaviour declares them once, in a static describe(Schema<T>&), and the
// scene loader binds JSON values to them by name, with type checks and references resolved.
#include <array>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/assets.h"

namespace sky {

using Json = nlohmann::json;

/// A data file could not be used. The message names the file and the field.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What a field binder needs to know about the file being loaded.
struct BindContext {
  std::string file;
  std::string where;  ///< object path and field, for messages
  /// Finds an object of the file by its id; null if there is none.
  std::function<GameObject*(const std::string&)> resolveObject;
  /// Loads a template by name; throws LoadError if it cannot.
  std::function<TemplateRef(const std::string&)> loadTemplate;
  [[noreturn]] void fail(const std::string& what) const;
};

/// Maps prototype objects to their copies while a template is instantiated.
using CloneMap = std::unordered_map<const GameObject*, GameObject*>;

/// A JSON number as a float: finite and within the float range, or a load error.
float readNumber(const Json& j, BindContext& ctx);
/// Every whole number in content lies within ±kContentIntMax: sums and products of a few of
/// them (knives over a stage's phases, coins per knife left) stay far inside the int range.
inline constexpr int kContentIntMax = 1'000'000;
/// Whether `j` is a whole number within ±kContentIntMax; `why` says what is wrong when not.
bool contentWholeNumber(const Json& j, int& out, std::string& why);
/// A JSON whole number within ±kContentIntMax, or a load error.
int readWholeNumber(const Json& j, BindContext& ctx);

// ---- Binders: one overload per field type.
void bindValue(bool& out, const Json& j, BindContext& ctx);
void bindValue(int& out, const Json& j, BindContext& ctx);
void bindValue(float& out, const Json& j, BindContext& ctx);
void bindValue(std::string& out, const Json& j, BindContext& ctx);
void bindValue(Vec2& out, const Json& j, BindContext& ctx);
void bindValue(Vec3& out, const Json& j, BindContext& ctx);
void bindValue(Color& out, const Json& j, BindContext& ctx);
void bindValue(Sprite& out, const Json& j, BindContext& ctx);
void bindValue(AudioClip& out, const Json& j, BindContext& ctx);
void bindValue(TemplateRef& out, const Json& j, BindContext& ctx);
GameObject* bindObjectId(const Json& j, BindContext& ctx);  ///< null for JSON null

template <class T>
void bindValue(Ref<T>& out, const Json& j, BindContext& ctx) {
  GameObject* o = bindObjectId(j, ctx);
  if (!o) {
    out = nullptr;
    return;
  }
  if constexpr (std::is_same_v<T, GameObject>) {
    out = Ref<GameObject>(o);
  } else {
    T* c = o->get<T>();
    if (!c) ctx.fail("object '" + o->name + "' has no component of the referenced kind");
    out = Ref<T>(c);
  }
}

template <class T>
void bindValue(std::vector<T>& out, const Json& j, BindContext& ctx) {
  if (!j.is_array()) ctx.fail("expected an array");
  out.clear();
  out.resize(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) bindValue(out[i], j[i], ctx);
}

template <class T, std::size_t N>
void bindValue(std::array<T, N>& out, const Json& j, BindContext& ctx) {
  if (!j.is_array() || j.size() != N) ctx.fail("expected an array of " + std::to_string(N));
  for (std::size_t i = 0; i < N; ++i) bindValue(out[i], j[i], ctx);
}

/// Enums bind from their names; a type opts in with `std::span<const char* const> enumNames(E)`.
template <class E>
requires std::is_enum_v<E>
void bindValue(E& out, const Json& j, BindContext& ctx) {
  auto names = enumNames(E{});
  if (j.is_number_integer()) {
    auto v = readWholeNumber(j, ctx);
    if (v < 0 || v >= static_cast<int>(names.size())) ctx.fail("enum value out of range");
    out = static_cast<E>(v);
    return;
  }
  if (!j.is_string()) ctx.fail("expected one of the names of the enum");
  for (std::size_t i = 0; i < names.size(); ++i)
    if (j.get<std::string>() == names[i]) {
      out = static_cast<E>(i);
      return;
    }
  ctx.fail("unknown value '" + j.get<std::string>() + "'");
}

// ---- Remapping of references inside a copied template.
template <class T>
void remapValue(T&, const CloneMap&) {}
Component* remapComponent(const Component* c, const CloneMap& map);
template <class T>
void remapValue(Ref<T>& r, const CloneMap& map) {
  T* raw = r.unsafeRaw();
  if (!raw) return;
  if constexpr (std::is_same_v<T, GameObject>) {
    auto it = map.find(raw);
    if (it != map.end()) r = Ref<GameObject>(it->second);
  } else {
    if (auto* c = remapComponent(raw, map)) r = Ref<T>(static_cast<T*>(c));
  }
}
template <class T>
void remapValue(std::vector<T>& v, const CloneMap& map) {
  for (auto& e : v) remapValue(e, map);
}
template <class T, std::size_t N>
void remapValue(std::array<T, N>& v, const CloneMap& map) {
  for (auto& e : v) remapValue(e, map);
}

// ---- The sprites and clips a field names (what a scene must have ready before it plays).
struct AssetNames {
  std::vector<std::string> sprites, clips;
};
template <class T>
void collectAssets(const T&, AssetNames&) {}
inline void collectAssets(const Sprite& s, AssetNames& out) {
  if (s) out.sprites.push_back(s.name);
}
inline void collectAssets(const AudioClip& c, AssetNames& out) {
  if (c) out.clips.push_back(c.name);
}
// A list of sprites is a choice made when the scene starts (a stage's background set): the one
// chosen is found on the renderer it was given to, and the others are not made.
inline void collectAssets(const std::vector<Sprite>&, AssetNames&) {}
template <class T>
void collectAssets(const std::vector<T>& v, AssetNames& out) {
  for (const auto& e : v) collectAssets(e, out);
}
template <class T, std::size_t N>
void collectAssets(const std::array<T, N>& v, AssetNames& out) {
  for (const auto& e : v) collectAssets(e, out);
}

// ---- Type descriptions.
struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Json&, BindContext&)> bind;
  std::function<void(Component&, const CloneMap&)> remap;
  std::function<void(const Component&, AssetNames&)> assets;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::function<std::unique_ptr<Component>(const Component&)> clone;
  std::vector<FieldInfo> fields;
  std::map<std::string, std::function<void(Component&)>, std::less<>> ops;
  const FieldInfo* findField(std::string_view n) const;
};

template <class T>
class Schema {
 public:
  explicit Schema(TypeInfo& info) : info_(info) {}
  template <class F, class B>
  requires std::is_base_of_v<B, T> Schema& field(const char* name, F B::*member) {
    info_.fields.push_back({name,
                            [member](Component& c, const Json& j, BindContext& ctx) {
                              bindValue(static_cast<T&>(c).*member, j, ctx);
                            },
                            [member](Component& c, const CloneMap& map) {
                              remapValue(static_cast<T&>(c).*member, map);
                            },
                            [member](const Component& c, AssetNames& out) {
                              collectAssets(static_cast<const T&>(c).*member, out);
                            }});
    return *this;
  }
  /// An operation without arguments that buttons and delayed calls can name.
  Schema& op(const char* name, void (T::*fn)()) {
    info_.ops[name] = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
    return *this;
  }

 private:
  TypeInfo& info_;
};

}  // namespace sky
