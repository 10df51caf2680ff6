#include "cross/util/config/network_user.h"

#include "cross/util/base/win32.h"

#include <mutex>

#include "cross/util/base/critical_section.h"
#include "cross/util/base/dynamic_library.h"
#include "cross/util/config/user_identity.h"
#include "cross/util/diagnostics/errors.h"

namespace {

// The NetWare client's directory-services calls, as its library exports them.
using NdsContext = DWORD;
using NdsCreateContext = LONG WINAPI(NdsContext* context);
using NdsGetContext = LONG WINAPI(NdsContext context, int key, void* value);
using NdsWhoAmI = LONG WINAPI(NdsContext context, char* name);
using NdsFreeContext = LONG WINAPI(NdsContext context);

// The VINES client answers with a 16-bit status.
using VnsGetUserName = DWORD WINAPI(char* name);
constexpr DWORD kVnsStatusMask = 0xFFFF;

constexpr int kNdsNameContextKey = 3;
constexpr std::size_t kNdsNameSize = MAX_PATH;

// Both clients install their libraries in the system folder. Loaded by bare name, a library of
// that name in the host's current folder or on its path would run inside the host.
constexpr char kNetWareLibrary[] = "netwin32.dll";
constexpr char kVinesLibrary[] = "vnsapi32.dll";

// A client's library in the system folder, looked for until it is found and then kept for the
// life of the process, so that an entry point found once stays valid.
class NetworkClient {
 public:
  explicit NetworkClient(const char* library) : library_name_(library) {}

  template <class Function>
  Function* Find(const char* name) {
    const std::scoped_lock hold(lock_);
    if (!library_) library_ = DynamicLibrary::LoadSystem(library_name_);
    return library_.Find<Function>(name);
  }

 private:
  const char* const library_name_;
  CriticalSection lock_;
  DynamicLibrary library_;
};

NetworkClient& NetWareClient() {
  static NetworkClient client(kNetWareLibrary);
  return client;
}

NetworkClient& VinesClient() {
  static NetworkClient client(kVinesLibrary);
  return client;
}

bool Succeeded(const char* function, LONG status) {
  if (status == 0) return true;
  QxRaiseError(kErrNovell, function, status);
  return false;
}

QxStr UserFromDistinguishedName(std::string_view name, std::size_t size) {
  const std::size_t equals = name.find('=');
  if (equals != std::string_view::npos) name.remove_prefix(equals + 1);
  return size ? CutToLength(name, size - 1) : std::string_view();
}

}  // namespace

std::optional<QxStr> QwGetNdsUserName(std::size_t size) {
  NetworkClient& client = NetWareClient();
  NdsCreateContext* create_context = client.Find<NdsCreateContext>("NWDSCreateContextHandle");
  NdsGetContext* get_context = client.Find<NdsGetContext>("NWDSGetContext");
  NdsWhoAmI* who_am_i = client.Find<NdsWhoAmI>("NWDSWhoAmI");
  NdsFreeContext* free_context = client.Find<NdsFreeContext>("NWDSFreeContext");
  if (!create_context || !get_context || !who_am_i || !free_context) return std::nullopt;

  NdsContext context = 0;
  if (!Succeeded("NWDSCreateContextHandle", create_context(&context))) return std::nullopt;
  char name_context[kNdsNameSize] = {};
  char name[kNdsNameSize] = {};
  const bool found =
      Succeeded("NWDSGetContext", get_context(context, kNdsNameContextKey, name_context)) &&
      Succeeded("NWDSWhoAmI", who_am_i(context, name));
  free_context(context);
  if (!found) return std::nullopt;
  name[kNdsNameSize - 1] = '\0';
  return UserFromDistinguishedName(name, size);
}

std::optional<QxStr> QwGetVinesUserName() {
  VnsGetUserName* get_user_name = VinesClient().Find<VnsGetUserName>("VnsGetUserName");
  if (!get_user_name) return std::nullopt;
  char name[kMaxUserName] = {};
  if ((get_user_name(name) & kVnsStatusMask) != 0) return std::nullopt;
  name[kMaxUserName - 1] = '\0';
  return QxStr(name);
}
