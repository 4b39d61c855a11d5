#pragma once
// The registry maps the type names used in data files to component classes.
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "platform/data/schema.h"

namespace sky {

class Registry {
 public:
  static Registry& instance();

  /// Registers T under `name`; T declares its authored fields in `static void
  /// describe(Schema<T>&)`.
  template <class T>
  void add(const char* name) {
    TypeInfo& info = byName_[name];
    info = TypeInfo{};
    info.name = name;
    info.create = [] { return std::make_unique<T>(); };
    info.clone = [](const Component& c) { return std::make_unique<T>(static_cast<const T&>(c)); };
    Schema<T> schema(info);
    T::describe(schema);
    byType_[std::type_index(typeid(T))] = &info;
  }

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(const Component& c) const;
  template <class T>
  bool has() const {
    return byType_.count(std::type_index(typeid(T))) > 0;
  }

 private:
  std::unordered_map<std::string, TypeInfo> byName_;
  std::unordered_map<std::type_index, const TypeInfo*> byType_;
};

}  // namespace sky
