// Plays the agent's repair service for the client's tests, as the real one speaks: on a named pipe
// and through a window that takes WM_COPYDATA, with capability mutexes. It checks every record's
// freshness digests, decrypts encrypted frames, and writes one line for each request it gets, the
// fields read at their offsets, before it replies.
//
//   repair_service PROVIDER LOG [OPTION...]
//     service             runs under the service manager as "__RepairService__PROVIDER",
//                         with its window on the interactive desktop
//     instance=NAME       names its events (PROVIDER when not given)
//     pipe, window        the ways it listens (both when neither is given)
//     hang=MS             its window answers each request only after MS milliseconds
//     nomutex             without the service mutex
//     capability=N        makes the capability mutex of level N; may repeat
//     key=PATH mask=HEX period=MS   what it derives the key and the stamps from
//     reply=N             the reply to file and registry requests (0)
//     short, long         replies of 2 bytes, or of 300 bytes that start with the code
//     job=N running=N final=N result=N   the job id, how often a job is still running, its
//                         status after that (3, finished), and its exit code
//
// It sets the event "Global\repair_service_ready_NAME" once it listens, and ends when the event
// "Global\repair_service_stop_NAME" is set.
#include "cross/util/base/win32.h"

#include <openssl/aes.h>
#include <openssl/md5.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr DWORD kBadDigest = 13;
constexpr DWORD kMalformed = 87;

struct Options {
  std::string provider;
  std::string log;
  std::string instance;
  bool service = false;
  DWORD hang = 0;
  bool pipe = false;
  bool window = false;
  bool mutex = true;
  std::vector<unsigned> capabilities;
  std::string key_library;
  unsigned char mask[16] = {0x5a, 0x17, 0xc3, 0x8e, 0x21, 0x9b, 0x44, 0xf0,
                            0x6d, 0x02, 0xb9, 0x7e, 0x35, 0xe8, 0x91, 0x4c};
  DWORD period = 60000;
  DWORD reply = 0;
  std::size_t reply_size = 4;
  DWORD job = 1234;
  int running = 0;
  DWORD final_status = 3;
  DWORD result = 0;
};

Options options;
CRITICAL_SECTION lock;
HANDLE stop = nullptr;
std::map<DWORD, int> status_queries;

std::string ServiceName() { return "__RepairService__" + options.provider; }

std::uint32_t U32(const std::vector<unsigned char>& bytes, std::size_t offset) {
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

std::string Hex(const unsigned char* bytes, std::size_t size) {
  std::string text;
  char digits[3];
  for (std::size_t i = 0; i < size; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    text += digits;
  }
  return text;
}

// Reads records as the service does, noting any byte that should be zero and is not.
class Record {
 public:
  explicit Record(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

  std::size_t Size() const { return bytes_.size(); }
  std::uint32_t Number(std::size_t offset) const { return U32(bytes_, offset); }

  std::string Text(std::size_t offset, std::size_t size) {
    const char* start = reinterpret_cast<const char*>(bytes_.data() + offset);
    const std::size_t length = strnlen(start, size);
    if (length == size) clean_ = false;
    Zeros(offset + length, size - length);
    return std::string(start, length);
  }

  void Zeros(std::size_t offset, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) clean_ = clean_ && bytes_[offset + i] == 0;
  }

  // The digest of the bytes before `length`, written as text at `digest`, for the stamp of this
  // period or of the one before.
  bool DigestMatches(std::size_t length, std::size_t digest, std::size_t field) {
    const std::string written = Text(digest, field);
    const DWORD now = GetTickCount() / options.period * options.period;
    for (const DWORD stamp : {now, now - options.period}) {
      std::vector<unsigned char> copy = bytes_;
      std::memcpy(copy.data(), &stamp, sizeof stamp);
      unsigned char md5[MD5_DIGEST_LENGTH];
      MD5(copy.data(), length, md5);
      if (Hex(md5, sizeof md5) == written) return true;
    }
    return false;
  }

  const unsigned char* At(std::size_t offset) const { return bytes_.data() + offset; }
  bool Clean() const { return clean_; }

 private:
  std::vector<unsigned char> bytes_;
  bool clean_ = true;
};

struct Outcome {
  std::string line;
  DWORD reply;
};

void AddField(std::string& line, const char* name, const std::string& value) {
  line += '\t';
  line += name;
  line += '=';
  line += value;
}

std::string Number(unsigned long value) { return std::to_string(value); }

// The registry records differ only in the size of their data.
void ReadRegistry(Record& record, std::string& line, std::size_t data_field, bool& digest_ok) {
  const std::size_t size_offset = 540 + data_field + 3;
  const std::size_t digest_offset = size_offset + 4;
  AddField(line, "target", Number(*record.At(4)));
  record.Zeros(5, 3);
  AddField(line, "root", Hex(record.At(8), 4));
  AddField(line, "key", record.Text(12, 261));
  AddField(line, "name", record.Text(273, 261));
  record.Zeros(534, 2);
  AddField(line, "type", Number(record.Number(536)));
  const std::uint32_t data_size = record.Number(size_offset);
  AddField(line, "datasize", Number(data_size));
  if (data_size <= data_field) {
    AddField(line, "data", Hex(record.At(540), data_size));
    record.Zeros(540 + data_size, data_field + 3 - data_size);
  }
  digest_ok = record.DigestMatches(digest_offset, digest_offset, 264);
  record.Zeros(digest_offset + 264, 4);
}

// `message` is the size of an encrypted message, 0 for a plain one.
Outcome Handle(const char* via, std::size_t message, DWORD command,
               std::vector<unsigned char> bytes) {
  static const std::map<DWORD, std::size_t> kSizes = {{0, 788},  {1, 788},  {2, 4912}, {3, 4912},
                                                      {4, 788},  {7, 5416}, {8, 272},  {9, 272},
                                                      {10, 272}, {15, 9008}};
  Record record(std::move(bytes));
  std::string line;
  AddField(line, "via", via);
  AddField(line, "form", message ? "encrypted" : "plain");
  if (message) AddField(line, "message", Number(message));
  AddField(line, "command", Number(command));
  AddField(line, "size", Number(record.Size()));
  const auto expected = kSizes.find(command);
  if (expected == kSizes.end() || expected->second != record.Size()) {
    return {line.substr(1), kMalformed};
  }
  AddField(line, "stamp", Number(record.Number(0)));

  bool digest_ok = false;
  DWORD reply = options.reply;
  switch (command) {
    case 0:
    case 1:
    case 4:
      AddField(line, "path", record.Text(4, 261));
      AddField(line, "second", record.Text(265, 261));
      digest_ok = record.DigestMatches(526, 526, 262);
      break;
    case 2:
    case 3: ReadRegistry(record, line, 4097, digest_ok); break;
    case 15: ReadRegistry(record, line, 8193, digest_ok); break;
    case 7: {
      const bool stamp_ok = record.DigestMatches(4, 4, 261);
      AddField(line, "commandline", record.Text(265, 4097));
      AddField(line, "output", record.Text(4362, 261));
      AddField(line, "error", record.Text(4623, 261));
      AddField(line, "directory", record.Text(4884, 261));
      record.Zeros(5145, 3);
      char flags[16];
      std::snprintf(flags, sizeof flags, "0x%x", record.Number(5148));
      AddField(line, "flags", flags);
      digest_ok = stamp_ok && record.DigestMatches(5152, 5152, 264);
      reply = options.job;
      break;
    }
    default: {
      const DWORD job = record.Number(4);
      AddField(line, "job", Number(job));
      digest_ok = record.DigestMatches(8, 8, 264);
      if (command == 8) reply = status_queries[job]++ < options.running ? 2 : options.final_status;
      if (command == 9) reply = options.result;
      if (command == 10) reply = 0;
      break;
    }
  }
  AddField(line, "fill", record.Clean() ? "clean" : "dirty");
  AddField(line, "digest", digest_ok ? "ok" : "bad");
  return {line.substr(1), digest_ok ? reply : kBadDigest};
}

void Log(const std::string& line) {
  EnterCriticalSection(&lock);
  if (FILE* file = std::fopen(options.log.c_str(), "ab")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
  LeaveCriticalSection(&lock);
}

DWORD Serve(const char* via, std::size_t message, DWORD command, std::vector<unsigned char> bytes) {
  EnterCriticalSection(&lock);
  const Outcome outcome = Handle(via, message, command, std::move(bytes));
  LeaveCriticalSection(&lock);
  Log(outcome.line);
  return outcome.reply;
}

// The key as the client derives it: the library's bytes and the mask, up to the first zero byte.
bool PacketKey(unsigned char key[16]) {
  unsigned char seed[17] = {};
  HMODULE library = LoadLibraryA(options.key_library.c_str());
  if (!library) return false;
  using GetKey = void WINAPI(unsigned char*);
  if (auto get_key = reinterpret_cast<GetKey*>(
          reinterpret_cast<void*>(GetProcAddress(library, "GetEncryptKey")))) {
    get_key(seed);
  }
  bool ended = false;
  for (int i = 0; i < 16; ++i) {
    key[i] = ended ? 0 : seed[i] ^ options.mask[i];
    ended = ended || key[i] == 0;
  }
  return true;
}

// The frame, or empty when the message does not decrypt to a padded frame.
std::vector<unsigned char> Decrypt(const std::vector<unsigned char>& message) {
  unsigned char key[16];
  if (!PacketKey(key)) return {};
  AES_KEY schedule;
  AES_set_decrypt_key(key, 128, &schedule);
  std::vector<unsigned char> plain(message.size() - 4);
  unsigned char iv[16] = {};
  AES_cbc_encrypt(message.data() + 4, plain.data(), plain.size(), &schedule, iv, AES_DECRYPT);
  for (std::size_t i = plain.size() - 16; i < plain.size(); ++i) {
    if (plain[i] != 16) return {};
  }
  plain.resize(plain.size() - 16);
  if (plain.size() < 8 || U32(plain, 4) + 8 > plain.size()) return {};
  // Zeros pad the frame to whole blocks, and nothing else.
  const std::size_t frame = U32(plain, 4) + 8;
  if (plain.size() != (frame + 15) / 16 * 16) return {};
  for (std::size_t i = frame; i < plain.size(); ++i) {
    if (plain[i] != 0) return {};
  }
  plain.resize(frame);
  return plain;
}

std::vector<unsigned char> ReadMessage(HANDLE pipe) {
  std::vector<unsigned char> message;
  unsigned char buffer[4096];
  for (;;) {
    DWORD read = 0;
    const BOOL done = ReadFile(pipe, buffer, sizeof buffer, &read, nullptr);
    message.insert(message.end(), buffer, buffer + read);
    if (done) return message;
    if (GetLastError() != ERROR_MORE_DATA) return {};
  }
}

DWORD ServeMessage(const std::vector<unsigned char>& message) {
  if (message.size() >= 8 && U32(message, 4) + 8 == message.size()) {
    return Serve("pipe", 0, U32(message, 0),
                 std::vector<unsigned char>(message.begin() + 8, message.end()));
  }
  if (message.size() >= 36 && U32(message, 0) + 4 == message.size() && U32(message, 0) % 16 == 0) {
    const std::vector<unsigned char> frame = Decrypt(message);
    if (!frame.empty()) {
      return Serve("pipe", message.size(), U32(frame, 0),
                   std::vector<unsigned char>(frame.begin() + 8, frame.end()));
    }
  }
  Log("via=pipe\tform=unreadable\tsize=" + Number(message.size()));
  return kMalformed;
}

HANDLE CreatePipeInstance() {
  const std::string name = "\\\\.\\pipe\\__RepairService_Pipe__" + options.provider;
  return CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX,
                          PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
                          PIPE_UNLIMITED_INSTANCES, 65536, 65536, 0, nullptr);
}

// The next instance listens before a request is served, so that a client never finds the pipe
// missing between two requests.
DWORD WINAPI ServePipe(void* first) {
  HANDLE next = first;
  for (;;) {
    HANDLE pipe = next;
    const bool connected =
        ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
    next = CreatePipeInstance();
    if (connected) {
      const std::vector<unsigned char> message = ReadMessage(pipe);
      if (!message.empty()) {
        std::vector<unsigned char> reply(options.reply_size, 0xEE);
        const DWORD code = ServeMessage(message);
        std::memcpy(reply.data(), &code, std::min(reply.size(), sizeof code));
        DWORD written = 0;
        WriteFile(pipe, reply.data(), reply.size(), &written, nullptr);
        FlushFileBuffers(pipe);
      }
      DisconnectNamedPipe(pipe);
    }
    CloseHandle(pipe);
    if (next == INVALID_HANDLE_VALUE) return 1;
  }
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_COPYDATA) return DefWindowProcA(window, message, wparam, lparam);
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
  const auto* bytes = static_cast<const unsigned char*>(data->lpData);
  const DWORD reply =
      Serve("window", 0, data->dwData, std::vector<unsigned char>(bytes, bytes + data->cbData));
  if (options.hang) WaitForSingleObject(stop, options.hang);
  return reply;
}

bool ParseOptions(int argc, char** argv) {
  if (argc < 3) return false;
  options.provider = argv[1];
  options.log = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    const std::size_t equals = option.find('=');
    const std::string name = option.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
    const DWORD number = std::strtoul(value.c_str(), nullptr, 0);
    if (name == "service")
      options.service = true;
    else if (name == "instance")
      options.instance = value;
    else if (name == "hang")
      options.hang = number;
    else if (name == "pipe")
      options.pipe = true;
    else if (name == "window")
      options.window = true;
    else if (name == "nomutex")
      options.mutex = false;
    else if (name == "capability")
      options.capabilities.push_back(number);
    else if (name == "key")
      options.key_library = value;
    else if (name == "period")
      options.period = number;
    else if (name == "reply")
      options.reply = number;
    else if (name == "short")
      options.reply_size = 2;
    else if (name == "long")
      options.reply_size = 300;
    else if (name == "job")
      options.job = number;
    else if (name == "running")
      options.running = number;
    else if (name == "final")
      options.final_status = number;
    else if (name == "result")
      options.result = number;
    else if (name == "mask" && value.size() == 32) {
      for (int b = 0; b < 16; ++b) {
        options.mask[b] = std::strtoul(value.substr(2 * b, 2).c_str(), nullptr, 16);
      }
    } else {
      return false;
    }
  }
  if (!options.pipe && !options.window) options.pipe = options.window = true;
  if (options.instance.empty()) options.instance = options.provider;
  return true;
}

std::string EventName(const char* role) {
  return std::string("Global\\repair_service_") + role + "_" + options.instance;
}

// Listens until the stop event is set.
void Run() {
  const std::string service = ServiceName();
  if (options.mutex) CreateMutexA(nullptr, FALSE, ("Global\\" + service).c_str());
  for (const unsigned level : options.capabilities) {
    char name[MAX_PATH];
    std::snprintf(name, sizeof name, "Global\\%s_Capability_%x", service.c_str(), level);
    CreateMutexA(nullptr, FALSE, name);
  }

  if (options.pipe) {
    CreateThread(nullptr, 0, ServePipe, CreatePipeInstance(), 0, nullptr);
  }
  if (options.window) {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = WindowProcedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "RepairServiceStandIn";
    RegisterClassA(&window_class);
    CreateWindowExA(0, window_class.lpszClassName, service.c_str(), WS_OVERLAPPED, 0, 0, 10, 10,
                    nullptr, nullptr, window_class.hInstance, nullptr);
  }
  if (HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, EventName("ready").c_str())) {
    SetEvent(ready);
  }
  while (MsgWaitForMultipleObjects(1, &stop, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
}

SERVICE_STATUS_HANDLE service_status = nullptr;

void ReportState(DWORD state) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  SetServiceStatus(service_status, &status);
}

DWORD WINAPI ServiceControl(DWORD control, DWORD, void*, void*) {
  if (control == SERVICE_CONTROL_STOP) SetEvent(stop);
  return NO_ERROR;
}

// An interactive service: its window is on the user's desktop, where the client looks for it.
void WINAPI ServiceMain(DWORD, char**) {
  service_status = RegisterServiceCtrlHandlerExA(ServiceName().c_str(), ServiceControl, nullptr);
  if (!service_status) return;
  if (HWINSTA station = OpenWindowStationA("WinSta0", FALSE, MAXIMUM_ALLOWED)) {
    SetProcessWindowStation(station);
  }
  if (HDESK desktop = OpenDesktopA("Default", 0, FALSE, MAXIMUM_ALLOWED)) SetThreadDesktop(desktop);
  ReportState(SERVICE_RUNNING);
  Run();
  ReportState(SERVICE_STOPPED);
}

}  // namespace

int main(int argc, char** argv) {
  if (!ParseOptions(argc, argv)) return 2;
  InitializeCriticalSection(&lock);
  stop = CreateEventA(nullptr, TRUE, FALSE, EventName("stop").c_str());
  if (options.service) {
    std::string name = ServiceName();
    const SERVICE_TABLE_ENTRYA table[] = {{name.data(), ServiceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherA(table) ? 0 : 1;
  }
  Run();
  ExitProcess(0);
}
