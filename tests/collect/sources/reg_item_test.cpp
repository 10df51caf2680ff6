#include "collect/sources/reg_item.h"

#include <string>

#include "collect/sources/registry_calls.h"
#include "cross/util/config/context.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"

namespace {

using namespace std::string_literals;

QxItemReg Value(HKEY root, const char* path, const char* name, DWORD type, std::string_view data,
                DWORD flags = kItemIsValue) {
  QxItemReg item;
  item.SetRoot(root);
  item.SetKeyPath(path);
  item.SetValueName(name);
  item.SetType(type);
  item.SetData(AsBytes(data));
  item.SetFlags(flags);
  return item;
}

QxItemReg Key(HKEY root, const char* path) {
  return Value(root, path, "", REG_NONE, "", kItemIsKey);
}

// What the repair service was asked; it does the work when told to.
struct RepairRequest {
  QwRepairCommand command;
  QwRepairRegistryTarget target;
  std::string key_path;
  std::string value_name;
  std::string data;
};
std::vector<RepairRequest> repair_requests;
bool repair_does_it = false;

bool Repair(QwRepairCommand command, QwRepairRegistryTarget target, HKEY root,
            std::string_view key_path, std::string_view value_name, DWORD type, ByteView data) {
  repair_requests.push_back(
      {command, target, std::string(key_path), std::string(value_name), std::string(AsText(data))});
  if (!repair_does_it) return false;
  if (command == QwRepairCommand::kSetRegistry) {
    return RegKey::Create(root, key_path, KEY_WRITE).Write(QxStr(value_name), type, data) ==
           ERROR_SUCCESS;
  }
  if (target == QwRepairRegistryTarget::kKey)
    return QwRegDeleteKey(root, key_path) == ERROR_SUCCESS;
  return RegKey::Open(root, key_path, KEY_WRITE).DeleteValue(QxStr(value_name)) == ERROR_SUCCESS;
}

class RegItem : public testing::Test {
 protected:
  RegItem() {
    repair_requests.clear();
    repair_does_it = false;
  }
  ~RegItem() override { QxRegistryCalls() = {}; }

  // Windows refuses every change, as it does to a user without the rights.
  static void RefuseChanges() {
    RegistryCalls& calls = QxRegistryCalls();
    calls.open_key = [](HKEY root, std::string_view path, REGSAM access, HKEY* key,
                        QwRegView view) {
      return access & KEY_SET_VALUE ? ERROR_ACCESS_DENIED
                                    : QwRegOpenKeyEx(root, path, access, key, view);
    };
    calls.create_key = [](HKEY, std::string_view, REGSAM, HKEY*, QwRegView) -> LSTATUS {
      return ERROR_ACCESS_DENIED;
    };
    calls.repair_registry = Repair;
  }

  TestContext context_;
  TestRegistry registry_;
};

TEST_F(RegItem, TextLinesHoldEachFieldCounted) {
  const struct {
    QxItemReg item;
    Encoding encoding;
    std::string line;
  } cases[] = {
      {Value(HKEY_LOCAL_MACHINE, "Software\\A", "V", REG_DWORD, "\x05\0\0\0"s), Encoding::kUtf8,
       "reg=-2147483646,10 Software\\A,1 V,4,4 \x05\0\0\0,33554432\n"s},
      {Key(ZkcGetUserRoot(), "Software\\K"), Encoding::kUtf8,
       "reg=-2147483647,10 Software\\K,0 ,0,0 ,16777216\n"},
      {Value(HKEY_LOCAL_MACHINE, "S\xE9", "\xE9", REG_SZ, "\xE9\0"s), Encoding::kUtf8,
       "reg=-2147483646,3 S\xC3\xA9,2 \xC3\xA9,1,3 \xC3\xA9\0,33554432\n"s},
      {Value(HKEY_LOCAL_MACHINE, "S\xE9", "", REG_SZ, "\xE9\0"s), Encoding::kAnsi,
       "reg=-2147483646,2 S\xE9,0 ,1,2 \xE9\0,33554432\n"s},
      {Value(HKEY_LOCAL_MACHINE, "M", "", REG_MULTI_SZ, "a\0\xE9\0\0"s), Encoding::kUtf8,
       "reg=-2147483646,1 M,0 ,7,6 a\0\xC3\xA9\0\0,33554432\n"s},
      {Value(HKEY_LOCAL_MACHINE, "M", "", REG_MULTI_SZ, "\0\0"s), Encoding::kUtf8,
       "reg=-2147483646,1 M,0 ,7,2 \0\0,33554432\n"s},
      {Value(HKEY_LOCAL_MACHINE, "B", ",\n", REG_BINARY, ",\n\0"s), Encoding::kUtf8,
       "reg=-2147483646,1 B,2 ,\n,3,3 ,\n\0,33554432\n"s},
  };
  for (const auto& entry : cases) {
    const std::string line = entry.item.FormatLine(entry.encoding);
    EXPECT_EQ(line, entry.line);

    // Read back with the writer's encoding, it is the same item.
    QxItemReg read;
    std::size_t end = 0;
    ASSERT_TRUE(read.Parse(line, end, entry.encoding)) << line;
    EXPECT_EQ(end, line.size() - 1);
    bool different = true;
    EXPECT_TRUE(read.Equals(entry.item, different));
    EXPECT_FALSE(different) << line;
    EXPECT_EQ(read.GetRoot(), entry.item.GetRoot());
    EXPECT_EQ(read.GetValueName(), entry.item.GetValueName());
    EXPECT_EQ(AsText(read.GetDataView()), AsText(entry.item.GetDataView())) << line;
  }

  // A list whose first string is empty holds none: its line keeps the length, in zero bytes.
  const std::string hollow =
      Value(HKEY_LOCAL_MACHINE, "M", "", REG_MULTI_SZ, "\0\xE9\0\0"s).FormatLine(Encoding::kUtf8);
  EXPECT_EQ(hollow, "reg=-2147483646,1 M,0 ,7,4 \0\0\0\0,33554432\n"s);
  QxItemReg read;
  std::size_t end = 0;
  ASSERT_TRUE(read.Parse(hollow, end, Encoding::kUtf8));
  EXPECT_EQ(AsText(read.GetDataView()), "\0\0\0\0"s);
}

TEST_F(RegItem, ParseRefusesAnIncompleteOrForeignLine) {
  const std::string lines[] = {
      "file=-2147483646,1 K,0 ,1,0 ,0\n", "reg=x,1 K,0 ,1,0 ,0\n",
      "reg=-2147483646,9 K,0 ,1,0 ,0\n",  "reg=-2147483646,1 K,0 ,1,20 ab,0\n",
      "reg=-2147483646,1 K,0 ,1,0 ,\n",   "=-2147483646,1 K,0 ,1,0 ,0\n",
  };
  for (const std::string& line : lines) {
    QxItemReg item;
    std::size_t end = 0;
    EXPECT_FALSE(item.Parse(line, end, Encoding::kUtf8)) << line;
  }
  // A line without the value bit gets it, unless it is a key.
  QxItemReg item;
  std::size_t end = 0;
  ASSERT_TRUE(item.Parse("REG=-2147483646,1 K,0 ,1,0 ,0", end, Encoding::kAnsi));
  EXPECT_EQ(item.GetFlags(), kItemIsValue);
}

TEST_F(RegItem, ComparesByPlaceAndKeysFirst) {
  const QxItemReg a = Value(HKEY_LOCAL_MACHINE, "A", "x", REG_SZ, "");
  const QxItemReg ab = Value(HKEY_LOCAL_MACHINE, "A\\B", "x", REG_SZ, "");
  const QxItemReg a_b = Value(HKEY_LOCAL_MACHINE, "A_B", "x", REG_SZ, "");
  const QxItemReg key = Value(HKEY_LOCAL_MACHINE, "a", "X", REG_NONE, "", kItemIsKey);
  const QxItemReg user = Value(ZkcGetUserRoot(), "A", "x", REG_SZ, "");
  EXPECT_LT(a.Compare(ab), 0);
  EXPECT_LT(ab.Compare(a_b), 0);
  EXPECT_LT(key.Compare(a), 0);
  EXPECT_GT(a.Compare(key), 0);
  EXPECT_LT(user.Compare(a), 0);
  EXPECT_EQ(a.Compare(Value(HKEY_LOCAL_MACHINE, "a", "X", REG_DWORD, "1")), 0);
  // The predefined roots have negative handle values, so they sort before an opened key.
  const QxItemReg low = Value(reinterpret_cast<HKEY>(3), "A", "x", REG_SZ, "");
  EXPECT_LT(a.Compare(low), 0);
  EXPECT_GT(low.Compare(a), 0);

  bool different = false;
  EXPECT_TRUE(Value(HKEY_LOCAL_MACHINE, "A", "x", REG_SZ, "Text\0"s)
                  .Equals(Value(HKEY_LOCAL_MACHINE, "a", "X", REG_SZ, "tEXT\0"s), different));
  EXPECT_FALSE(different);
  EXPECT_TRUE(Value(HKEY_LOCAL_MACHINE, "M", "", REG_MULTI_SZ, "a\0\0"s)
                  .Equals(Value(HKEY_LOCAL_MACHINE, "M", "", REG_MULTI_SZ, "a\0\0\0"s), different));
  EXPECT_FALSE(different);
  EXPECT_TRUE(Value(HKEY_LOCAL_MACHINE, "M", "", REG_MULTI_SZ, "a\0\0"s)
                  .Equals(Value(HKEY_LOCAL_MACHINE, "M", "", REG_MULTI_SZ, "a\0b\0"s), different));
  EXPECT_TRUE(different);
  EXPECT_TRUE(a.Equals(key, different));
  EXPECT_TRUE(different);
}

TEST_F(RegItem, WritesReadsMergesAndDeletes) {
  QxItemReg dword = Value(HKEY_LOCAL_MACHINE, "Software\\A", "V", REG_DWORD, "\x05\0\0\0"s);
  ASSERT_TRUE(dword.Write());
  QxItemReg read = Value(HKEY_LOCAL_MACHINE, "Software\\A", "V", REG_NONE, "", 0);
  ASSERT_TRUE(read.Read());
  EXPECT_EQ(read.GetType(), static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(AsText(read.GetDataView()), "\x05\0\0\0"s);
  EXPECT_TRUE(read.Exists());

  QxItemReg list = Value(HKEY_LOCAL_MACHINE, "Software\\A", "L", REG_MULTI_SZ, "a\0b\0\0"s);
  ASSERT_TRUE(list.Write());
  QxItemReg more = Value(HKEY_LOCAL_MACHINE, "Software\\A", "L", REG_MULTI_SZ, "B\0c\0c\0\0"s,
                         kItemIsValue | kItemMergeMultiSz);
  ASSERT_TRUE(more.Write());
  ASSERT_TRUE(read.Assign(list));
  ASSERT_TRUE(read.Read());
  EXPECT_EQ(AsText(read.GetDataView()), "a\0b\0c\0c\0\0"s);

  // A key that holds something stays, and its deletion is no failure.
  SetRegString(HKEY_LOCAL_MACHINE, "Software\\A\\Sub", "", "");
  QxItemReg parent = Key(HKEY_LOCAL_MACHINE, "Software\\A");
  EXPECT_TRUE(parent.Delete());
  EXPECT_TRUE(parent.Exists());
  QxItemReg sub = Key(HKEY_LOCAL_MACHINE, "Software\\A\\Sub");
  EXPECT_TRUE(sub.Delete());
  EXPECT_FALSE(sub.Exists());
  EXPECT_TRUE(dword.Delete());
  EXPECT_FALSE(dword.Exists());
  EXPECT_TRUE(dword.Delete());
  EXPECT_TRUE(repair_requests.empty());
}

TEST_F(RegItem, RefusedChangesGoToTheRepairService) {
  SetRegDword(HKEY_LOCAL_MACHINE, "Software\\A", "V", 5);
  SetRegString(HKEY_LOCAL_MACHINE, "Software\\Empty", "", "");
  SetRegString(HKEY_LOCAL_MACHINE, "Software\\Full\\Sub", "", "");
  RefuseChanges();
  QxItemReg value = Value(HKEY_LOCAL_MACHINE, "Software\\A", "V", REG_DWORD, "\x07\0\0\0"s);
  QxItemReg empty = Key(HKEY_LOCAL_MACHINE, "Software\\Empty");
  QxItemReg full = Key(HKEY_LOCAL_MACHINE, "Software\\Full");

  // Without a service that does it, what was refused is still there, and the results say so.
  EXPECT_FALSE(value.Write());
  EXPECT_FALSE(value.Delete());
  EXPECT_FALSE(empty.Delete());
  EXPECT_TRUE(full.Delete());
  EXPECT_TRUE(full.Exists());
  ASSERT_EQ(repair_requests.size(), 3u);
  EXPECT_EQ(repair_requests[0].command, QwRepairCommand::kSetRegistry);
  EXPECT_EQ(repair_requests[0].data, "\x07\0\0\0"s);
  EXPECT_EQ(repair_requests[1].command, QwRepairCommand::kDeleteRegistry);
  EXPECT_EQ(repair_requests[1].target, QwRepairRegistryTarget::kValue);
  EXPECT_EQ(repair_requests[1].value_name, "V");
  EXPECT_EQ(repair_requests[2].target, QwRepairRegistryTarget::kKey);
  EXPECT_EQ(repair_requests[2].key_path, "Software\\Empty");

  repair_does_it = true;
  EXPECT_TRUE(value.Write());
  EXPECT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, "Software\\A", KEY_READ).ReadDword("V"), 7u);
  EXPECT_TRUE(value.Delete());
  EXPECT_FALSE(value.Exists());
  EXPECT_TRUE(empty.Delete());
  EXPECT_FALSE(empty.Exists());
}

TEST_F(RegItem, DirectoryMacrosExpandInTextDataAndNames) {
  QwDirMacroTable table;
  table.AddEntry(kMacroWindows, "%windir%", "C:\\Windows");
  QxItemReg text = Value(HKEY_LOCAL_MACHINE, "%windir%", "n", REG_SZ, "%windir%\\x\0"s);
  EXPECT_FALSE(text.ApplySubstitutions({}));
  ASSERT_TRUE(text.ApplySubstitutions({&table}));
  EXPECT_EQ(AsText(text.GetDataView()), "C:\\Windows\\x\0"s);
  EXPECT_EQ(text.GetKeyPath(), "C:\\Windows");
  EXPECT_EQ(text.GetDisplayText(), "HKLM\\C:\\Windows-n");
  QxItemReg binary = Value(HKEY_LOCAL_MACHINE, "K", "n", REG_BINARY, "%windir%");
  EXPECT_FALSE(binary.ApplySubstitutions({&table}));
}

TEST_F(RegItem, SharedDllCountersAreToldApartAndRepaired) {
  constexpr char kSharedDlls[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
  SetRegDword(HKEY_LOCAL_MACHINE, kSharedDlls, "C:\\zero.dll", 0);
  QxItemReg counter = Value(HKEY_LOCAL_MACHINE, kSharedDlls, "C:\\zero.dll", REG_DWORD, "");
  bool plain = false;
  EXPECT_TRUE(counter.UpdateSharedDllCount({}, plain));
  EXPECT_TRUE(plain);
  EXPECT_TRUE(counter.UpdateSharedDllCount({.check = true}, plain));
  EXPECT_FALSE(plain);
  EXPECT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, kSharedDlls, KEY_READ).ReadDword("C:\\zero.dll"), 0u);
  EXPECT_TRUE(counter.UpdateSharedDllCount({.check = true, .repair = true}, plain));
  EXPECT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, kSharedDlls, KEY_READ).ReadDword("C:\\zero.dll"), 1u);
  QxItemReg other = Value(HKEY_LOCAL_MACHINE, "Software\\A", "x", REG_DWORD, "");
  EXPECT_TRUE(other.UpdateSharedDllCount({.check = true, .repair = true}, plain));
  EXPECT_TRUE(plain);
}

}  // namespace
