#include "platform/data/schema.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace sky {

float readNumber(const Json& j, BindContext& ctx) {
  if (!j.is_number()) ctx.fail("expected a number");
  const double v = j.get<double>();
  // Tested as a double, before the cast: 1e39 is a valid double but lies above the float maximum
  // of about 3.4e38.
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
    ctx.fail("number " + j.dump() + " is out of range");
  return static_cast<float>(v);
}

bool contentWholeNumber(const Json& j, int& out, std::string& why) {
  if (!j.is_number_integer()) {
    why = "expected a whole number";
    return false;
  }
  const bool fits = j.is_number_unsigned() ? j.get<std::uint64_t>() <= std::uint64_t{kContentIntMax}
                                           : j.get<std::int64_t>() >= -kContentIntMax &&
                                                 j.get<std::int64_t>() <= kContentIntMax;
  if (!fits) {
    why = "number " + j.dump() + " is out of range (-" + std::to_string(kContentIntMax) + ".." +
          std::to_string(kContentIntMax) + ")";
    return false;
  }
  out = static_cast<int>(j.get<std::int64_t>());
  return true;
}

int readWholeNumber(const Json& j, BindContext& ctx) {
  int v = 0;
  std::string why;
  if (!contentWholeNumber(j, v, why)) ctx.fail(why);
  return v;
}

void bindValue(bool& out, const Json& j, BindContext& ctx) {
  if (!j.is_boolean()) ctx.fail("expected true or false");
  out = j.get<bool>();
}
void bindValue(int& out, const Json& j, BindContext& ctx) {
  out = readWholeNumber(j, ctx);
}
void bindValue(float& out, const Json& j, BindContext& ctx) {
  out = readNumber(j, ctx);
}
void bindValue(std::string& out, const Json& j, BindContext& ctx) {
  if (!j.is_string()) ctx.fail("expected text");
  out = j.get<std::string>();
}
void bindValue(Vec2& out, const Json& j, BindContext& ctx) {
  if (!j.is_array() || j.size() != 2) ctx.fail("expected [x, y]");
  out = {readNumber(j[0], ctx), readNumber(j[1], ctx)};
}
void bindValue(Vec3& out, const Json& j, BindContext& ctx) {
  if (!j.is_array() || j.size() < 2 || j.size() > 3) ctx.fail("expected [x, y, z]");
  out = {readNumber(j[0], ctx), readNumber(j[1], ctx), j.size() == 3 ? readNumber(j[2], ctx) : 0};
}
void bindValue(Color& out, const Json& j, BindContext& ctx) {
  if (j.is_string()) {
    // "#RRGGBB" or "#RRGGBBAA"
    std::string s = j.get<std::string>();
    // The digits are checked first because stoi would read "1g" as 1, and its own exceptions are
    // not JSON errors, so guarded would not translate them.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
        !std::all_of(s.begin() + 1, s.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
      ctx.fail("expected a colour as [r, g, b, a] or \"#RRGGBB[AA]\"");
    // "#FF8000" gives 255, 128 and 0, that is 1, about 0.502 and 0, with alpha 1. Numbers in the
    // array form are not divided.
    auto byte = [&](int i) { return std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16) / 255.0f; };
    out = {byte(0), byte(1), byte(2), s.size() == 9 ? byte(3) : 1.0f};
    return;
  }
  if (!j.is_array() || j.size() < 3 || j.size() > 4) ctx.fail("expected a colour [r, g, b, a]");
  out = {readNumber(j[0], ctx), readNumber(j[1], ctx), readNumber(j[2], ctx),
         j.size() == 4 ? readNumber(j[3], ctx) : 1.0f};
}
void bindValue(Sprite& out, const Json& j, BindContext& ctx) {
  if (j.is_null()) {
    out = {};
    return;
  }
  if (!j.is_string()) ctx.fail("expected a sprite name");
  std::string n = j.get<std::string>();
  if (!spriteExists(n)) ctx.fail("no sprite named '" + n + "'");
  out.name = n;
}
void bindValue(AudioClip& out, const Json& j, BindContext& ctx) {
  if (j.is_null()) {
    out = {};
    return;
  }
  if (!j.is_string()) ctx.fail("expected a sound clip name");
  std::string n = j.get<std::string>();
  if (!clipExists(n)) ctx.fail("no sound clip named '" + n + "'");
  out.name = n;
}
void bindValue(TemplateRef& out, const Json& j, BindContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (!j.is_string()) ctx.fail("expected a template name");
  // The callback is unset in contexts that bindAll did not prepare, and calling it empty would
  // throw another kind of exception.
  if (!ctx.loadTemplate) ctx.fail("templates cannot be referenced here");
  try {
    out = ctx.loadTemplate(j.get<std::string>());
  } catch (const LoadError& e) {
    ctx.fail(std::string("template '") + j.get<std::string>() + "': " + e.what());
  }
}
GameObject* bindObjectId(const Json& j, BindContext& ctx) {
  // Null is returned for JSON null alone, so callers can take it as a cleared reference; an
  // unknown id is an error.
  if (j.is_null()) return nullptr;
  if (!j.is_string()) ctx.fail("expected an object id");
  std::string id = j.get<std::string>();
  GameObject* o = ctx.resolveObject ? ctx.resolveObject(id) : nullptr;
  if (!o) ctx.fail("no object with id '" + id + "' in this file");
  return o;
}

Component* remapComponent(const Component* c, const CloneMap& map) {
  auto it = map.find(&c->gameObject());
  if (it == map.end()) return nullptr;
  const auto& src = c->gameObject().components();
  // Matched by index, not by type, since an object may hold two components of one type. This
  // relies on cloneTree keeping their order.
  for (std::size_t i = 0; i < src.size(); ++i)
    if (src[i].get() == c) return it->second->components()[i].get();
  return nullptr;
}

const FieldInfo* TypeInfo::findField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

}  // namespace sky
