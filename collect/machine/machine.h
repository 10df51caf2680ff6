// The client of this very machine: it runs the fix helper's command lines here.
#pragma once

#include "collect/machine/client.h"

class QxMachine : public QxClient {
 public:
  explicit QxMachine(QxStr agent_name = kDefaultAgentName) : QxClient(std::move(agent_name)) {}

  bool Execute(const QxStr& command_line, const QxStr* path_argument, DWORD options,
               const QxStr* stdout_file, const QxStr* stderr_file) override;
};
