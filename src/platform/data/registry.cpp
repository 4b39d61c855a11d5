/*
 * Finds type information in one shared registry, by name or by a component's typeid, and gives
 * null when there is no entry.
 */
#include "platform/data/registry.h"

namespace sky {

Registry& Registry::instance() {
  static Registry r;
  return r;
}

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : &it->second;
}

const TypeInfo* Registry::find(const Component& c) const {
  auto it = byType_.find(std::type_index(typeid(c)));
  return it == byType_.end() ? nullptr : it->second;
}

}  // namespace sky
