#include "control/issue/spec_files.h"

#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/errors.h"
#include "tests/support/http_server.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"
#include "transport/http/http_transport.h"

namespace {

constexpr char kServer[] = "http://helpdesk/";

// The agent's folders in a folder of the test's own, where the content is in "data".
class SpecFilesTest : public testing::Test {
 protected:
  SpecFilesTest() {
    QxClearErrors();
    context_.Set("DirUserServer", folder_.Path());
  }

  const TestContext context_;
  const TestRegistry registry_;
  const TestFolder folder_;
};

TEST_F(SpecFilesTest, FindsTheDefaultsBesideTheContentOnceAServerIsKnown) {
  SpecFiles files;
  QxStr server;
  EXPECT_FALSE(files.Locate(server));
  EXPECT_EQ(files.GetLocalTemplate(), "");
  EXPECT_EQ(files.GetLocalView(), std::nullopt);

  context_.Set("QorServer", kServer);
  ASSERT_TRUE(files.Locate(server));
  EXPECT_EQ(server, kServer);
  EXPECT_EQ(files.GetLocalTemplate(), folder_.Path("data\\default.xml"));
  EXPECT_EQ(files.GetLocalView(), folder_.Path("data\\dfltview.xml"));
}

TEST_F(SpecFilesTest, ReadiesOnlyATemplateThatParses) {
  SpecFiles files;
  QxStr server = kServer;
  ASSERT_TRUE(files.Locate(server));
  // A missing template is named.
  EXPECT_FALSE(files.Prepare(SpecFiles::kTemplate));
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_TEMPLATE_NOT_FETCHED});

  folder_.Write("data\\default.xml", "<UPLOADINFO><SCRIPT></UPLOADINFO>");
  EXPECT_FALSE(files.Prepare(SpecFiles::kTemplate));
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_INVALID_TEMPLATE});

  folder_.Write("data\\default.xml", "<UPLOADINFO><SCRIPT/></UPLOADINFO>");
  EXPECT_TRUE(files.Prepare(SpecFiles::kTemplate | SpecFiles::kViewSpec));
  EXPECT_EQ(QxGetErrorCount(), 0u);
}

TEST_F(SpecFilesTest, ReadsANetworkTemplateFromACopyOfItsOwn) {
  QxInitHttpTransport();
  QxStr copy;
  {
    SpecFiles files;
    files.SetTemplate("http://helpdesk/t.xml");
    copy = files.GetLocalTemplate();
    EXPECT_NE(copy, "");
    EXPECT_NE(copy, "http://helpdesk/t.xml");
    EXPECT_NE(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);

    // The same source, however its separators are written, changes nothing, not even the copy.
    WriteFileBytes(copy, "fetched");
    files.SetTemplate("http:\\\\helpdesk\\t.xml");
    EXPECT_EQ(files.GetLocalTemplate(), copy);
    EXPECT_EQ(ReadFileBytes(copy), "fetched");
    // Another source has a copy of its own, and the last one goes.
    files.SetTemplate("http://helpdesk/other.xml");
    const QxStr other = files.GetLocalTemplate();
    EXPECT_NE(other, copy);
    EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
    copy = other;

    // An empty source goes back to the defaults.
    files.SetTemplate("");
    QxStr server = kServer;
    ASSERT_TRUE(files.Locate(server));
    EXPECT_EQ(files.GetLocalTemplate(), folder_.Path("data\\default.xml"));
    EXPECT_EQ(files.GetLocalView(), folder_.Path("data\\dfltview.xml"));
  }
  EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(QxGetErrorCount(), 0u);
}

// Templates from a real server, which is made before the test's registry takes its certificate.
class NetworkTemplate : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    QxInitHttpTransport();
    server_ = new TestHttpServer;
  }
  static void TearDownTestSuite() { delete server_; }

  NetworkTemplate() { QxClearErrors(); }

  static TestHttpServer* server_;
  const TestContext context_;
  const TestRegistry registry_;
};

TestHttpServer* NetworkTemplate::server_ = nullptr;

TEST_F(NetworkTemplate, StopsAtATemplateThatCouldNotBeFetched) {
  SpecFiles files;
  files.SetTemplate(server_->HttpUrl("/status/407"));
  EXPECT_FALSE(files.Prepare(SpecFiles::kTemplate));
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_TEMPLATE_NOT_FETCHED});
}

TEST_F(NetworkTemplate, ReadsOnlyACopyThatItFetchedItself) {
  const QxStr source = server_->Files("t.xml");
  WriteFileBytes(source, "<UPLOADINFO/>");
  // The server's template is older than any copy made now.
  {
    const UniqueHandle file(CreateFileA(source.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const FILETIME old_time{0, 0x01d00000};
    ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &old_time));
  }

  SpecFiles files;
  SpecFiles other;
  files.SetTemplate(server_->HttpUrl("/files/t.xml"));
  other.SetTemplate(server_->HttpUrl("/files/t.xml"));
  const QxStr copy = files.GetLocalTemplate();
  EXPECT_NE(copy, other.GetLocalTemplate());
  // What someone else wrote there, as long as the server's and newer, is not the template.
  WriteFileBytes(copy, "<PLANTED999/>");
  ASSERT_TRUE(files.Prepare(SpecFiles::kTemplate));
  EXPECT_EQ(ReadFileBytes(copy), "<UPLOADINFO/>");
  EXPECT_EQ(QxGetErrorCount(), 0u);
}

}  // namespace
