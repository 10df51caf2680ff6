#include "collect/sysinfo/printer_list.h"

#include <algorithm>
#include <vector>

#include "cross/util/base/dynamic_library.h"
#include "cross/util/system/os_version.h"

namespace {

constexpr DWORD kPrinterBufferBytes = 1024;
constexpr DWORD kNtFlags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
constexpr DWORD kNtLevel = 4;
constexpr DWORD k9xFlags = PRINTER_ENUM_LOCAL;
constexpr DWORD k9xLevel = 5;
constexpr char kLocal[] = "Local";
constexpr char kNetwork[] = "Network";
constexpr char kPort[] = "Port";
constexpr char kServer[] = "Server";

QxStr Text(const char* text) { return text ? QxStr(text) : QxStr(); }

// The entries of one level, read again into a larger buffer when the first is too small.
std::optional<std::vector<BYTE>> EnumeratePrinters(const QxPrinterCalls& calls, DWORD flags,
                                                   DWORD level, DWORD& count) {
  if (!calls.enum_printers) return std::nullopt;
  std::vector<BYTE> buffer(kPrinterBufferBytes);
  DWORD needed = 0;
  count = 0;
  if (calls.enum_printers(flags, nullptr, level, buffer.data(), kPrinterBufferBytes, &needed,
                          &count)) {
    return buffer;
  }
  if (needed <= kPrinterBufferBytes) return std::nullopt;
  buffer.assign(needed, 0);
  count = 0;
  if (!calls.enum_printers(flags, nullptr, level, buffer.data(), needed, &needed, &count)) {
    return std::nullopt;
  }
  return buffer;
}

}  // namespace

QxPrinterFields QxDescribePrinter(const PRINTER_INFO_4A& printer) {
  QxPrinterFields fields;
  if (printer.Attributes & PRINTER_ATTRIBUTE_LOCAL) {
    fields.type = kLocal;
  } else if (printer.Attributes & PRINTER_ATTRIBUTE_NETWORK) {
    fields.type = kNetwork;
    fields.server = Text(printer.pServerName);
  }
  return fields;
}

QxPrinterFields QxDescribePrinter(const PRINTER_INFO_5A& printer) {
  QxPrinterFields fields;
  fields.type = printer.Attributes & PRINTER_ATTRIBUTE_NETWORK ? kNetwork : kLocal;
  fields.port = Text(printer.pPortName);
  return fields;
}

void QxSysPrinterInfo::PublishValues() {
  ClearValues();
  AddValue("Type", fields_.type);
  AddValue(kServer, fields_.server);
  AddValue(kPort, fields_.port);
  QxSysInfo::PublishValues();
}

void QxSysPrinterInfo::SetWinNT(bool win_nt) {
  QxSysInfo::SetWinNT(win_nt);
  RemoveValue(win_nt ? kPort : kServer);
  Rewind();
}

bool QxSysPrinterInfo::Load(const QxStr& name, const QxKVListMap& sections) {
  const QxSectionReader reader(*this, FindSection(name, sections));
  if (!reader.Require("Type", fields_.type)) return false;
  reader.Take(kServer, fields_.server);
  reader.Take(kPort, fields_.port);
  PublishValues();
  return true;
}

const QxPrinterCalls& QxGetPrinterCalls() {
  static const QxPrinterCalls calls = [] {
    static const DynamicLibrary spooler = DynamicLibrary::LoadSystem("WINSPOOL.DRV");
    QxPrinterCalls bound;
    spooler.Bind(bound.enum_printers, "EnumPrintersA");
    return bound;
  }();
  return calls;
}

bool QxSysPrinterList::Collect() {
  const bool nt = win_nt_ ? *win_nt_ : QwIsNT();
  DWORD count = 0;
  const std::optional<std::vector<BYTE>> buffer =
      EnumeratePrinters(calls_, nt ? kNtFlags : k9xFlags, nt ? kNtLevel : k9xLevel, count);
  // Entries beyond the buffer are never read, whatever the count says.
  const std::size_t entry_size = nt ? sizeof(PRINTER_INFO_4A) : sizeof(PRINTER_INFO_5A);
  if (buffer) count = static_cast<DWORD>(std::min<std::size_t>(count, buffer->size() / entry_size));
  for (DWORD index = 0; buffer && index < count; ++index) {
    std::unique_ptr<QxSysPrinterInfo> printer;
    if (nt) {
      const auto& entry = reinterpret_cast<const PRINTER_INFO_4A*>(buffer->data())[index];
      printer =
          std::make_unique<QxSysPrinterInfo>(Text(entry.pPrinterName), QxDescribePrinter(entry));
    } else {
      const auto& entry = reinterpret_cast<const PRINTER_INFO_5A*>(buffer->data())[index];
      printer =
          std::make_unique<QxSysPrinterInfo>(Text(entry.pPrinterName), QxDescribePrinter(entry));
    }
    printer->Collect();
    printer->SetWinNT(nt);
    AddChild(std::move(printer));
  }
  SetCollected(true);
  RewindChildren();
  return true;
}

std::unique_ptr<QxSysInfo> QxSysPrinterList::CreateChild(const QxStr& name) {
  return std::make_unique<QxSysPrinterInfo>(name);
}
