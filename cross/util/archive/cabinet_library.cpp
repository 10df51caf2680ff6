#include "cross/util/archive/cabinet_library.h"

#include "cross/util/base/dynamic_library.h"

namespace {

constexpr char kCabinetDll[] = "cabinet.dll";

struct CabinetBinding {
  DynamicLibrary library;
  CabinetCalls calls;
  bool complete = false;
};

CabinetBinding Bind() {
  CabinetBinding binding;
  binding.library = DynamicLibrary::LoadSystem(kCabinetDll);
  const DynamicLibrary& library = binding.library;
  CabinetCalls& calls = binding.calls;
  // One missing entry point makes the binding useless, so the first one ends it.
  binding.complete = library.Bind(calls.fci_create, "FCICreate") &&
                     library.Bind(calls.fci_add_file, "FCIAddFile") &&
                     library.Bind(calls.fci_flush_cabinet, "FCIFlushCabinet") &&
                     library.Bind(calls.fci_destroy, "FCIDestroy") &&
                     library.Bind(calls.fdi_create, "FDICreate") &&
                     library.Bind(calls.fdi_is_cabinet, "FDIIsCabinet") &&
                     library.Bind(calls.fdi_copy, "FDICopy") &&
                     library.Bind(calls.fdi_destroy, "FDIDestroy");
  return binding;
}

}  // namespace

const CabinetCalls* QxCabinetCalls() {
  // The library stays loaded with its entry points for the life of the process.
  static const CabinetBinding binding = Bind();
  return binding.complete ? &binding.calls : nullptr;
}
