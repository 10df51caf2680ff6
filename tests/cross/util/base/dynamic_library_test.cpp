#include "cross/util/base/dynamic_library.h"

#include "cross/util/text/qx_str.h"
#include "tests/support/test.h"

namespace {

QxStr SystemPath(const char* name) {
  char directory[MAX_PATH];
  const UINT length = GetSystemDirectoryA(directory, MAX_PATH);
  return QxStr(std::string_view(directory, length)) + '\\' + name;
}

QxStr ModulePath(HMODULE module) {
  QxStr path;
  path.ReleaseBuffer(GetModuleFileNameA(module, path.GetBuffer(MAX_PATH), MAX_PATH));
  return path;
}

// A host may have put a folder of its own before the system folder in the search order, as
// SetDllDirectory does: a system library's own imports are still taken from the system folder.
TEST(DynamicLibrary, TakesASystemLibrarysImportsFromTheSystemFolder) {
  for (const char* name : {"search_dependent.dll", "search_dependency.dll"}) {
    ASSERT_TRUE(
        CopyFileA(BuildPath(QxStr("tests\\") + name).c_str(), SystemPath(name).c_str(), FALSE))
        << name;
  }
  ASSERT_TRUE(SetDllDirectoryA(BuildPath("tests").c_str()));
  {
    const DynamicLibrary library = DynamicLibrary::LoadSystem("search_dependent.dll");
    ASSERT_TRUE(library);
    EXPECT_EQ(ModulePath(library.Get()).MakeLower(),
              SystemPath("search_dependent.dll").MakeLower());
    EXPECT_EQ(ModulePath(GetModuleHandleA("search_dependency.dll")).MakeLower(),
              SystemPath("search_dependency.dll").MakeLower());
  }
  SetDllDirectoryA(nullptr);
  for (const char* name : {"search_dependent.dll", "search_dependency.dll"})
    DeleteFileA(SystemPath(name).c_str());
}

}  // namespace
