#include "tests/support/child_process.h"

#include "cross/util/base/handle.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

constexpr DWORD kChildTimeout = 60 * 1000;

}  // namespace

ChildResult RunChild(const QxStr& command_line) {
  // A file rather than a pipe, which a process that the child leaves behind would hold open.
  const TestFolder folder;
  const QxStr output_path = folder.Path("output.txt");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  UniqueHandle output(CreateFileA(output_path.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_TRUE(output);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output.Get();
  startup.hStdError = output.Get();
  PROCESS_INFORMATION process{};
  QxStr writable = command_line;
  ChildResult result;
  if (!CreateProcessA(nullptr, writable.GetBuffer(writable.GetLength()), nullptr, nullptr, TRUE, 0,
                      nullptr, nullptr, &startup, &process)) {
    ADD_FAILURE() << "cannot start " << command_line.c_str() << ": " << GetLastError();
    return result;
  }
  const UniqueHandle child(process.hProcess);
  const UniqueHandle thread(process.hThread);
  output.Reset();
  if (WaitForSingleObject(child.Get(), kChildTimeout) != WAIT_OBJECT_0) {
    TerminateProcess(child.Get(), 1);
    ADD_FAILURE() << command_line.c_str() << " did not end";
  }
  GetExitCodeProcess(child.Get(), &result.exit_code);
  result.output = ReadFileBytes(output_path);
  return result;
}

QxStr SystemProgram(const QxStr& name) {
  QxStr folder;
  folder.ReleaseBuffer(GetSystemWow64DirectoryA(folder.GetBuffer(MAX_PATH), MAX_PATH));
  if (folder.IsEmpty()) {
    folder.ReleaseBuffer(GetSystemDirectoryA(folder.GetBuffer(MAX_PATH), MAX_PATH));
  }
  return folder + "\\" + name;
}

ChildResult RunScript(const QxStr& source_path, const QxStr& arguments) {
  return RunChild(QxStr::Format("\"%s\" //nologo \"%s\" %s", SystemProgram("cscript.exe").c_str(),
                                SourcePath(source_path).c_str(), arguments.c_str()));
}
