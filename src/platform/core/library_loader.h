#pragma once
// Shared libraries opened when a run first needs them, not by the dynamic loader at start: a
// headless run then never maps the sound, font and image libraries and all that they pull in.
// A library that cannot be opened is a missing device: the caller logs one line and goes on.
#include <cstring>
#include <span>
#include <string>

namespace sky {

/// One exported function to look up, and the function pointer it is stored in.
struct EntryPoint {
  const char* name;
  void (**slot)();  ///< written through a memcpy: any function pointer type fits
};

/// An entry point for a typed function pointer (`fn` is filled when the library opens).
template <typename Fn>
EntryPoint entryPoint(const char* name, Fn& fn) {
  static_assert(sizeof(Fn) == sizeof(void (*)()));
  return {name, reinterpret_cast<void (**)()>(&fn)};
}

/// Opens the shared library `file` (a name the system's loader searches for, or a path) and
/// fills every entry's slot. Null, with `error` naming the library or its first missing entry
/// point, if it cannot; the library is then closed again and no slot is trusted.
void* openLibrary(const std::string& file, std::span<const EntryPoint> entries, std::string& error);

/// A library's table of functions, opened once per process at first use and kept to the end.
template <typename Api>
struct LoadedLibrary {
  Api api{};
  bool open = false;
  std::string error;  ///< why it did not open
  const Api* get() const { return open ? &api : nullptr; }
};

}  // namespace sky
