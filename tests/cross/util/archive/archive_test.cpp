#include "cross/util/archive/archive.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/error_list.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/unix_command.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Text that compresses, but not to nothing.
std::string SampleText(std::size_t size, unsigned seed) {
  std::string text;
  while (text.size() < size) {
    seed = seed * 1103515245 + 12345;
    text += "line " + std::to_string(seed >> 20) + (seed & 0x100 ? " of text\r\n" : "\n");
  }
  text.resize(size);
  return text;
}

void Put16(std::string& bytes, std::uint16_t value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void Put32(std::string& bytes, std::uint32_t value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

struct CabinetEntry {
  std::string name;
  std::string content;
};

constexpr std::uint16_t kContinuedToNext = 0xFFFE;
constexpr std::uint16_t kPreviousCabinetFlag = 1;
constexpr std::uint16_t kNextCabinetFlag = 2;
constexpr std::size_t kFolderCountOffset = 26;
constexpr std::size_t kFlagsOffset = 30;

// A cabinet with one uncompressed folder in a single data block, built by hand from the published
// format: nothing on this machine makes cabinets apart from the writer under test. A continued
// cabinet holds the first half of its last file.
std::string StoredCabinet(const std::vector<CabinetEntry>& entries, bool continued = false) {
  std::string files;
  std::string data;
  for (const CabinetEntry& entry : entries) {
    Put32(files, entry.content.size());
    Put32(files, data.size());
    Put16(files, continued && &entry == &entries.back() ? kContinuedToNext : 0);
    Put16(files, 0x5A21);  // 2025-01-01
    Put16(files, 0);
    Put16(files, FILE_ATTRIBUTE_ARCHIVE);
    files += entry.name + '\0';
    data += entry.content;
  }
  // The rest of a continued file is in the next cabinet.
  if (continued) data.resize(data.size() - entries.back().content.size() / 2);
  const std::string next = continued ? std::string("next.cab\0disk\0", 14) : "";
  const std::uint32_t header_size = 36 + next.size();
  const std::uint32_t files_offset = header_size + 8;
  const std::uint32_t data_offset = files_offset + files.size();
  std::string cabinet = "MSCF";
  Put32(cabinet, 0);
  Put32(cabinet, data_offset + 8 + data.size());
  Put32(cabinet, 0);
  Put32(cabinet, files_offset);
  Put32(cabinet, 0);
  cabinet += "\x03\x01";
  Put16(cabinet, 1);
  Put16(cabinet, entries.size());
  Put16(cabinet, continued ? kNextCabinetFlag : 0);
  Put16(cabinet, 1);
  Put16(cabinet, 0);
  cabinet += next;
  Put32(cabinet, data_offset);
  Put16(cabinet, 1);
  Put16(cabinet, 0);  // stored
  cabinet += files;
  Put32(cabinet, 0);  // no checksum
  Put16(cabinet, data.size());
  Put16(cabinet, data.size());
  return cabinet + data;
}

class Archive : public testing::Test {
 protected:
  Archive() { QxClearErrors(); }

  // Runs a command of the host in the folder, and expects it to succeed.
  void Run(const std::string& command) const {
    EXPECT_EQ(RunUnixCommand(folder_.Path(), command), 0) << command;
  }

  const TestFolder folder_;
};

// The writer's scratch files in the temporary folder.
std::vector<QxStr> ScratchFiles() {
  char root[MAX_PATH];
  GetTempPathA(MAX_PATH, root);
  std::vector<QxStr> names;
  WIN32_FIND_DATAA data;
  const UniqueFind find(FindFirstFileA((QxStr(root) + "_tz*").c_str(), &data));
  for (bool found = static_cast<bool>(find); found; found = FindNextFileA(find.Get(), &data)) {
    names.emplace_back(data.cFileName);
  }
  return names;
}

// The temporary folder of the Windows installation is shared with the test programs that run
// beside this one, so while this lives it is a folder of the test's own.
class PrivateTemporaryFolder {
 public:
  explicit PrivateTemporaryFolder(const TestFolder& folder) {
    char saved[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA(kName, saved, MAX_PATH);
    if (length && length < MAX_PATH) saved_ = saved;
    folder.Write("temp\\placeholder", "");
    SetEnvironmentVariableA(kName, folder.Path("temp").c_str());
  }
  PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
  ~PrivateTemporaryFolder() { SetEnvironmentVariableA(kName, saved_ ? saved_->c_str() : nullptr); }

 private:
  static constexpr char kName[] = "TMP";
  std::optional<QxStr> saved_;
};

TEST_F(Archive, PacksAFileThatAnotherReaderExpands) {
  const TestFolder temporary;
  const PrivateTemporaryFolder private_temporary(temporary);
  const std::vector<QxStr> scratch = ScratchFiles();
  const std::string text = SampleText(200000, 1);
  const QxStr source = folder_.Write("report.xml", text);
  folder_.Write("report.cab", "an older cabinet");

  ASSERT_EQ(QxCabCompressFile(source, folder_.Path("report.cab"), true), 1);
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
  EXPECT_THAT(folder_.List(), ElementsAre("report.cab", "report.xml"));
  EXPECT_EQ(ScratchFiles(), scratch);
  EXPECT_EQ(QxArchiveGetType(folder_.Path("report.cab")), QxArchiveType::kCabinet);
  EXPECT_LT(folder_.Read("report.cab").size(), text.size() / 2);

  Run("cabextract -q -d out report.cab");
  EXPECT_THAT(folder_.List("out"), ElementsAre("report.xml"));
  EXPECT_EQ(folder_.Read("out\\report.xml"), text);

  EXPECT_EQ(QxArchiveExpand(folder_.Path("report.cab"), folder_.Path("back.xml"), true), 1);
  EXPECT_EQ(folder_.Read("back.xml"), text);
}

TEST_F(Archive, PacksSeveralFilesUnderTheirNames) {
  const std::vector<QxStr> files = {folder_.Write("a\\first.txt", SampleText(5000, 2)),
                                    folder_.Write("b\\second.log", SampleText(70000, 3)),
                                    folder_.Write("empty.dat", "")};
  ASSERT_EQ(QxCabCompressFiles(files, folder_.Path("all_files.cab")), 1);
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());

  Run("cabextract -q -d out all_files.cab");
  EXPECT_THAT(folder_.List("out"), ElementsAre("empty.dat", "first.txt", "second.log"));
  EXPECT_EQ(folder_.Read("out\\first.txt"), folder_.Read("a\\first.txt"));
  EXPECT_EQ(folder_.Read("out\\second.log"), folder_.Read("b\\second.log"));

  // Every file goes to the one output, so the last is what remains.
  folder_.Write("one.txt", "stale");
  EXPECT_EQ(QxCabExpandFile(folder_.Path("all_files.cab"), folder_.Path("one.txt"), true), 1);
  EXPECT_EQ(folder_.Read("one.txt"), "");
}

// A report that someone else holds open for writing is never packed half rewritten; a log that
// its program keeps writing is packed as it stands.
TEST_F(Archive, PacksAReportNobodyWritesAndALogAsItStands) {
  const QxStr file = folder_.Write("held.log", SampleText(20000, 4));
  const UniqueHandle writer(CreateFileA(file.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
  ASSERT_TRUE(writer);
  EXPECT_EQ(QxCabCompressFile(file, folder_.Path("report.cab"), true), 0);
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(kErrCompress));
  EXPECT_FALSE(folder_.Has("report.cab"));
  EXPECT_EQ(QxCabCompressFiles({{file}}, folder_.Path("files.cab")), 1);
  Run("cabextract -q -d out files.cab");
  EXPECT_EQ(folder_.Read("out\\held.log"), folder_.Read("held.log"));
}

TEST_F(Archive, FailedPackingKeepsTheOldCabinet) {
  const QxStr source = folder_.Write("issue.xml", "<issue/>");
  const QxStr cabinet = folder_.Write("issue.cab", "old");
  const QxStr missing = folder_.Path("missing.xml");
  const QxStr nowhere = folder_.Path("no\\such\\folder\\issue.cab");

  EXPECT_EQ(QxCabCompressFile(missing, cabinet, true), 0);
  EXPECT_EQ(QxCabCompressFiles({{source, missing}}, cabinet), 0);
  EXPECT_EQ(QxCabCompressFile(source, nowhere, true), 0);
  EXPECT_EQ(QxCabCompressFile(source, QxStr('x', MAX_PATH), true), 0);
  {
    // Without a temporary folder the writer has nowhere for its scratch files; one below a file
    // can't be made.
    const TestContext context({{"TempRoot", folder_.Path("issue.xml\\temp\\")}});
    EXPECT_EQ(QxCabCompressFiles({{source}}, cabinet), 0);
  }
  EXPECT_THAT(TakeErrorCodes(),
              ElementsAre(kErrCompress, kErrCompress, kErrCompress, kErrCompress, kErrCompress));
  EXPECT_EQ(folder_.Read("issue.cab"), "old");
  EXPECT_THAT(folder_.List(), ElementsAre("issue.cab", "issue.xml"));
}

TEST_F(Archive, SizesTheCabinetForItsInput) {
  const struct {
    std::uint64_t size;
    ULONG cabinet;
    ULONG folder;
  } cases[] = {
      {10 * 1024, 300000, 900000},
      {1024 * 1024, 2 * 1024 * 1024, 2 * 1024 * 1024},
      // Doubled, this would wrap around 32 bits.
      {0xA0000000, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    const QxStr path = folder_.Path("input.bin");
    {
      const UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
      LARGE_INTEGER size;
      size.QuadPart = c.size;
      ASSERT_TRUE(SetFilePointerEx(file.Get(), size, nullptr, FILE_BEGIN) &&
                  SetEndOfFile(file.Get()));
    }
    const std::optional<CCAB> params = QxCabInitParams(path, "C:\\issues\\new\\x.cab");
    ASSERT_TRUE(params);
    EXPECT_EQ(params->cb, c.cabinet) << c.size;
    EXPECT_EQ(params->cbFolderThresh, c.folder) << c.size;
    EXPECT_STREQ(params->szCab, "x.cab");
    EXPECT_STREQ(params->szCabPath, "C:\\issues\\new\\");
    EXPECT_EQ(params->iCab, 1);
    EXPECT_EQ(params->setID, 1);
  }
  const std::vector<QxStr> two = {folder_.Write("a", std::string(300000, 'a')),
                                  folder_.Write("b", std::string(200000, 'b'))};
  EXPECT_EQ(QxCabInitParamsForFiles(two, "x.cab")->cb, 1000000u);
  EXPECT_STREQ(QxCabInitParamsForFiles(two, "x.cab")->szCabPath, "");
  EXPECT_FALSE(QxCabInitParamsForFiles({{two[0], folder_.Path("gone")}}, "x.cab"));
}

TEST_F(Archive, ExpandsACabinetThatAnotherProgramMade) {
  const std::string cabinet =
      StoredCabinet({{"first.txt", "the first file"}, {"second.txt", "the second file"}});
  folder_.Write("foreign.cab", cabinet);
  Run("cabextract -t foreign.cab");

  EXPECT_EQ(QxArchiveExpand(folder_.Path("foreign.cab"), folder_.Path("out.txt"), true), 1);
  EXPECT_EQ(folder_.Read("out.txt"), "the second file");
  EXPECT_EQ(QxCabExpandFile(folder_.Path("foreign.cab"), folder_.Path("direct.txt"), false), 1);
  EXPECT_EQ(folder_.Read("direct.txt"), "the second file");
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
}

TEST_F(Archive, ADamagedCabinetLeavesTheOutputAlone) {
  const std::string whole = StoredCabinet({{"file.txt", SampleText(3000, 4)}});
  std::string bad_block = whole;
  bad_block[whole.size() - 3000 - 2] = 0x7F;  // uncompressed size of the data block
  // A header that holds no folder and says the cabinet continues another, without naming it.
  std::string no_folder = whole;
  no_folder[kFolderCountOffset] = 0;
  no_folder[kFlagsOffset] = kPreviousCabinetFlag;
  const std::string damaged[] = {
      whole.substr(0, whole.size() - 100),
      whole.substr(0, 40),
      bad_block,
      StoredCabinet({{"file.txt", "here"}, {"rest.txt", "continues"}}, /*continued=*/true),
      no_folder,
  };
  for (const std::string& cabinet : damaged) {
    folder_.Write("damaged.cab", cabinet);
    folder_.Write("out.txt", "kept");
    EXPECT_EQ(QxCabExpandFile(folder_.Path("damaged.cab"), folder_.Path("out.txt"), true), 0);
    EXPECT_EQ(folder_.Read("out.txt"), "kept");
    EXPECT_THAT(folder_.List(), ElementsAre("damaged.cab", "out.txt"));
  }
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());

  // Written straight to the output, what failed is not left there either.
  folder_.Write("damaged.cab", damaged[0]);
  EXPECT_EQ(QxCabExpandFile(folder_.Path("damaged.cab"), folder_.Path("direct.txt"), false), 0);
  EXPECT_FALSE(folder_.Has("direct.txt"));

  // A result that can't be put in place is the one failure that is reported.
  folder_.Write("good.cab", whole);
  EXPECT_EQ(QxCabExpandFile(folder_.Path("good.cab"), folder_.Path("none\\out.txt"), true), 0);
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(kErrDecompress));
}

TEST_F(Archive, ExpandsBzip2FilesThatAnotherProgramMade) {
  // Whole buffers of the reader, and a part of one.
  const std::string texts[] = {"", SampleText(2 * 4096, 5), SampleText(100000, 6)};
  for (const std::string& text : texts) {
    folder_.Write("data.txt", text);
    Run("bzip2 -c data.txt >data.txt.bz2");
    ASSERT_EQ(QxArchiveGetType(folder_.Path("data.txt.bz2")), QxArchiveType::kBzip2);
    EXPECT_EQ(QxArchiveExpand(folder_.Path("data.txt.bz2"), folder_.Path("out.txt"), true), 1);
    EXPECT_EQ(folder_.Read("out.txt"), text);
    EXPECT_EQ(QxBzip2ExpandFile(folder_.Path("data.txt.bz2"), folder_.Path("direct.txt"), false),
              1);
    EXPECT_EQ(folder_.Read("direct.txt"), text);
  }
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
}

TEST_F(Archive, ADamagedBzip2FileIsReportedAndLeavesTheOutputAlone) {
  folder_.Write("data.txt", SampleText(50000, 7));
  Run("bzip2 -c data.txt >good.bz2");
  const std::string good = folder_.Read("good.bz2");
  std::string corrupt = good;
  corrupt[good.size() / 2] ^= 0x55;
  const std::string damaged[] = {good.substr(0, good.size() / 2), corrupt, "BZh9 and no more"};
  for (const std::string& archive : damaged) {
    folder_.Write("bad.bz2", archive);
    folder_.Write("out.txt", "kept");
    EXPECT_EQ(QxArchiveExpand(folder_.Path("bad.bz2"), folder_.Path("out.txt"), true), 0);
    EXPECT_THAT(TakeErrorCodes(), ElementsAre(kErrDecompress));
    EXPECT_EQ(folder_.Read("out.txt"), "kept");
    EXPECT_THAT(folder_.List(), ElementsAre("bad.bz2", "data.txt", "good.bz2", "out.txt"));
  }
  EXPECT_EQ(QxBzip2ExpandFile(folder_.Path("bad.bz2"), folder_.Path("direct.txt"), false), 0);
  EXPECT_FALSE(folder_.Has("direct.txt"));
  EXPECT_EQ(QxBzip2ExpandFile(folder_.Path("missing.bz2"), folder_.Path("out.txt"), true), 0);
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(kErrDecompress, kErrDecompress));
}

// A few kilobytes may unpack to gigabytes: past the bound of a report, the unpacking stops and
// leaves nothing behind, whether through a temporary or straight to the output.
TEST_F(Archive, StopsAnArchiveThatUnpacksBeyondAnyReport) {
  Run("head -c 300M /dev/zero | bzip2 -c >zeros.bz2");
  // A cabinet whose one file claims 300 MB.
  std::string cabinet = StoredCabinet({{"issue.xml", "<issue/>"}});
  const std::string claimed = [] {
    std::string size;
    Put32(size, 300u << 20);
    return size;
  }();
  cabinet.replace(44, claimed.size(), claimed);
  folder_.Write("claims.cab", cabinet);
  ASSERT_LT(folder_.Read("zeros.bz2").size(), 4096u);
  for (const char* archive : {"zeros.bz2", "claims.cab"}) {
    for (const bool through_temporary : {true, false}) {
      const ULONGLONG start = GetTickCount64();
      EXPECT_EQ(QxArchiveExpand(folder_.Path(archive), folder_.Path("out.xml"), through_temporary),
                0)
          << archive;
      EXPECT_THAT(TakeErrorCodes(), ElementsAre(kErrArchiveTooLarge)) << archive;
      EXPECT_THAT(folder_.List(), ElementsAre("claims.cab", "zeros.bz2")) << archive;
      std::printf("%s refused in %llu ms\n", archive, GetTickCount64() - start);
    }
  }
  // What the bound lets through still unpacks.
  cabinet = StoredCabinet({{"issue.xml", "<issue/>"}});
  folder_.Write("fits.cab", cabinet);
  EXPECT_EQ(QxArchiveExpand(folder_.Path("fits.cab"), folder_.Path("out.xml"), true), 1);
  EXPECT_EQ(folder_.Read("out.xml"), "<issue/>");
}

TEST_F(Archive, KnowsTheTypeByTheFirstBytes) {
  const struct {
    std::string bytes;
    QxArchiveType type;
  } cases[] = {
      {"MSCF\0\0\0\0", QxArchiveType::kCabinet}, {"BZh91AY", QxArchiveType::kBzip2},
      {"PK\x03\x04", QxArchiveType::kZip},       {"MSC", QxArchiveType::kUnknown},
      {"mscf", QxArchiveType::kUnknown},         {"BZ\0h", QxArchiveType::kUnknown},
  };
  for (const auto& c : cases) {
    const QxStr path = folder_.Write("archive", c.bytes);
    EXPECT_EQ(QxArchiveGetType(path), c.type) << c.bytes;
  }
  EXPECT_EQ(QxArchiveGetType(folder_.Path("missing")), QxArchiveType::kUnknown);

  // A zip archive is known, and not expanded.
  folder_.Write("archive", "PK\x03\x04 and a zip archive's data");
  EXPECT_EQ(QxArchiveExpand(folder_.Path("archive"), folder_.Path("out"), true), 0);
  EXPECT_FALSE(folder_.Has("out"));
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
}

}  // namespace
