// A collected tree of fixed facts, to stand for the machine's configuration.
#pragma once

#include "cross/util/base/win32.h"

#include <initializer_list>
#include <memory>

#include "collect/sysinfo/sys_info_collection.h"

struct FactSet {
  QxStr name;
  DWORD type_id;
  QxKVList values;
};

// Collected, so that searches find its sets.
std::unique_ptr<QxSysInfoCollection> MakeFactTree(std::initializer_list<FactSet> sets);
