/*
 * Loads three libraries at run time (pulse, pulse-glib and samplerate) and resolves a function
 * table for each. A library that fails to load, or lacks any listed function, leaves its table
 * empty and is unloaded again.
 */
#include "Dictation/SoundLibraries.h"

#include <dlfcn.h>

namespace tumarly {

namespace {

template <typename Function>
bool bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Once one lookup fails, the && short-circuits, so the remaining names are not looked up.
#define TUMARLY_BIND(name) all = all && bind(library, #name, table.name);

bool bindAll(void* library, SoundLibraries::Pulse& table) {
  bool all = true;
  TUMARLY_PULSE_FUNCTIONS(TUMARLY_BIND)
  return all;
}

bool bindAll(void* library, SoundLibraries::PulseGlib& table) {
  bool all = true;
  TUMARLY_PULSE_GLIB_FUNCTIONS(TUMARLY_BIND)
  return all;
}

bool bindAll(void* library, SoundLibraries::Samplerate& table) {
  bool all = true;
  TUMARLY_SAMPLERATE_FUNCTIONS(TUMARLY_BIND)
  return all;
}

#undef TUMARLY_BIND

template <typename Table>
std::optional<Table> openTable(const std::string& name) {
  // Local: libraries loaded later do not bind to these by accident.
  void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  Table table;
  // One function missing (another version, or another library) and none is used.
  if (!bindAll(library, table)) {
    dlclose(library);
    return std::nullopt;
  }
  return table;
}

}  // namespace

SoundLibraries::SoundLibraries(const Names& names)
    : pulse_(openTable<Pulse>(names.pulse)),
      pulseGlib_(openTable<PulseGlib>(names.pulseGlib)),
      samplerate_(openTable<Samplerate>(names.samplerate)) {}

const SoundLibraries& SoundLibraries::system() {
  // Built once on the first call from default Names; every later call returns the same instance.
  static const SoundLibraries libraries{Names{}};
  return libraries;
}

}  // namespace tumarly
