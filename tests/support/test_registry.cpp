#include "tests/support/test_registry.h"

#include "tests/support/test.h"

namespace {

const HKEY kRoots[] = {HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_CURRENT_USER};

}  // namespace

TestRegistry::TestRegistry() : path_(QxStr::Format("Tests\\%lx", GetCurrentProcessId())) {
  DeleteRegTree(HKEY_CURRENT_USER, path_);
  const RegKey home = RegKey::Create(HKEY_CURRENT_USER, path_, KEY_ALL_ACCESS);
  for (const HKEY root : kRoots) {
    const RegKey key = RegKey::Create(home.Get(), QxStr::Format("%p", root), KEY_ALL_ACCESS);
    EXPECT_EQ(RegOverridePredefKey(root, key.Get()), ERROR_SUCCESS);
  }
}

TestRegistry::~TestRegistry() {
  for (const HKEY root : kRoots) RegOverridePredefKey(root, nullptr);
  DeleteRegTree(HKEY_CURRENT_USER, path_);
}

void SetRegString(HKEY root, const QxStr& path, const QxStr& name, const QxStr& text) {
  ASSERT_EQ(RegKey::Create(root, path, KEY_WRITE).WriteString(name, text), ERROR_SUCCESS);
}

void SetRegDword(HKEY root, const QxStr& path, const QxStr& name, DWORD number) {
  ASSERT_EQ(RegKey::Create(root, path, KEY_WRITE).WriteDword(name, number), ERROR_SUCCESS);
}

void SetRegData(HKEY root, const QxStr& path, const QxStr& name, DWORD type,
                std::string_view data) {
  ASSERT_EQ(RegKey::Create(root, path, KEY_WRITE).Write(name, type, AsBytes(data)), ERROR_SUCCESS);
}

std::optional<QxStr> GetRegString(HKEY root, const QxStr& path, const QxStr& name) {
  return RegKey::Open(root, path, KEY_READ).ReadString(name);
}
