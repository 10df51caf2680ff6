#include <winsock2.h>

#include <cstring>

#include "collect/sysinfo/device_checks.h"
#include "collect/template/connection_commands.h"
#include "collect/template/registry_reading.h"
#include "cross/util/base/handle.h"
#include "cross/util/net/ping.h"
#include "tests/collect/template/template_run.h"
#include "tests/support/http_server.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"
#include "transport/http/http_transport.h"

namespace {

constexpr char kKey[] = "SOFTWARE\\Qx\\Values";

class ValueCommands : public testing::Test {
 protected:
  ValueCommands() : parser_(run_.Tree(), run_.Summary()) {}

  // The value of an expression, or "(failed)".
  QxTemplateValue Eval(const std::string& text, const char* property = "") {
    QxTemplateValue value;
    QxStr name = property;
    if (!parser_.EvalExpression(text, value, name)) value.text = "(failed)";
    return value;
  }

  TestContext context_;
  TestRegistry registry_;
  TemplateRun run_;
  CKlTempParser parser_;
};

TEST_F(ValueCommands, RegistryDataBecomesTextOfItsType) {
  SetRegString(HKEY_LOCAL_MACHINE, kKey, "Dir", "C:\\Program Files");
  SetRegDword(HKEY_LOCAL_MACHINE, kKey, "One", 1);
  SetRegDword(HKEY_LOCAL_MACHINE, kKey, "All", 0xFFFFFFFF);
  SetRegData(HKEY_LOCAL_MACHINE, kKey, "Short", REG_DWORD, std::string("\x05\x01", 2));
  SetRegData(HKEY_LOCAL_MACHINE, kKey, "Bin", REG_BINARY, "\x01\xAB");
  SetRegData(HKEY_LOCAL_MACHINE, kKey, "List", REG_MULTI_SZ, std::string("a\0b\0\0", 5));
  SetRegData(HKEY_LOCAL_MACHINE, kKey, "Markup", REG_SZ, "<x>&</x>");
  const struct {
    const char* text;
    const char* value;
    const char* type;
  } cases[] = {
      {"RegQueryValue|HKEY_LOCAL_MACHINE|SOFTWARE\\Qx\\Values|Dir", "C:\\Program Files", "string"},
      {"RegQueryValue|hkey_local_machine|SOFTWARE\\Qx\\Values|One", "1", "uint64"},
      {"RegQueryValue|HKEY_LOCAL_MACHINE|SOFTWARE\\Qx\\Values|All", "-1", "uint64"},
      // Only the bytes that are there count.
      {"RegQueryValue|HKEY_LOCAL_MACHINE|SOFTWARE\\Qx\\Values|Short", "261", "uint64"},
      {"RegQueryValue|HKEY_LOCAL_MACHINE|SOFTWARE\\Qx\\Values|Bin", "01 AB ", "string"},
      {"RegQueryValue|HKEY_LOCAL_MACHINE|SOFTWARE\\Qx\\Values|List", "a\nb", "string"},
      {"RegQueryValue|HKEY_LOCAL_MACHINE|SOFTWARE\\Qx\\Values|Markup", "<x>&</x>", "string"},
      {"RegQueryValue|HKEY_LOCAL_MACHINE|SOFTWARE\\Qx\\Values|Missing", "(failed)", "string"},
      {"RegQueryValue|HKLM|SOFTWARE\\Qx\\Values|Dir", "(failed)", "string"},
      {"RegQueryKey|HKEY_LOCAL_MACHINE|SOFTWARE\\Qx\\Values", "YES", "string"},
      {"RegQueryKey|HKEY_LOCAL_MACHINE|SOFTWARE\\Qx\\Nothing", "NO", "string"},
      {"RegQueryKey|HKLM|SOFTWARE\\Qx\\Values", "NO", "string"},
  };
  for (const auto& c : cases) {
    const QxTemplateValue value = Eval(c.text);
    EXPECT_EQ(value.text, c.value) << c.text;
    EXPECT_EQ(value.type, c.type) << c.text;
    EXPECT_FALSE(value.raw) << c.text;
  }
  // A command's own text may stand between quotes.
  QxTemplateValue quoted;
  ASSERT_TRUE(parser_.EvalRegQueryValue(
      "\"RegQueryValue|HKEY_LOCAL_MACHINE|SOFTWARE\\Qx\\Values|Dir\"", quoted));
  EXPECT_EQ(quoted.text, "C:\\Program Files");
}

TEST_F(ValueCommands, AKeyThatCannotBeOpenedIsTheEnginesError) {
  EXPECT_EQ(Eval("RegQueryValue|HKEY_LOCAL_MACHINE|SOFTWARE\\Qx\\Nothing|V").text, "(failed)");
  EXPECT_EQ(parser_.GetErrorNumber(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(parser_.GetErrorText(), QxFormatSystemError(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(parser_.GetErrorText().IsEmpty());
}

TEST_F(ValueCommands, MatchRegValueGivesItsResultOnAMatch) {
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\X", "Ver", "5.1");
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\X", "Name", "Abc");
  const struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"MatchRegValue|HKEY_LOCAL_MACHINE|SOFTWARE\\X|Ver|5.*|new|true", "new"},
      {"MatchRegValue|HKEY_LOCAL_MACHINE|SOFTWARE\\X|Ver|6.*|new|true", "(failed)"},
      {"MatchRegValue|HKEY_LOCAL_MACHINE|SOFTWARE\\X|Name|abc|low", "low"},
      {"MatchRegValue|HKEY_LOCAL_MACHINE|SOFTWARE\\X|Name|abc|low|TRUE", "(failed)"},
      {"MatchRegValue|HKEY_LOCAL_MACHINE|SOFTWARE\\X|Missing|*|any", "(failed)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.text).text, c.value) << c.text;
}

TEST_F(ValueCommands, RegQueryDeviceAnswersForThePropertyItIsFor) {
  const struct {
    const char* property;
    const char* without;
    const char* with;
  } cases[] = {
      // "NETDESC" counts the cards again, and "NET" answers from that count.
      {"NETDESC", "", "Card;"}, {"net", "NO", "YES"}, {"usb", "NO", "YES"},
      {"Drives", "NO", "NO"},   {"", "NO", "NO"},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(Eval("RegQueryDevice|ignored", entry.property).text, entry.without) << entry.property;
  }
  SetRegString(HKEY_LOCAL_MACHINE,
               "Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\1", "Description",
               "Card");
  SetRegString(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Enum\\USB\\ROOT_HUB\\4&1", "Mfg",
               "Standard USB Host Controller");
  for (const auto& entry : cases) {
    EXPECT_EQ(Eval("RegQueryDevice|ignored", entry.property).text, entry.with) << entry.property;
  }
  EXPECT_EQ(Eval("RegQueryDevice", "CDROM").text, QxHasCdRomDrive() ? "YES" : "NO");
}

TEST_F(ValueCommands, IniQueryValueReadsASectionedFileInAProductDirectory) {
  context_.Set("DirUserServer", run_.Folder().Path());
  run_.Folder().Write("data\\x.ini", "[Main]\r\nKey=from content\r\n[Other]\r\nKey=other\r\n");
  EXPECT_EQ(Eval("IniQueryValue|%DirContent%\\x.ini|Main|Key").text, "from content");
  EXPECT_EQ(
      Eval("IniQueryValue|" + std::string(run_.Folder().Path("data\\x.ini")) + "|Other|Key").text,
      "other");
  EXPECT_EQ(Eval("IniQueryValue|%DirContent%\\x.ini|Main|Nothing").text, "(failed)");
  EXPECT_EQ(parser_.GetErrorNumber(), 0);

  EXPECT_EQ(Eval("IniQueryValue|%DirContent%\\missing.ini|Main|Key").text, "(failed)");
  EXPECT_EQ(parser_.GetErrorNumber(), 2);
  EXPECT_EQ(parser_.GetErrorText(), "Could not find the specified key");
}

TEST_F(ValueCommands, UncEnumGivesAFilesContentWithAHeader) {
  const QxStr path = run_.Folder().Write("Mixed\\Case.txt", "a < b & c");
  const std::string source = "SOURCE=" + std::string(path);
  QxStr upper = path;
  upper.MakeUpper();

  const QxTemplateValue headed = Eval("UncEnum|" + source + "|NOVERSION");
  EXPECT_EQ(headed.text, "[UNCINFO|SOURCE=" + upper + "|NOVERSION]\n" + "a &lt; b &amp; c");
  EXPECT_TRUE(headed.raw);

  QxTemplateValue versioned;
  ASSERT_TRUE(parser_.EvalUncEnum("\"UncEnum|" + source + "\"", versioned));
  EXPECT_TRUE(
      versioned.text.View().starts_with("[UNCINFO|SOURCE=" + std::string(upper) + "|AGENTVERSION="))
      << versioned.text.c_str();

  const QxTemplateValue bare = Eval("UncEnum|noinfo|NOCDATA|NOENCODE|" + source);
  EXPECT_EQ(bare.text, "a < b & c");
  EXPECT_FALSE(bare.raw);

  EXPECT_EQ(Eval("UncEnum|NOINFO").text, "(failed)");
  EXPECT_EQ(Eval("UncEnum|SOURCE=" + std::string(run_.Folder().Path("none.txt"))).text, "(failed)");
}

TEST_F(ValueCommands, UncEnumContentIsEscapedOnceInANestedExpression) {
  const QxStr text = run_.Folder().Write("text.txt", "a < b & c");
  const QxStr markup = run_.Folder().Write("markup.txt", "<VALUE>from the file</VALUE>");
  const auto nested = [](const QxStr& path, const char* more) {
    return "<SCRIPT>UncEnum|NOINFO" + std::string(more) + "|SOURCE=" + std::string(path) +
           "</SCRIPT>";
  };
  ASSERT_TRUE(run_.Run(
      "<VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH><HOST>h</HOST><LOCALNAMESPACEPATH>"
      "<NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></NAMESPACEPATH><INSTANCENAME "
      "CLASSNAME=\"Lit\"><KEYBINDING NAME=\"Name\"><KEYVALUE>k</KEYVALUE></KEYBINDING>"
      "</INSTANCENAME></INSTANCEPATH><INSTANCE CLASSNAME=\"Lit\">"
      "<PROPERTY NAME=\"Text\" TYPE=\"string\"><VALUE>" +
      nested(text, "") +
      "</VALUE>"
      "</PROPERTY><PROPERTY NAME=\"Markup\" TYPE=\"string\">" +
      nested(markup, "|NOENCODE") + "</PROPERTY></INSTANCE></VALUE.OBJECTWITHPATH>"))
      << run_.Errors().c_str();
  const auto issue = run_.Issue();
  ASSERT_TRUE(issue);
  ASSERT_EQ(issue->GetInstanceCount(), 1);
  EXPECT_EQ(ValueOf(*issue->GetInstances()[0], "Text"), "a < b & c");
  // Without escaping the content is the property's own markup.
  EXPECT_EQ(ValueOf(*issue->GetInstances()[0], "Markup"), "from the file");
}

TEST_F(ValueCommands, UncEnumInAPropertyStaysDataInTheReport) {
  const QxStr path = run_.Folder().Write("evil.txt", "]]></VALUE></PROPERTY><PROPERTY NAME=\"X\">");
  ASSERT_TRUE(
      run_.Run("<SCRIPT><CLASS CLASSNAME=\"C\"><PROPERTY PROPNAME=\"Raw\">UncEnum|NOINFO|"
               "NOENCODE|SOURCE=" +
               std::string(path) + "</PROPERTY></CLASS></SCRIPT>"));
  const auto issue = run_.Issue();
  ASSERT_TRUE(issue);
  ASSERT_EQ(issue->GetInstanceCount(), 1);
  EXPECT_EQ(ValueOf(*issue->GetInstances()[0], "Raw"),
            "]]></VALUE></PROPERTY><PROPERTY NAME=\"X\">");
  EXPECT_EQ(ValueOf(*issue->GetInstances()[0], "X"), "(none)");
}

TEST(UncEnumAtAUrl, FetchesItsSourceAsWritten) {
  TestHttpServer server;
  TestContext context;
  QxInitHttpTransport();
  WriteFileBytes(server.Files("CaseSensitive.txt"), "from <the> server");
  TemplateRun run;
  CKlTempParser parser(run.Tree(), run.Summary());
  QxTemplateValue value;
  ASSERT_TRUE(parser.EvalUncEnum(
      "UncEnum|NOVERSION|SOURCE=" + std::string(server.HttpUrl("files/CaseSensitive.txt")), value));
  QxStr header = server.HttpUrl("files/CaseSensitive.txt");
  header.MakeUpper();
  EXPECT_EQ(value.text, "[UNCINFO|NOVERSION|SOURCE=" + header + "]\nfrom &lt;the&gt; server");
}

class ConnectionCommands : public ValueCommands {
 protected:
  ConnectionCommands() {
    WSADATA data;
    WSAStartup(MAKEWORD(1, 1), &data);
  }
  ~ConnectionCommands() override { WSACleanup(); }

  // A loopback port that listens, or with `listen` false one that refuses.
  int OpenPort(bool listen) {
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    int size = sizeof(address);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    if (listen) {
      ::listen(listener_, SOMAXCONN);
    } else {
      closesocket(std::exchange(listener_, INVALID_SOCKET));
    }
    return ntohs(address.sin_port);
  }

  void TearDown() override {
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
  }

  SOCKET listener_ = INVALID_SOCKET;
};

TEST_F(ConnectionCommands, TestConnectTellsWhetherAPortTakesAConnection) {
  const int open = OpenPort(true);
  const QxTemplateValue answered = Eval("TestConnect|127.0.0.1|" + std::to_string(open) + "|5000");
  EXPECT_EQ(answered.text, "1");
  EXPECT_EQ(answered.type, "uint32");
  closesocket(std::exchange(listener_, INVALID_SOCKET));

  const int closed = OpenPort(false);
  EXPECT_EQ(Eval("TestConnect|127.0.0.1|" + std::to_string(closed) + "|5000").text, "0");
  EXPECT_EQ(Eval("TestConnect").text, "0");
}

bool timer_ran = false;
void CALLBACK MarkTimerRan(HWND, UINT, UINT_PTR, DWORD) { timer_ran = true; }

TEST_F(ConnectionCommands, ASlowConnectionIsAbandonedAtItsTimeOut) {
  const int port = OpenPort(false);
  // A listener that accepts nothing and whose queue is full lets further attempts hang.
  listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = inet_addr("127.0.0.1");
  address.sin_port = htons(static_cast<u_short>(port));
  ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(listen(listener_, 0), 0);
  std::vector<SOCKET> queued;
  for (int index = 0; index < 4; ++index) {
    queued.push_back(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    u_long non_blocking = 1;
    ioctlsocket(queued.back(), FIONBIO, &non_blocking);
    connect(queued.back(), reinterpret_cast<sockaddr*>(&address), sizeof(address));
  }
  Sleep(200);
  // The page's thread goes on handling its messages while it waits.
  timer_ran = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 1, MarkTimerRan);
  const DWORD start = GetTickCount();
  EXPECT_EQ(Eval("TestConnect|127.0.0.1|" + std::to_string(port) + "|500").text, "0");
  // It waited for the attempt, and no longer than its time-out.
  const DWORD waited = GetTickCount() - start;
  KillTimer(nullptr, timer);
  EXPECT_TRUE(timer_ran);
  EXPECT_GE(waited, 400u);
  EXPECT_LT(waited, 2000u);
  for (const SOCKET socket : queued) closesocket(socket);
}

TEST(CommandTimeout, IsTheDefaultForNoneAndBounded) {
  const struct {
    const char* field;
    DWORD milliseconds;
  } cases[] = {{"", 10000},
               {"0", 10000},
               {"-1", 10000},
               {"-5000", 10000},
               {"2000", 2000},
               {"60000", 60000},
               {"2147483647", 60000},
               {"4294967297", 60000},
               {"99999999999999999999", 60000},
               {"-4294967297", 10000},
               {" +1500ms", 1500}};
  for (const auto& entry : cases)
    EXPECT_EQ(QxCommandTimeout(entry.field, 10000), entry.milliseconds) << entry.field;
}

// A stand-in echo that is answered only once the page's thread has handled a message of its own.
UniqueHandle page_handled_a_message;

void CALLBACK AnswerTheEcho(HWND, UINT, UINT_PTR, DWORD) { SetEvent(page_handled_a_message.Get()); }

DWORD WINAPI EchoAnsweredByThePage(HANDLE, IPAddr address, void*, WORD, IP_OPTION_INFORMATION*,
                                   void* reply, DWORD, DWORD timeout) {
  if (WaitForSingleObject(page_handled_a_message.Get(), timeout) != WAIT_OBJECT_0) return 0;
  ICMP_ECHO_REPLY echo{};
  echo.Address = address;
  echo.Status = IP_SUCCESS;
  std::memcpy(reply, &echo, sizeof echo);
  return 1;
}

HANDLE WINAPI OpenStandInIcmp() { return reinterpret_cast<HANDLE>(1); }
BOOL WINAPI CloseStandInIcmp(HANDLE) { return TRUE; }

IcmpBinding BindEchoAnsweredByThePage() {
  IcmpBinding binding;
  binding.loaded = true;
  binding.create_file = OpenStandInIcmp;
  binding.send_echo = EchoAnsweredByThePage;
  binding.close_handle = CloseStandInIcmp;
  return binding;
}

TEST_F(ConnectionCommands, PingTestLetsThePagesThreadHandleItsMessagesMeanwhile) {
  page_handled_a_message = UniqueHandle(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  const IcmpCalls windows =
      std::exchange(QxIcmpCalls(), {BindEchoAnsweredByThePage, gethostbyname});
  const UINT_PTR timer = SetTimer(nullptr, 0, 1, AnswerTheEcho);
  EXPECT_EQ(Eval("PingTest|127.0.0.1|64|20000").text, "1");
  KillTimer(nullptr, timer);
  QxIcmpCalls() = windows;
}

TEST_F(ConnectionCommands, PingTestTellsWhetherAHostAnswers) {
  const QxTemplateValue value = Eval("PingTest|127.0.0.1|300|2000|64");
  EXPECT_EQ(value.text, "1");
  EXPECT_EQ(value.type, "uint32");
  EXPECT_EQ(Eval("PingTest").text, "0");
  EXPECT_EQ(Eval("PingTest|no.such.host.invalid").text, "0");
}

}  // namespace
