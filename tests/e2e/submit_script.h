// The submission script of the registered DLL's tests: a report made from the example template and
// sent, without its browser section, to a server.
#pragma once

#include <string>

#include "cross/util/text/qx_str.h"
#include "tests/support/test_folder.h"

struct SubmitRun {
  std::string id;
  std::string outcome;  // "True 201" or "False 500": sent, and what the server answered
  std::string failure;  // the description of the error that the page got
};

// The reports are made in the folder.
SubmitRun RunSubmit(const TestFolder& folder, const QxStr& server_root);
