#pragma once
// The live components of one type that an engine system works on, with a little per-component
// system data. Kept up to date from the engine's object added/destroyed notifications, so a
// system does not search every object every frame. Iteration is in the order components became
// known, which keeps systems deterministic.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"

namespace sky {

template <class T, class Data = char>
class ComponentList {
 public:
  struct Entry {
    T* component;
    Data data{};
  };

  /// Picks up the T components of `objs` not yet known.
  void add(const std::vector<GameObject*>& objs) {
    for (GameObject* o : objs) {
      if (o->destroying()) continue;
      for (auto& c : o->components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && known_.insert(t).second)
          entries_.push_back({t, Data{}});
    }
  }
  void remove(const std::vector<GameObject*>& objs) {
    bool any = false;
    for (GameObject* o : objs)
      for (auto& c : o->components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && known_.erase(t)) any = true;
    if (any) std::erase_if(entries_, [this](const Entry& e) { return !known_.count(e.component); });
  }
  /// Picks up everything live (for a system added after objects already exist).
  void scan(const Engine& engine) {
    std::vector<GameObject*> all;
    for (auto& o : engine.objects()) all.push_back(o.get());
    add(all);
  }

  /// Calls f(Entry&) for each entry; entries added meanwhile are visited too. f works on a copy
  /// that is written back, since f may add components (and so move the entries).
  template <class F>
  void forEach(F&& f) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      Entry e = entries_[i];
      f(e);
      entries_[i].data = e.data;
    }
  }
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<Entry> entries_;
  std::unordered_set<const T*> known_;
};

}  // namespace sky
