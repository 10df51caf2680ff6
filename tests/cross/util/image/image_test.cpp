#include <string>

#include "cross/util/image/file_version.h"
#include "cross/util/image/image_file.h"
#include "cross/util/image/resource_dir.h"
#include "tests/cross/util/image/image_builder.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

VersionNode String(std::u16string key, std::u16string text, bool empty_length = false) {
  text.push_back(u'\0');
  return {std::move(key),
          std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2),
          {},
          /*text=*/true,
          empty_length};
}

// Two languages: the first lacks a product name and has an empty file version.
std::string TwoLanguages(bool var_file_info_first = false) {
  return BuildVersionResource(
      {{u"040704b0", "", {String(u"CompanyName", u"Erste"), String(u"FileVersion", u"", true)}},
       {u"040904b0",
        "",
        {String(u"CompanyName", u"First"), String(u"FileVersion", u"1.2.3.4"),
         String(u"ProductName", u"Caseloom \u00e9dition")}}},
      var_file_info_first);
}

class Image : public testing::Test {
 protected:
  // A name of its own for each image that is open at the same time.
  QxStr Write(const std::string& bytes, const QxStr& name = "image.dll") const {
    return folder_.Write(name, bytes);
  }

  const TestFolder folder_;
};

TEST_F(Image, KnowsTheKindOfExecutable) {
  std::string dos(64, '\0');
  dos.replace(0, 2, "MZ");
  std::string far_header = BuildOlderImage("PE\0\0");
  Poke<std::uint32_t>(far_header, 0x3C, far_header.size() - 1);
  const struct {
    std::string bytes;
    QxExeState state;
    QxExeType type;
  } cases[] = {
      {dos.substr(0, 63), QxExeState::kOtherKind, QxExeType::kNone},
      {dos, QxExeState::kExecutable, QxExeType::kDos},
      {"ZM" + dos.substr(2), QxExeState::kOtherKind, QxExeType::kNone},
      {BuildOlderImage("NE"), QxExeState::kExecutable, QxExeType::kNe},
      {BuildOlderImage("LE"), QxExeState::kExecutable, QxExeType::kLe},
      {BuildOlderImage("LX"), QxExeState::kExecutable, QxExeType::kLx},
      {BuildOlderImage(std::string("PE\0\0", 4)), QxExeState::kExecutable, QxExeType::kPe},
      {BuildOlderImage("PE\1\0"), QxExeState::kExecutable, QxExeType::kNone},
      {far_header, QxExeState::kExecutable, QxExeType::kNone},
      {"", QxExeState::kNotOpened, QxExeType::kNone},
  };
  for (const auto& c : cases) {
    const QxExeImage image(Write(c.bytes));
    EXPECT_EQ(image.GetState(), c.state) << testing::PrintToString(c.bytes);
    EXPECT_EQ(image.GetType(), c.type) << testing::PrintToString(c.bytes);
  }
  EXPECT_EQ(QxExeImage(folder_.Path("missing.exe")).GetState(), QxExeState::kNotOpened);
  EXPECT_EQ(QxGetExeTypeName(QxExeType::kLe), "VXD");
  EXPECT_EQ(QxGetExeTypeName(QxExeType::kNone), "Invalid");
}

TEST_F(Image, TellsTheBitnessOfAnImage) {
  const QxStr path = Write(BuildImage(/*is_64_bit=*/true, TwoLanguages()).bytes);
  const QxPeImage as_32(path, false);
  EXPECT_EQ(as_32.GetState(), QxExeState::kOtherKind);
  EXPECT_TRUE(as_32.GetHeadersOffset());
  EXPECT_TRUE(as_32.Is64Bit());
  EXPECT_TRUE(QxPeImage(path, true).IsValid());
  EXPECT_FALSE(QxVersionInfo(path, false).IsOk());
  EXPECT_TRUE(QxVersionInfo(path, false).IsImage64Bit());

  const QxFileVersion version(path);
  ASSERT_TRUE(version.IsOpen());
  EXPECT_TRUE(version.Is64Bit());
  EXPECT_EQ(version.QueryValue("CompanyName"), "Erste");
  ASSERT_TRUE(version.GetFixedVersion());
  EXPECT_EQ(version.GetFixedVersion()->least_significant, 0x00030004u);

  // A damaged optional header is no image of either kind.
  std::string bytes = BuildImage(false, TwoLanguages()).bytes;
  Poke<std::uint16_t>(bytes, BuildImage(false, "").optional_header, 0x107);
  EXPECT_EQ(QxPeImage(Write(bytes, "other.dll"), false).GetState(), QxExeState::kOtherKind);
}

TEST_F(Image, ReadsTheStringsOfEveryLanguage) {
  for (const bool var_file_info_first : {false, true}) {
    const QxFileVersion version(Write(BuildImage(false, TwoLanguages(var_file_info_first)).bytes));
    ASSERT_TRUE(version.IsOpen());
    EXPECT_FALSE(version.Is64Bit());
    EXPECT_EQ(version.QueryValue("CompanyName"), "Erste");
    EXPECT_EQ(version.QueryValue("FileVersion"), "1.2.3.4");
    EXPECT_EQ(version.QueryValue("ProductName"),
              "Caseloom \xe9"
              "dition");
    EXPECT_FALSE(version.QueryValue("companyname"));
    EXPECT_FALSE(version.QueryValue("Comments"));
    const std::optional<QxFixedVersion> fixed = version.GetFixedVersion();
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->most_significant, 0x00010002u);
    EXPECT_EQ(fixed->least_significant, 0x00030004u);
    EXPECT_EQ(fixed->target_os, static_cast<DWORD>(VOS_NT_WINDOWS32));
  }
}

TEST_F(Image, DamagedImagesHaveNoVersion) {
  const ImageLayout good = BuildImage(false, TwoLanguages());
  const auto damaged = [&](const auto& damage) {
    std::string bytes = good.bytes;
    damage(bytes);
    return bytes;
  };
  const std::uint32_t sections = good.section_table;
  const std::uint32_t root = good.resources;
  const std::string unreadable[] = {
      BuildImage(false, "").bytes,
      // The version resource's data, and then the section, lie past the file's end.
      damaged([&](std::string& b) { Poke<std::uint32_t>(b, good.version_entry + 4, 0x7FFFFFF0); }),
      damaged([&](std::string& b) { Poke<std::uint32_t>(b, good.version_entry, 0xFFFFFF00); }),
      damaged([&](std::string& b) { Poke<std::uint32_t>(b, sections + 20, 0xFFFFF000); }),
      // No section holds the resources, and the table of sections runs past the file.
      damaged([&](std::string& b) {
        Poke<std::uint32_t>(b, sections + 8, 0);
        Poke<std::uint16_t>(b, good.optional_header - 18, 0xFFFF);
      }),
      // Directories that lead back up the tree, or past the file.
      damaged([&](std::string& b) { Poke<std::uint32_t>(b, root + 44, 0x80000000); }),
      damaged([&](std::string& b) { Poke<std::uint32_t>(b, root + 20, 0x80000000); }),
      damaged([&](std::string& b) { Poke<std::uint32_t>(b, root + 20, 0xFFFFFFF0); }),
      damaged([&](std::string& b) {
        Poke<std::uint16_t>(b, root + 14, 0xFFFF);
        Poke<std::uint16_t>(b, root + 16, 5);
      }),
      // The root block has length 0, and the resource is cut in its header.
      damaged([&](std::string& b) { Poke<std::uint16_t>(b, good.version_data, 0); }),
      damaged([&](std::string& b) { b.resize(good.version_data + 10); }),
  };
  for (const std::string& bytes : unreadable) {
    const QxFileVersion version(Write(bytes));
    EXPECT_FALSE(version.GetFixedVersion()) << &bytes - unreadable;
    EXPECT_FALSE(version.QueryValue("CompanyName")) << &bytes - unreadable;
  }

  // Damage below the fixed version leaves it readable: the string file information has length 0,
  // or the first string table is too short for its key.
  const struct {
    std::uint32_t offset;
    std::uint16_t length;
  } blocks[] = {{0x5C, 0}, {0x80, 8}};
  for (const auto& block : blocks) {
    std::string bytes = good.bytes;
    Poke<std::uint16_t>(bytes, good.version_data + block.offset, block.length);
    const QxFileVersion version(Write(bytes));
    EXPECT_TRUE(version.GetFixedVersion()) << block.offset;
    EXPECT_FALSE(version.QueryValue("CompanyName")) << block.offset;
  }

  // Cut anywhere, an image gives no version until it holds the whole resource.
  const std::size_t resource_end = good.version_data + TwoLanguages().size();
  for (std::size_t size = 0; size < good.bytes.size(); size += 3) {
    const QxFileVersion version(Write(good.bytes.substr(0, size)));
    EXPECT_EQ(version.QueryValue("ProductName").has_value(), size >= resource_end) << size;
  }
}

std::uint64_t failing_from;
BOOL WINAPI ReadFailingFrom(HANDLE file, void* buffer, DWORD size, DWORD* read, OVERLAPPED* at) {
  const std::uint64_t offset = at->Offset | std::uint64_t{at->OffsetHigh} << 32;
  if (offset + size > failing_from) return FALSE;
  return ReadFile(file, buffer, size, read, at);
}

TEST_F(Image, AnImageWhoseReadFailsHasNoVersion) {
  const ImageLayout good = BuildImage(false, TwoLanguages());
  const QxStr path = Write(good.bytes);
  // A share or a removable drive can fail a read anywhere in the file.
  QxImageFileCalls().read_file = ReadFailingFrom;
  const std::uint64_t resource_end = good.version_data + TwoLanguages().size();
  for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{good.section_table},
                                     std::uint64_t{good.resources}, resource_end - 1}) {
    failing_from = offset;
    const QxFileVersion version(path);
    EXPECT_FALSE(version.GetFixedVersion()) << offset;
    EXPECT_FALSE(version.QueryValue("CompanyName")) << offset;
  }
  QxImageFileCalls() = {};
  EXPECT_TRUE(QxFileVersion(path).GetFixedVersion());
}

TEST_F(Image, FindsResourcesById) {
  const QxPeImage image(Write(BuildImage(false, TwoLanguages()).bytes), false);
  const std::optional<QxResourceDir> root = QxResourceDir::OpenRoot(image);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetEntryCount(), 1u);
  EXPECT_FALSE(root->OpenSubdir(3));
  const std::optional<QxResourceDir> versions = root->OpenSubdir(16);
  ASSERT_TRUE(versions);
  std::optional<QxResourceEntry> entry;
  ASSERT_TRUE(versions->NextEntry(entry));
  EXPECT_EQ(entry->name_or_id, 1u);
  EXPECT_EQ(versions->GetData(*entry, UINT16_MAX)->size(), TwoLanguages().size());
  EXPECT_FALSE(versions->NextEntry(entry));
  EXPECT_FALSE(entry);
}

// Windows' own version library is the reader to agree with.
QxStr QueryWithWindows(const QxStr& path, const char* name) {
  DWORD ignored;
  std::string data(GetFileVersionInfoSizeA(path.c_str(), &ignored), '\0');
  if (data.empty() || !GetFileVersionInfoA(path.c_str(), 0, data.size(), data.data())) return {};
  struct Translation {
    WORD language;
    WORD code_page;
  } * translation;
  UINT size;
  if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &size)) {
    return {};
  }
  char* value;
  const QxStr sub_block = QxStr::Format("\\StringFileInfo\\%04x%04x\\%s", translation->language,
                                        translation->code_page, name);
  if (!VerQueryValueA(data.data(), sub_block.c_str(), reinterpret_cast<void**>(&value), &size)) {
    return {};
  }
  return value;
}

std::optional<QxFixedVersion> FixedVersionWithWindows(const QxStr& path) {
  DWORD ignored;
  std::string data(GetFileVersionInfoSizeA(path.c_str(), &ignored), '\0');
  VS_FIXEDFILEINFO* fixed;
  UINT size;
  if (data.empty() || !GetFileVersionInfoA(path.c_str(), 0, data.size(), data.data()) ||
      !VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &size)) {
    return std::nullopt;
  }
  return QxFixedVersion{fixed->dwFileVersionMS, fixed->dwFileVersionLS, fixed->dwFileOS};
}

TEST_F(Image, ReadsWindowsOwnLibraries) {
  // From this 32-bit process, "sysnative" is the 64-bit system folder.
  for (const char* folder : {"C:\\windows\\syswow64\\", "C:\\windows\\sysnative\\"}) {
    for (const char* name : {"kernel32.dll", "shell32.dll"}) {
      const QxStr path = QxStr(folder) + name;
      const QxFileVersion version(path);
      ASSERT_TRUE(version.IsOpen()) << path.c_str();
      EXPECT_EQ(version.Is64Bit(), QxStr(folder).Find("sysnative") != kNotFound);
      // Wine's libraries hold a version resource for each language, and the first language's
      // texts are read, where Windows' library takes the user's; these two are the same in all.
      EXPECT_TRUE(version.QueryValue("ProductName"));
      for (const char* key : {"FileVersion", "CompanyName"}) {
        EXPECT_EQ(version.QueryValue(key).value_or("none"), QueryWithWindows(path, key))
            << path.c_str() << ' ' << key;
      }
      const std::optional<QxFixedVersion> fixed = version.GetFixedVersion();
      const std::optional<QxFixedVersion> expected = FixedVersionWithWindows(path);
      ASSERT_TRUE(fixed && expected);
      EXPECT_NE(fixed->most_significant, 0u);
      EXPECT_EQ(fixed->most_significant, expected->most_significant);
      EXPECT_EQ(fixed->least_significant, expected->least_significant);
      EXPECT_EQ(fixed->target_os, expected->target_os);
    }
  }
  const QxVersionInfo loaded(GetModuleHandleA("kernel32.dll"));
  const QxFileVersion file("C:\\windows\\syswow64\\kernel32.dll");
  ASSERT_TRUE(loaded.IsOk());
  EXPECT_EQ(loaded.QueryValue("FileVersion"), file.QueryValue("FileVersion"));
  EXPECT_EQ(loaded.GetFixedVersion()->least_significant, file.GetFixedVersion()->least_significant);
}

}  // namespace
