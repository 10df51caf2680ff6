#include "tests/support/test_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cross/util/text/converted_text.h"
#include "tests/support/test.h"

namespace {

std::filesystem::path ToPath(const QxStr& path) { return QwConvertedText::WideFromAnsi(path); }

}  // namespace

TestFolder::TestFolder() {
  static int count = 0;
  root_ = QxStr::Format("C:\\tests\\%lx-%lx-%d\\", GetCurrentProcessId(), GetTickCount(), ++count);
  std::filesystem::create_directories(ToPath(root_));
}

TestFolder::~TestFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(ToPath(root_), ignored);
}

QxStr TestFolder::Write(const QxStr& name, std::string_view bytes) const {
  WriteFileBytes(Path(name), bytes);
  return Path(name);
}

std::string TestFolder::Read(const QxStr& name) const { return ReadFileBytes(Path(name)); }

bool TestFolder::Has(const QxStr& name) const {
  return GetFileAttributesA(Path(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<QxStr> TestFolder::List(const QxStr& folder) const {
  std::vector<QxStr> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(ToPath(Path(folder)), ignored)) {
    names.emplace_back(entry.path().filename().c_str());
  }
  std::ranges::sort(names, iTCHAR_less());
  return names;
}

std::string ReadFileBytes(const QxStr& path) {
  std::ostringstream bytes;
  bytes << std::ifstream(ToPath(path), std::ios::binary).rdbuf();
  return bytes.str();
}

void WriteFileBytes(const QxStr& path, std::string_view bytes) {
  std::filesystem::create_directories(ToPath(path).parent_path());
  std::ofstream file(ToPath(path), std::ios::binary);
  ASSERT_TRUE(file << bytes << std::flush) << path.c_str();
}

void SetFileAge(const QxStr& path, std::chrono::seconds age) {
  std::error_code error;
  std::filesystem::last_write_time(ToPath(path),
                                   std::filesystem::file_time_type::clock::now() - age, error);
  EXPECT_FALSE(error) << path.c_str();
}
