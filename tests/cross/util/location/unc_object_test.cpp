#include "cross/util/location/unc_object.h"

#include "cross/util/diagnostics/error_list.h"
#include "cross/util/location/file_object.h"
#include "cross/util/location/remote_object.h"
#include "cross/util/location/url_user_info.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"
#include "tests/support/trace_capture.h"

namespace {

// A remote kind whose download writes `content`, or fails while it is empty.
class TestRemote : public QxRemoteObject {
 public:
  using QxRemoteObject::QxRemoteObject;
  ~TestRemote() override { ++destroyed; }

  static std::unique_ptr<QxUncObject> Create(const QxStr& location) {
    return std::make_unique<TestRemote>(location);
  }

  bool GetLocalFile(const QxStr& destination) override {
    ++downloads;
    if (content.empty()) return false;
    WriteFileBytes(destination, content);
    return true;
  }

  static inline std::string content;
  static inline int downloads = 0;
  static inline int destroyed = 0;
};

class TestSecure : public TestRemote {
 public:
  using TestRemote::TestRemote;
  static std::unique_ptr<QxUncObject> Create(const QxStr& location) {
    return std::make_unique<TestSecure>(location);
  }
};

std::unique_ptr<QxUncObject> CreateNothing(const QxStr&) { return nullptr; }

class Location : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    QxUncObject::RegisterProtocol("http:", TestRemote::Create);
    QxUncObject::RegisterProtocol("https:", TestSecure::Create);
    QxUncObject::RegisterProtocol("HTTP:", CreateNothing);
    QxUncObject::RegisterProtocol("none:", CreateNothing);
  }
  void SetUp() override {
    QxClearErrors();
    TestRemote::content = "remote";
    TestRemote::downloads = 0;
  }
};

enum class Kind { kFile, kRemote, kSecure, kNone };

Kind KindOf(const QxUncObjectPtr& object) {
  if (!object) return Kind::kNone;
  if (dynamic_cast<TestSecure*>(object.Get())) return Kind::kSecure;
  if (dynamic_cast<TestRemote*>(object.Get())) return Kind::kRemote;
  EXPECT_TRUE(dynamic_cast<QxFileObject*>(object.Get()));
  return Kind::kFile;
}

TEST_F(Location, PicksTheClassByProtocol) {
  const struct {
    const char* location;
    Kind kind;
  } cases[] = {
      {"C:\\dir\\a.txt", Kind::kFile},       {"\\\\server\\share\\a.txt", Kind::kFile},
      {"relative/a.txt", Kind::kFile},       {"file:C:\\a.txt", Kind::kFile},
      {"FILE:///C:/a.txt", Kind::kFile},     {"http://host/a.xml", Kind::kRemote},
      {"HTTPS://host/a.xml", Kind::kSecure}, {"ftp://host/a.xml", Kind::kNone},
      {"none://host/a.xml", Kind::kNone},
  };
  for (const auto& [location, kind] : cases) {
    EXPECT_EQ(KindOf(QxUncObjectPtr(location)), kind) << location;
    EXPECT_EQ(TakeErrorCodes(),
              kind == Kind::kNone ? std::vector{kErrUnknownProtocol} : std::vector<DWORD>())
        << location;
  }
}

TEST_F(Location, NamesAnUnknownProtocol) {
  const TraceCapture trace;
  EXPECT_FALSE(QxUncObjectPtr("ftp://host/a.xml"));
  EXPECT_THAT(trace.GetText(),
              testing::HasSubstr("prot = ftp:, src = \\\\host, dir = \\, file = a, ext = .xml\n"));
  const std::optional<QxErr> error = QxGetLastError();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text, "Unknown protocol:  ftp:");
}

TEST_F(Location, LeavesAUrlsAccountOutOfItsTexts) {
  const struct {
    const char* location;
    const char* shown;
  } cases[] = {
      {"http://user:pa55@host:81/a.cab", "http://host:81/a.cab"},
      {"https:\\\\user@host\\a@b.txt", "https:\\\\host\\a@b.txt"},
      {"http://a@b:c@host/", "http://host/"},
      {"http://host/dir/a@b.txt", "http://host/dir/a@b.txt"},
      {"\\\\host@SSL\\share\\a.txt", "\\\\host@SSL\\share\\a.txt"},
      {"C:\\a@b.txt", "C:\\a@b.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(QwWithoutUrlUserInfo(c.location), c.shown) << c.location;

  const TraceCapture trace;
  EXPECT_FALSE(QxUncObjectPtr("ftp://user:pa55@host/a.xml"));
  EXPECT_THAT(trace.GetText(), testing::HasSubstr("src = \\\\host,"));
  EXPECT_THAT(trace.GetText(), testing::Not(testing::HasSubstr("pa55")));
}

TEST_F(Location, SplitsItsTextIntoFolderAndFile) {
  const QxUncObjectPtr web("http://host/dir/a.txt");
  EXPECT_EQ(web->GetLocation(), "http:\\\\host\\dir\\a.txt");
  EXPECT_EQ(web->GetFolderPart(), "http:\\\\host\\dir\\");
  EXPECT_EQ(web->GetFilePart(), "a.txt");
  const QxUncObjectPtr share("\\\\server\\share\\a");
  EXPECT_EQ(share->GetFolderPart(), "\\\\server\\share\\");
  EXPECT_EQ(share->GetFilePart(), "a");

  const QxStr long_location = "C:\\" + QxStr('x', MAX_PATH) + ".txt";
  const QxUncObjectPtr long_one(long_location);
  ASSERT_TRUE(long_one);
  EXPECT_EQ(long_one->GetLocation(), long_location);
  EXPECT_EQ(long_one->GetFolderPart(), "");
  EXPECT_EQ(long_one->GetFilePart(), "");
}

TEST_F(Location, LivesWhileAPointerHoldsIt) {
  const int destroyed = TestRemote::destroyed;
  std::optional<QxUncObjectPtr> first(QxUncObjectPtr("http://host/a"));
  QxUncObjectPtr second = *first;
  first.reset();
  EXPECT_EQ(TestRemote::destroyed, destroyed);
  second = QxUncObjectPtr();
  EXPECT_EQ(TestRemote::destroyed, destroyed + 1);
}

TEST_F(Location, DefaultsReportFailure) {
  const QxUncObjectPtr remote("http://host/a");
  EXPECT_FALSE(remote->Exists());
  EXPECT_FALSE(remote->Delete());
  EXPECT_FALSE(remote->IsLocal());
  EXPECT_FALSE(remote->FindFirst());
  EXPECT_FALSE(remote->PutLocalFile("C:\\a"));
  EXPECT_EQ(remote->GetResponseText(), "");
  SetLastError(ERROR_BAD_NETPATH);
  EXPECT_EQ(remote->GetStatusCode(), DWORD{ERROR_BAD_NETPATH});
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(QxUncObjectPtr("C:\\a")->GetStatusCode(), DWORD{ERROR_ACCESS_DENIED});
}

TEST_F(Location, RemoteContentComesThroughOneTemporaryCopy) {
  std::optional<QxStr> copy;
  {
    const QxUncObjectPtr remote("http://host/a");
    copy = remote->GetLocalPath();
    ASSERT_TRUE(copy);
    EXPECT_EQ(ReadFileBytes(*copy), "remote");
    EXPECT_EQ(remote->GetLocalPath(), copy);
    EXPECT_EQ(TestRemote::downloads, 1);
  }
  EXPECT_EQ(GetFileAttributesA(copy->c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Location, AFailedDownloadLeavesNothingAndIsTriedAgain) {
  TestRemote::content.clear();
  const QxUncObjectPtr remote("http://host/a");
  EXPECT_FALSE(remote->GetLocalPath());
  TestRemote::content = "second";
  const std::optional<QxStr> copy = remote->GetLocalPath();
  ASSERT_TRUE(copy);
  EXPECT_EQ(ReadFileBytes(*copy), "second");
  EXPECT_EQ(TestRemote::downloads, 2);
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>());
}

TEST_F(Location, RemoteContentCopiesToAnotherLocation) {
  const TestFolder folder;
  const QxUncObjectPtr remote("http://host/a");
  EXPECT_TRUE(remote->CopyToLocation(folder.Path("sub\\b.txt")));
  EXPECT_EQ(folder.Read("sub\\b.txt"), "remote");
  EXPECT_FALSE(remote->CopyToLocation("ftp://host/b"));
  TestRemote::content.clear();
  EXPECT_FALSE(remote->CopyToLocation(folder.Path("c.txt")));
  EXPECT_FALSE(folder.Has("c.txt"));
}

}  // namespace
