// A machine whose product directories are in a folder of the test's own, and the stand-in fix
// helper's log of the command lines it was given.
#pragma once

#include <string>
#include <vector>

#include "cross/util/diagnostics/error_list.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"

class MachineFixture : public testing::Test {
 protected:
  MachineFixture() {
    QxClearErrors();
    context_.Set("DirUserServer", folder_.Path("server\\"));
    SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantrell\\ProviderList\\acme\\InstallPaths",
                 "ProgramRoot", folder_.Path("root"));
    SetEnvironmentVariableA("QXFIX_LOG", folder_.Path("fix.log").c_str());
    SetEnvironmentVariableA("QXFIX_RESULT", nullptr);
  }
  ~MachineFixture() override {
    SetEnvironmentVariableA("QXFIX_LOG", nullptr);
    SetEnvironmentVariableA("QXFIX_RESULT", nullptr);
  }

  // One line for each run of the helper, its arguments joined by "|".
  std::vector<std::string> HelperRuns() const {
    std::vector<std::string> runs;
    std::string log = folder_.Read("fix.log");
    for (std::size_t end; (end = log.find('\n')) != std::string::npos; log.erase(0, end + 1)) {
      runs.push_back(log.substr(0, end));
    }
    return runs;
  }

  const TestContext context_{{"ProviderId", "acme"}, {"UserName", "bob"}};
  const TestRegistry registry_;
  const TestFolder folder_;
};
