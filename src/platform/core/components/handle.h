#pragma once
// A slot where an engine system keeps its own per-component data. Copies start empty, so a
// component cloned from a template never shares the system data of its prototype.
namespace sky {

struct SystemSlot {
  void* ptr = nullptr;
  SystemSlot() = default;
  SystemSlot(const SystemSlot&) {}
  SystemSlot& operator=(const SystemSlot&) { return *this; }
};

}  // namespace sky
