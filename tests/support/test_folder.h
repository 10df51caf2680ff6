// A folder of the test's own, and whole-file reading and writing that bypasses the product's.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "cross/util/text/qx_str.h"

// Made empty and removed with all it holds.
class TestFolder {
 public:
  TestFolder();
  TestFolder(const TestFolder&) = delete;
  ~TestFolder();

  // Without a name, the folder itself with a trailing backslash.
  QxStr Path(const QxStr& name = {}) const { return root_ + name; }

  // Makes the folders on the way, and returns the file's path.
  QxStr Write(const QxStr& name, std::string_view bytes) const;
  std::string Read(const QxStr& name) const;
  bool Has(const QxStr& name) const;
  // The sorted names in the folder or in one below it.
  std::vector<QxStr> List(const QxStr& folder = {}) const;

 private:
  QxStr root_;
};

// Empty for a missing file.
std::string ReadFileBytes(const QxStr& path);
void WriteFileBytes(const QxStr& path, std::string_view bytes);
// Makes the file look last written `age` ago.
void SetFileAge(const QxStr& path, std::chrono::seconds age);
