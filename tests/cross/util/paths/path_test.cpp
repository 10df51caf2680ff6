#include "cross/util/paths/path.h"

#include "cross/util/paths/path_list.h"
#include "tests/support/test.h"

namespace {

using testing::ElementsAre;

TEST(Path, AddsAndRemovesOneBackslash) {
  EXPECT_EQ(QwPathAddBackslash("C:\\a"), "C:\\a\\");
  EXPECT_EQ(QwPathAddBackslash("C:\\a\\"), "C:\\a\\");
  EXPECT_EQ(QwPathAddBackslash("C:/a/"), "C:/a/");
  EXPECT_EQ(QwPathAddBackslash(""), "\\");
  EXPECT_EQ(QwPathAddBackslash(QxStr('a', 260)), QxStr('a', 260));
  EXPECT_EQ(QwPathRemoveBackslash("C:\\a\\\\"), "C:\\a\\");
  EXPECT_EQ(QwPathToBackslashes("a/b\\c"), "a\\b\\c");
  EXPECT_EQ(QwPathToSlashes("a/b\\c"), "a/b/c");
  EXPECT_EQ(QwPathToBackslashes(QxStr('a', 300)).GetLength(), kPathCapacity);
}

TEST(Path, TurnsEverySeparatorOneWayInPlace) {
  static_assert(QwGetPathSeparator() == '\\');
  static_assert(QwGetPathSeparator(Separator::kAlternative) == ' ');
  QxStr path = "c:\\a/b\\" + QxStr('c', 300);
  ASSERT_TRUE(QwConvertPathSeparators(path, Slashes::kForward));
  EXPECT_EQ(path, "c:/a/b/" + QxStr('c', 300));
  ASSERT_TRUE(QwConvertPathSeparators(path, Slashes::kBackward));
  EXPECT_EQ(path, "c:\\a\\b\\" + QxStr('c', 300));
  QxStr empty;
  EXPECT_FALSE(QwConvertPathSeparators(empty, Slashes::kForward));
}

TEST(Path, KnowsRoots) {
  for (const char* root : {"C:\\", "\\", "\\\\server\\share\\"})
    EXPECT_TRUE(QwIsRootPath(root)) << root;
  for (const char* other : {"C:", "C:\\a", "\\\\server\\share", "\\\\server\\share\\dir\\", ""}) {
    EXPECT_FALSE(QwIsRootPath(other)) << other;
  }
  EXPECT_EQ(QwUncRootLength("\\\\server\\share\\dir"), 14u);
  EXPECT_EQ(QwUncRootLength("\\\\server\\share"), 0u);
  EXPECT_EQ(QwUncRootLength("C:\\server\\share\\"), 0u);
  EXPECT_EQ(QwUrlHostLength("\\\\host\\path"), 6u);
  EXPECT_EQ(QwUrlHostLength("\\\\host"), 6u);
  EXPECT_EQ(QwUrlHostLength("\\host"), 0u);
}

TEST(Path, FindsSeparators) {
  EXPECT_EQ(QwFindSeparatorOrEnd("ab\\c\\d", 3), 4u);
  EXPECT_EQ(QwFindSeparatorOrEnd("abc"), 3u);
  EXPECT_EQ(QwFindLastCharBefore("a.b.c", 3, '.'), 1u);
  EXPECT_EQ(QwFindLastCharBefore("a.b.c", kNotFound, '.'), 3u);
  EXPECT_EQ(QwFindLastBackslashBefore("abc", 3), 0u);
  EXPECT_EQ(QwCommonPrefix("C:\\Dir\\a", "c:\\dir\\b", 261), "C:\\Dir\\");
  EXPECT_EQ(QwCommonPrefix("C:\\Dir\\a", "c:\\dir\\b", 3), "C:");
}

TEST(Path, RecognisesUrls) {
  EXPECT_EQ(QwUrlProtocol("HTTPS://host", false), "https:");
  EXPECT_EQ(QwUrlProtocol("http://host", true), "http:");
  EXPECT_EQ(QwUrlProtocol("ftp:x", true), "ftp:");
  EXPECT_EQ(QwUrlProtocol("file:///C:/a", false), "file:");
  EXPECT_FALSE(QwIsUrl("file:///C:/a", true));
  EXPECT_FALSE(QwIsUrl("C:\\http:", false));
}

TEST(Path, WalksDownAndUp) {
  std::vector<QxStr> prefixes;
  QxStr out;
  std::size_t position = 0;
  while (QwPathNextPrefix(out, "X:\\a\\b", position)) prefixes.push_back(out);
  EXPECT_THAT(prefixes, ElementsAre("X:", "X:\\a"));
  EXPECT_EQ(out, "X:\\a\\b");
  out = "untouched";
  EXPECT_FALSE(QwPathNextPrefix(out, "X:\\a\\b", position));
  EXPECT_EQ(out, "untouched");

  std::vector<QxStr> parents;
  for (std::size_t dropped = 0; QwPathNextParent(out, "X:\\a\\b\\c", dropped);) {
    parents.push_back(out);
  }
  EXPECT_THAT(parents, ElementsAre("X:\\a\\b", "X:\\a", "X:"));
  std::size_t dropped = 0;
  EXPECT_TRUE(QwPathNextParent(out, "X:\\a\\", dropped));
  EXPECT_EQ(out, "X:\\a");
}

struct SplitCase {
  const char* location;
  LocationParts parts;
};

const SplitCase kSplitCases[] = {
    {"C:\\dir\\a.txt", {"", "C:", "\\dir\\", "a", ".txt"}},
    {"\\\\server\\share\\dir\\a.b.txt", {"", "\\\\server\\share", "\\dir\\", "a.b", ".txt"}},
    {"\\\\server\\share", {"", "", "\\\\server\\", "share", ""}},
    {"http://host/path/page.asp", {"http:", "\\\\host", "\\path\\", "page", ".asp"}},
    {"https://host", {"https:", "\\\\host", "", "", ""}},
    {"abc:rest.x", {"abc:", "", "", "rest", ".x"}},
    {"dir.d\\name", {"", "", "dir.d\\", "name", ""}},
};

TEST(Path, SplitsLocations) {
  for (const SplitCase& test : kSplitCases) {
    const LocationParts parts = QwSplitLocation(test.location);
    EXPECT_THAT((std::vector<QxStr>{parts.protocol, parts.source, parts.directory, parts.file,
                                    parts.extension}),
                ElementsAre(test.parts.protocol, test.parts.source, test.parts.directory,
                            test.parts.file, test.parts.extension))
        << test.location;
  }
}

TEST(Path, SplitsAFileNameAtEitherSeparator) {
  const struct {
    const char* path;
    const char* folder;
    const char* base;
    const char* extension;
  } cases[] = {
      {"C:\\dir.x\\name.ext", "C:\\dir.x\\", "name", ".ext"},
      {"C:/dir.x/name", "C:/dir.x/", "name", ""},
      {"C:\\a/b\\c.d.cab", "C:\\a/b\\", "c.d", ".cab"},
      {"\\\\server\\share/n.xml", "\\\\server\\share/", "n", ".xml"},
      {"C:name.xml", "C:", "name", ".xml"},
      {"name", "", "name", ""},
      {"dir/", "dir/", "", ""},
  };
  for (const auto& c : cases) {
    const FileNameParts parts = QwSplitFileName(c.path);
    EXPECT_THAT((std::vector<std::string_view>{parts.folder, parts.base, parts.extension}),
                ElementsAre(c.folder, c.base, c.extension))
        << c.path;
    EXPECT_EQ(QwPathWithoutExtension(c.path), std::string(c.folder) + c.base) << c.path;
  }
}

TEST(Path, Canonicalizes) {
  const std::pair<const char*, const char*> cases[] = {
      {"X:\\a\\.\\b\\..\\c", "X:\\a\\c"},
      {"X:\\a\\\\b", "X:\\a\\b"},
      {"X:\\..\\a", "X:\\a"},
      {"X:\\a\\b\\..", "X:\\a\\b\\"},
      {"a\\..\\b", "\\b"},
      {".\\a", "a"},
      {"\\\\server\\\\share\\.\\x", "\\\\server\\share\\x"},
      {"X:\\ a \\b ", "X:\\a\\b "},
      {"X:\\A\\..\\..\\b", "X:\\b"},
  };
  for (const auto& [path, canonical] : cases)
    EXPECT_EQ(QwCanonicalizePath(path), canonical) << path;
}

TEST(PathList, KeepsTheOutermostPaths) {
  EXPECT_TRUE(QwPathIsUnder("C:\\a", "c:\\A\\b"));
  EXPECT_FALSE(QwPathIsUnder("C:\\a", "C:\\a\\"));
  EXPECT_FALSE(QwPathIsUnder("C:\\a", "C:\\ab"));
  EXPECT_THAT(QwPrunePathList({"X:\\A", "x:\\a\\b", "D:\\x\\", "X:\\a"}),
              ElementsAre("X:\\A\\", "D:\\x\\"));
  EXPECT_THAT(QwPrunePathList({"C:\\b", "C:\\b", "C:\\a\\c", "C:\\a"}),
              ElementsAre("C:\\b\\", "C:\\a\\"));
}

}  // namespace
