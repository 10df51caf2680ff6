// The built DLL loaded into a process of its own, as COM loads it.
#include <fstream>
#include <set>
#include <string>

#include "cross/util/base/dynamic_library.h"
#include "cross/util/com/bstr.h"
#include "cross/util/com/com_ptr.h"
#include "cross/util/text/qx_str.h"
#include "resources/qxmirel.h"
#include "tests/support/child_process.h"
#include "tests/support/test.h"
#include "tests/support/test_registry.h"

namespace {

class Module : public testing::Test {
 protected:
  Module() { CoInitialize(nullptr); }
  ~Module() override { CoUninitialize(); }

  struct Exports {
    decltype(DllGetClassObject)* get_class_object;
    decltype(DllCanUnloadNow)* can_unload_now;
  };

  static Exports Bind(const DynamicLibrary& module) {
    Exports exports{};
    EXPECT_TRUE(module.Bind(exports.get_class_object, "DllGetClassObject"));
    EXPECT_TRUE(module.Bind(exports.can_unload_now, "DllCanUnloadNow"));
    return exports;
  }
};

TEST_F(Module, LoadsServesAndUnloadsAgainAndAgain) {
  for (int round = 0; round < 10; ++round) {
    const DynamicLibrary module = DynamicLibrary::Load(BuildPath("qxmirel.dll").c_str());
    ASSERT_TRUE(module);
    const Exports exports = Bind(module);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(exports.get_class_object(__uuidof(QxCaseloom), IID_IClassFactory, factory.PutVoid()),
              S_OK);
    ComPtr<IZkcCaseloomCtl> control;
    ASSERT_EQ(factory->CreateInstance(nullptr, __uuidof(IZkcCaseloomCtl), control.PutVoid()), S_OK);
    factory.Reset();
    EXPECT_EQ(exports.can_unload_now(), S_FALSE);

    Bstr version;
    EXPECT_EQ(control->get_ModuleVersion(version.Put()), S_OK);
    EXPECT_EQ(QxBSTRToAnsi(version.Get()), "7.0.2835.0");
    control.Reset();
    EXPECT_EQ(exports.can_unload_now(), S_OK);
  }
}

TEST_F(Module, HandsOutOnlyTheControlsFactory) {
  const DynamicLibrary module = DynamicLibrary::Load(BuildPath("qxmirel.dll").c_str());
  const Exports exports = Bind(module);
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(exports.get_class_object(__uuidof(QxWshCaseloom), IID_IClassFactory, factory.PutVoid()),
            CLASS_E_CLASSNOTAVAILABLE);
  ASSERT_EQ(exports.get_class_object(__uuidof(QxCaseloom), IID_IClassFactory, factory.PutVoid()),
            S_OK);
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  factory.Reset();
  EXPECT_EQ(exports.can_unload_now(), S_FALSE);
  ASSERT_EQ(exports.get_class_object(__uuidof(QxCaseloom), IID_IClassFactory, factory.PutVoid()),
            S_OK);
  factory->LockServer(FALSE);
  factory.Reset();
  EXPECT_EQ(exports.can_unload_now(), S_OK);
}

// The COFF file header of an image on disk; zeros when it can't be read.
IMAGE_FILE_HEADER ReadFileHeader(const QxStr& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  IMAGE_DOS_HEADER dos{};
  DWORD signature = 0;
  IMAGE_FILE_HEADER header{};
  file.read(reinterpret_cast<char*>(&dos), sizeof dos);
  file.seekg(dos.e_lfanew);
  file.read(reinterpret_cast<char*>(&signature), sizeof signature);
  file.read(reinterpret_cast<char*>(&header), sizeof header);
  return file && signature == IMAGE_NT_SIGNATURE ? header : IMAGE_FILE_HEADER{};
}

TEST(BuiltModule, ShipsWithoutSymbolsAndKeepsThemBeside) {
  const IMAGE_FILE_HEADER shipped = ReadFileHeader(BuildPath("qxmirel.dll"));
  EXPECT_EQ(shipped.Machine, IMAGE_FILE_MACHINE_I386);
  EXPECT_EQ(shipped.NumberOfSymbols, 0u);
  EXPECT_GT(ReadFileHeader(BuildPath("qxmirel.dll.debug")).NumberOfSymbols, 1000u);
}

// Windows maps its known DLLs from its own folder whatever the search order says; any other DLL
// that the image imports would be looked for beside it first. An entry point that an older Windows
// lacks is bound at run time, never imported: the loader would refuse the whole DLL there.
TEST(ModuleImports, AreAllKnownDllsAndNoLateEntryPoints) {
  const std::set<std::string> known = {"advapi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
                                       "oleaut32.dll", "shell32.dll",  "user32.dll", "ws2_32.dll"};
  const std::set<std::string> late = {"GetNamedPipeServerProcessId", "RegDeleteKeyExW",
                                      "WTSGetActiveConsoleSessionId", "GlobalMemoryStatusEx",
                                      "GetDiskFreeSpaceExA"};
  const DynamicLibrary module = DynamicLibrary::Load(BuildPath("qxmirel.dll").c_str());
  ASSERT_TRUE(module);
  const auto* base = reinterpret_cast<const BYTE*>(module.Get());
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  ASSERT_NE(imports.VirtualAddress, 0u);
  std::set<std::string> named;
  std::set<std::string> entry_points;
  for (auto* entry =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       entry->Name != 0; ++entry) {
    named.insert(QxStr(reinterpret_cast<const char*>(base + entry->Name)).MakeLower().c_str());
    const DWORD names = entry->OriginalFirstThunk ? entry->OriginalFirstThunk : entry->FirstThunk;
    for (auto* thunk = reinterpret_cast<const IMAGE_THUNK_DATA32*>(base + names);
         thunk->u1.AddressOfData != 0; ++thunk) {
      if (IMAGE_SNAP_BY_ORDINAL32(thunk->u1.Ordinal)) continue;
      entry_points.insert(
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + thunk->u1.AddressOfData)->Name);
    }
  }
  EXPECT_THAT(named, testing::IsSubsetOf(known));
  EXPECT_THAT(named, testing::Contains("kernel32.dll"));
  EXPECT_THAT(entry_points, testing::Contains("CreateFileA"));
  for (const std::string& name : late)
    EXPECT_THAT(entry_points, testing::Not(testing::Contains(name)));
}

// A host that never made a context, as DllMain meets it, with a satellite for its language in
// the provider settings that such a host reads.
TEST(ModuleStart, LoadsNeitherWinInetNorTheSatellitesCodeUnderTheLoaderLock) {
  const QxStr section =
      QxStr::Format("SOFTWARE\\Vantrell\\ProviderList\\default\\Intl\\%ld",
                    static_cast<long>(GetUserDefaultLangID() ? GetUserDefaultLangID()
                                                             : GetSystemDefaultLangID()));
  SetRegString(HKEY_LOCAL_MACHINE, section, "qxmirel.dll", BuildPath("tests\\satellite.dll"));
  const ChildResult host = RunChild(QxStr::Format(
      "\"%s\" \"%s\"", BuildPath("first_control.exe").c_str(), BuildPath("qxmirel.dll").c_str()));
  DeleteRegTree(HKEY_LOCAL_MACHINE, section);
  EXPECT_EQ(host.exit_code, 0u);
  EXPECT_EQ(host.output,
            "after the load: WinInet not loaded\r\n"
            "after the first control: WinInet loaded\r\n"
            "satellite code did not run\r\n");
}

// The prompt comes from the module's strings, even in a host that has none of its own.
TEST(ModuleStart, TakesTheOutOfMemoryPromptFromTheModule) {
  const ChildResult host =
      RunChild(QxStr::Format("\"%s\" \"%s\"", BuildPath("out_of_memory_prompt.exe").c_str(),
                             BuildPath("qxmirel.dll").c_str()));
  EXPECT_EQ(host.exit_code, 0u);
  EXPECT_EQ(host.output, "caption: Memory Error\r\n");
}

}  // namespace
