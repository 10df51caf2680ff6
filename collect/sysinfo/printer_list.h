// The printers, one set per printer, each local or on the network.
#pragma once

#include "cross/util/base/win32.h"

#include <winspool.h>

#include "collect/sysinfo/sys_info_collection.h"

struct QxPrinterFields {
  QxStr type;  // "Local", "Network", or empty when Windows says neither
  QxStr server;
  QxStr port;
};

// Windows NT names a connection's server; Windows 9x names each printer's port.
QxPrinterFields QxDescribePrinter(const PRINTER_INFO_4A& printer);
QxPrinterFields QxDescribePrinter(const PRINTER_INFO_5A& printer);

class QxSysPrinterInfo : public QxSysInfo {
 public:
  explicit QxSysPrinterInfo(QxStr name, QxPrinterFields fields = {})
      : QxSysInfo(std::move(name), kSysInfoPrinter), fields_(std::move(fields)) {}

  void PublishValues() override;
  bool Load(const QxStr& name, const QxKVListMap& sections) override;
  // Drops the value that the platform has no use for: the port on Windows NT, else the server.
  void SetWinNT(bool win_nt) override;

 private:
  QxPrinterFields fields_;
};

// The spooler's entry point, so that a test can play a machine's printers.
struct QxPrinterCalls {
  decltype(EnumPrintersA)* enum_printers = nullptr;
};

// Bound in the spooler once per process.
const QxPrinterCalls& QxGetPrinterCalls();

class QxSysPrinterList : public QxSysInfoCollection {
 public:
  // Without `win_nt` the list asks which platform runs.
  explicit QxSysPrinterList(const QxPrinterCalls& calls = QxGetPrinterCalls(),
                            std::optional<bool> win_nt = std::nullopt)
      : QxSysInfoCollection("Printer", 0), calls_(calls), win_nt_(win_nt) {}

  // Printers that can't be listed are left out; the list always answers true.
  bool Collect() override;
  std::unique_ptr<QxSysInfo> CreateChild(const QxStr& name) override;

 private:
  QxPrinterCalls calls_;
  std::optional<bool> win_nt_;
};
