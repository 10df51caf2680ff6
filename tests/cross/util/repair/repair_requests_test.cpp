#include "cross/util/repair/repair_requests.h"

#include "cross/util/repair/repair_channel.h"
#include "cross/util/repair/repair_job.h"
#include "cross/util/system/run_flags.h"
#include "cross/util/text/hex.h"
#include "tests/support/stand_in_service.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"

namespace {

const QxStr kLongest(static_cast<char>('p'), MAX_PATH);
const QxStr kTooLong = kLongest + "p";

class RepairRequests : public testing::Test {
 protected:
  const QxStr provider_ = NewProviderId();
  const TestContext context_{{"ProviderId", provider_}};
  const TestRegistry registry_;
};

bool SetValue(std::string_view name, std::string_view data) {
  return QwRepairRegistryRequest(QwRepairCommand::kSetRegistry, QwRepairRegistryTarget::kValue,
                                 HKEY_LOCAL_MACHINE, "SOFTWARE\\Fixture", name, REG_BINARY,
                                 AsBytes(data));
}

// Each request of every kind, and the fields that the service should read from its record.
struct Sent {
  const char* label;
  bool (*send)();
  RequestFields fields;
};

const Sent kEveryKind[] = {
    {"copy",
     [] { return QwRepairCopyFile("C:\\from.txt", kLongest); },
     {{"command", "0"}, {"size", "788"}, {"path", "C:\\from.txt"}, {"second", kLongest.c_str()}}},
    {"delete",
     [] { return QwRepairDeleteFile("C:\\gone.txt"); },
     {{"command", "1"}, {"size", "788"}, {"path", "C:\\gone.txt"}, {"second", ""}}},
    {"directory",
     [] { return QwRepairCreateDirectory("C:\\made"); },
     {{"command", "4"}, {"size", "788"}, {"path", "C:\\made"}}},
    {"set value",
     [] {
       return QwRepairRegistryRequest(QwRepairCommand::kSetRegistry, QwRepairRegistryTarget::kValue,
                                      HKEY_LOCAL_MACHINE, "SOFTWARE\\Fixture", "greeting", REG_SZ,
                                      AsBytes(std::string_view("hi", 3)));
     },
     {{"command", "2"},
      {"size", "4912"},
      {"target", "0"},
      {"root", "02000080"},
      {"key", "SOFTWARE\\Fixture"},
      {"name", "greeting"},
      {"type", "1"},
      {"datasize", "3"},
      {"data", "686900"}}},
    {"delete key",
     [] {
       return QwRepairRegistryRequest(QwRepairCommand::kDeleteRegistry,
                                      QwRepairRegistryTarget::kKey, HKEY_CURRENT_USER,
                                      "Software\\Fixture", "", REG_SZ, AsBytes("ignored"));
     },
     {{"command", "3"},
      {"size", "4912"},
      {"target", "1"},
      {"root", "01000080"},
      {"key", "Software\\Fixture"},
      {"name", ""},
      {"type", "0"},
      {"datasize", "0"}}},
    {"job",
     [] {
       QwRepairJob job;
       return job.Run({"fix.exe /all", "C:\\out.txt", "C:\\err.txt", "C:\\work", kRunWait}) == 0u &&
              job.GetJobId() == 1234;
     },
     {{"command", "7"},
      {"size", "5416"},
      {"commandline", "fix.exe /all"},
      {"output", "C:\\out.txt"},
      {"error", "C:\\err.txt"},
      {"directory", "C:\\work"},
      {"flags", "0x60"}}},
    {"status",
     [] { return QwRepairJob().QueryStatus(77) == kRepairJobFinished; },
     {{"command", "8"}, {"size", "272"}, {"job", "77"}}},
};

void ExpectEveryKindArrives(const StandInService& service, const char* form) {
  for (const Sent& sent : kEveryKind) {
    SCOPED_TRACE(sent.label);
    const std::size_t before = service.Requests().size();
    EXPECT_TRUE(sent.send());
    const std::vector<RequestFields> requests = service.Requests();
    ASSERT_EQ(requests.size(), before + 1);
    RequestFields expected = sent.fields;
    // Every record goes with its stamp cleared, zero-filled, and with digests that the service
    // rebuilds from the stamp.
    expected.insert(
        {{"via", "pipe"}, {"form", form}, {"stamp", "0"}, {"fill", "clean"}, {"digest", "ok"}});
    RequestFields got = requests.back();
    if (QxStr(form) == "encrypted") {
      // The frame padded to whole blocks, a block of padding, and the length before them.
      const std::size_t frame = 8 + std::stoul(got["size"]);
      EXPECT_EQ(std::stoul(got["message"]), 4 + (frame + 15) / 16 * 16 + 16);
      if (got["command"] == "0") {
        EXPECT_EQ(got["message"], "820");
      }
    }
    for (const auto& [name, value] : expected) EXPECT_EQ(got[name], value) << name;
  }
}

TEST_F(RepairRequests, RecordsArriveAsLaidOut) {
  const StandInService service(provider_, "pipe");
  ExpectEveryKindArrives(service, "plain");
}

TEST_F(RepairRequests, RecordsArriveEncryptedFromTheSecondLevel) {
  const KeyLibraryFolder keys;
  const StandInService service(provider_,
                               "pipe capability=2 capability=3 key=" + keys.LibraryPath());
  ExpectEveryKindArrives(service, "encrypted");
}

TEST_F(RepairRequests, TheSecurityKeyCanTurnEncryptionOff) {
  const KeyLibraryFolder keys;
  const StandInService service(provider_, "pipe capability=2 key=" + keys.LibraryPath());
  const struct {
    const char* value;  // Null: none.
    const char* form;
  } cases[] = {
      {nullptr, "encrypted"},  {"false", "plain"},    {"False", "encrypted"},
      {"false ", "encrypted"}, {"fals", "encrypted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "missing");
    if (c.value)
      SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantrell\\Security", "auth_encrypt_packet",
                   c.value);
    EXPECT_TRUE(QwRepairDeleteFile("C:\\gone.txt"));
    EXPECT_EQ(service.Requests().back().at("form"), c.form);
  }
}

// A day: a client that kept to the default minute would be refused.
constexpr DWORD kLongPeriod = 86400000;
constexpr char kMask[] = "0123456789abcdef";

void SetRepairSettings(const QxStr& provider_id) {
  const QxStr key = "SOFTWARE\\Vantrell\\ProviderList\\" + provider_id + "\\RepairService";
  SetRegDword(HKEY_LOCAL_MACHINE, key, "StampPeriod", kLongPeriod);
  SetRegData(HKEY_LOCAL_MACHINE, key, "PacketKeyMask", REG_BINARY, kMask);
}

TEST_F(RepairRequests, SettingsGiveThePeriodAndTheKeyMask) {
  const KeyLibraryFolder keys;
  const QxStr service_options =
      QxStr::Format("pipe capability=2 period=%lu key=%s", kLongPeriod, keys.LibraryPath().c_str());
  SetRepairSettings(provider_);
  {
    const StandInService service(provider_,
                                 service_options + " mask=" + QwBytesToHex(AsBytes(kMask)));
    EXPECT_TRUE(QwRepairDeleteFile("C:\\gone.txt"));
    EXPECT_EQ(service.Requests().back().at("digest"), "ok");
  }
  // A service that keeps to the default mask can't read the message.
  const StandInService service(provider_, service_options);
  EXPECT_FALSE(QwRepairDeleteFile("C:\\gone.txt"));
  EXPECT_EQ(service.Requests().back().at("form"), "unreadable");
}

TEST_F(RepairRequests, WithoutTheKeyLibraryNothingIsSent) {
  const KeyLibraryFolder keys(false);
  const StandInService service(provider_, "pipe capability=2 key=" + keys.LibraryPath());
  EXPECT_FALSE(QwRepairDeleteFile("C:\\gone.txt"));
  EXPECT_EQ(QwSendRepairRequest({QwRepairCommand::kDeleteFile, {}}), std::nullopt);
  EXPECT_TRUE(service.Requests().empty());
}

TEST_F(RepairRequests, LargeDataNeedsTheFirstLevel) {
  const std::string data(5000, 'd');
  {
    const StandInService service(provider_, "pipe capability=1");
    EXPECT_TRUE(SetValue("big", data));
    const RequestFields got = service.Requests().back();
    EXPECT_EQ(got.at("command"), "15");
    EXPECT_EQ(got.at("size"), "9008");
    EXPECT_EQ(got.at("datasize"), "5000");
    EXPECT_EQ(got.at("data"), QwBytesToHex(AsBytes(data)));
    EXPECT_EQ(got.at("digest"), "ok");
    EXPECT_EQ(got.at("fill"), "clean");
    // The large record is for setting, and has room for 8193 bytes.
    EXPECT_TRUE(SetValue("fits", std::string(8193, 'd')));
    EXPECT_FALSE(QwRepairRegistryRequest(QwRepairCommand::kDeleteRegistry,
                                         QwRepairRegistryTarget::kValue, HKEY_LOCAL_MACHINE,
                                         "SOFTWARE\\Fixture", "big", REG_BINARY, AsBytes(data)));
    EXPECT_FALSE(SetValue("huge", std::string(8194, 'd')));
    EXPECT_EQ(service.Requests().size(), 2u);
  }
  const TestContext other{{"ProviderId", NewProviderId()}};
  const StandInService service(ZkcGetContextValue("ProviderId"), "pipe");
  EXPECT_TRUE(SetValue("fits", std::string(4097, 'd')));
  EXPECT_FALSE(SetValue("big", data));
  EXPECT_EQ(service.Requests().size(), 1u);
}

TEST_F(RepairRequests, MissingOrOverlongFieldsAreNeverSent) {
  const StandInService service(provider_, "pipe");
  const auto registry = [](QwRepairCommand command, QwRepairRegistryTarget target,
                           std::string_view key, std::string_view name) {
    return QwRepairRegistryRequest(command, target, HKEY_LOCAL_MACHINE, key, name, REG_SZ, {});
  };
  constexpr auto kSet = QwRepairCommand::kSetRegistry;
  constexpr auto kValue = QwRepairRegistryTarget::kValue;
  constexpr auto kKey = QwRepairRegistryTarget::kKey;
  const QxStr long_line(static_cast<char>('c'), 4097);
  const struct {
    const char* label;
    bool sent;
  } cases[] = {
      {"no path", QwRepairDeleteFile("")},
      {"long path", QwRepairCreateDirectory(kTooLong)},
      {"long destination", QwRepairCopyFile("C:\\a", kTooLong)},
      {"no key", registry(kSet, kKey, "", "")},
      {"long key", registry(kSet, kKey, kTooLong, "")},
      {"value without a name", registry(kSet, kValue, "Software\\a", "")},
      {"long name", registry(kSet, kKey, "Software\\a", kTooLong)},
      {"not a registry command", registry(QwRepairCommand::kCopyFile, kKey, "Software\\a", "")},
      {"long command line", QwRepairJob().Run({long_line, "", "", "", 0}).has_value()},
      {"long output file", QwRepairJob().Run({"fix.exe", kTooLong, "", "", 0}).has_value()},
      {"long directory", QwRepairJob().Run({"fix.exe", "", "", kTooLong}).has_value()},
  };
  for (const auto& c : cases) EXPECT_FALSE(c.sent) << c.label;
  EXPECT_TRUE(service.Requests().empty());
}

TEST_F(RepairRequests, OnlyAWholeReplyOfZeroIsDone) {
  const struct {
    const char* options;
    std::optional<DWORD> reply;
  } cases[] = {
      {"pipe reply=5", 5},
      // Too short to hold a code.
      {"pipe short", std::nullopt},
      // Longer than any reply: the code is at its start.
      {"pipe long", kRepairDone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const TestContext context{{"ProviderId", NewProviderId()}};
    const StandInService service(ZkcGetContextValue("ProviderId"), c.options);
    QwRepairFileRecord record{};
    QwFillRepairField(record.path, "C:\\gone.txt");
    QwSealRepairRecord(record);
    EXPECT_EQ(QwSendRepairRequest({QwRepairCommand::kDeleteFile, QwRecordBytes(record)}), c.reply);
    EXPECT_EQ(QwRepairDeleteFile("C:\\gone.txt"), c.reply == kRepairDone);
    EXPECT_EQ(service.Requests().size(), 2u);
  }
}

TEST_F(RepairRequests, NoServiceNoRequest) {
  EXPECT_FALSE(QwIsRepairServiceRunning(true));
  EXPECT_FALSE(QwOpenRepairServicePipe());
  EXPECT_EQ(QwSendRepairRequest({QwRepairCommand::kDeleteFile, {}}), std::nullopt);
  for (const Sent& sent : kEveryKind) EXPECT_FALSE(sent.send()) << sent.label;
}

// A window of the test's own with the service's title, which must never hear a request.
class OwnServiceWindow {
 public:
  explicit OwnServiceWindow(const QxStr& title) {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = Procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "OwnServiceWindow";
    RegisterClassA(&window_class);
    window_ = CreateWindowExA(0, window_class.lpszClassName, title.c_str(), WS_OVERLAPPED, 0, 0, 10,
                              10, nullptr, nullptr, window_class.hInstance, nullptr);
    heard = 0;
  }
  ~OwnServiceWindow() { DestroyWindow(window_); }

  static inline int heard = 0;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COPYDATA) return ++heard, 0;
    return DefWindowProcA(window, message, wparam, lparam);
  }

  HWND window_;
};

TEST_F(RepairRequests, WithoutAPipeTheServiceWindowHearsPlainRecords) {
  const OwnServiceWindow own("__RepairService__" + provider_);
  const KeyLibraryFolder keys;
  {
    const StandInService service(provider_,
                                 "window capability=2 reply=0 key=" + keys.LibraryPath());
    ASSERT_FALSE(QwOpenRepairServicePipe());
    EXPECT_TRUE(QwRepairCopyFile("C:\\from.txt", "C:\\to.txt"));
    const RequestFields got = service.Requests().back();
    EXPECT_EQ(got.at("via"), "window");
    EXPECT_EQ(got.at("form"), "plain");
    EXPECT_EQ(got.at("size"), "788");
    EXPECT_EQ(got.at("second"), "C:\\to.txt");
    EXPECT_EQ(got.at("digest"), "ok");
  }
  {
    // The window alone is not enough: the service's mutex says that it runs.
    const StandInService service(provider_, "window nomutex");
    EXPECT_FALSE(QwRepairCopyFile("C:\\from.txt", "C:\\to.txt"));
    EXPECT_TRUE(service.Requests().empty());
  }
  EXPECT_EQ(OwnServiceWindow::heard, 0);
}

}  // namespace
