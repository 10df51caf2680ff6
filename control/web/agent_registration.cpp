#include "control/web/agent_registration.h"

#include "cross/util/com/bstr.h"
#include "cross/util/com/com_ptr.h"
#include "cross/util/com/worker_thread.h"
#include "resources/agent.h"

namespace {

constexpr wchar_t kAgentProgId[] = L"ZkcAgent.Register";

ComPtr<IZkcAgentRegister> CreateAgent() {
  ComPtr<IZkcAgentRegister> agent;
  agent.Create(kAgentProgId, CLSCTX_ALL);
  return agent;
}

}  // namespace

bool RegisterWithAgent(const QxStr& key, const QxStr& identity, IDispatch* control) {
  const ComPtr<IZkcAgentRegister> agent = CreateAgent();
  if (!agent) return false;
  agent->Register(QxAnsiToBSTR(key).Get(), QxAnsiToBSTR(identity).Get(), control);
  return true;
}

bool UnregisterFromAgent(const QxStr& key, const QxStr& identity) {
  const ComPtr<IZkcAgentRegister> agent = CreateAgent();
  if (!agent) return false;
  agent->Unregister(QxAnsiToBSTR(key).Get(), QxAnsiToBSTR(identity).Get());
  return true;
}

QxStr GetThisModulePath() {
  QxStr path;
  path.ReleaseBuffer(GetModuleFileNameA(ThisModule(), path.GetBuffer(MAX_PATH), MAX_PATH));
  return path;
}
