#include "collect/template/summary_fields.h"

#include <array>

#include "cross/util/text/multibyte.h"

namespace {

constexpr char kSwapFileFormat[] = "%s %s MB Free";

using S = QxIssueSummary;
using enum QxSummaryValue;

constexpr std::array kRows = {
    QxSummaryRow{"WindowsDirectory", "string", "windowsDirectory", &S::windowsDirectory, kField,
                 true},
    QxSummaryRow{"TotalPhysicalMemory", "uint64", "TotalPhysicalMemory", &S::totalPhysicalMemory,
                 kField, true},
    QxSummaryRow{"ClockSpeed", "uint32", "ClockSpeed", &S::clockSpeed, kField, true},
    QxSummaryRow{"OSName", "string", "OSName", &S::osName, kField, true},
    QxSummaryRow{"OSProductName", "string", "OSProductName", &S::osProductName, kField, false},
    QxSummaryRow{"OSType", "string", "OSType", &S::osType, kField, true},
    QxSummaryRow{"OSMode", "string", "OSMode", &S::osMode, kField, true},
    QxSummaryRow{"SvcPack", "string", "SvcPack", &S::svcPack, kField, true},
    QxSummaryRow{"OSVersion", "string", "OSVersion", &S::osVersion, kField, true},
    QxSummaryRow{"IEVersion", "string", "IEVersion", &S::ieVersion, kField, true},
    QxSummaryRow{"NetscapeVersion", "string", "NetscapeVersion", &S::netscapeVersion, kField, true},
    QxSummaryRow{"DefaultBrowser", "string", "DefaultBrowser", &S::defaultBrowser, kField, false},
    QxSummaryRow{"Processor", "string", "Processor", &S::processor, kField, true},
    QxSummaryRow{"SwapFile", "string", "SwapFile", nullptr, kSwapFile, true},
    QxSummaryRow{"HostName", "string", "HostName", &S::hostName, kField, true},
    QxSummaryRow{"Domain", "string", "Domain", &S::domain, kField, true},
    QxSummaryRow{"TCPIP_Address", "string", "TCPIP_Address", &S::tcpipAddress, kField, true},
    QxSummaryRow{"UserName", "string", "UserName", &S::userName, kField, true},
    QxSummaryRow{"MacID", "string", "MacID", &S::macId, kField, true},
    QxSummaryRow{"DNSName", "string", "DNSName", &S::dnsName, kField, true},
    QxSummaryRow{"PostToQueue", "string", "PostToQueue", &S::postToQueue, kField, true},
    QxSummaryRow{"KLType", "string", "KLType", &S::klType, kField, true},
    QxSummaryRow{"NetBIOSName", "string", "NetBIOSName", &S::netBiosName, kField, true},
    QxSummaryRow{"ZRTTicket", "string", "ZRTTicket", &S::zrtTicket, kField, true},
    QxSummaryRow{"NumberOfProcessors", "string", "NumberOfProcessors", &S::numberOfProcessors,
                 kField, true},
    QxSummaryRow{"ProcessorArchitecture", "string", "ProcessorArchitecture",
                 &S::processorArchitecture, kField, true},
    QxSummaryRow{"ProcessorType", "string", "ProcessorType", &S::processorType, kField, true},
    QxSummaryRow{"ProcessorLevel", "string", "ProcessorLevel", &S::processorLevel, kField, true},
    QxSummaryRow{"ProcessorRevision", "string", "ProcessorRevision", &S::processorRevision, kField,
                 true},
    QxSummaryRow{"MemoryLoad", "string", "MemoryLoad", &S::memoryLoad, kField, true},
    QxSummaryRow{"PageFileMaxSize", "string", "PageFileMaxSize", &S::pageFileMaxSize, kField, true},
    QxSummaryRow{"PageFileAvailable", "string", "PageFileAvailable", &S::pageFileAvailable, kField,
                 true},
    QxSummaryRow{"PageFileTotal", "string", "PageFileTotal", &S::pageFileTotal, kField, true},
    QxSummaryRow{"PageFileInitialSize", "string", "PageFileInitialSize", &S::pageFileInitialSize,
                 kField, true},
    QxSummaryRow{"GUID", "string", "GUID", &S::guid, kField, true},
    QxSummaryRow{"Owner", "string", "Owner", &S::owner, kField, true},
    QxSummaryRow{"Time", "string", "Time", &S::time, kField, true},
    QxSummaryRow{"DateTime", "datetime", "DateTime", &S::dateTime, kField, true},
    QxSummaryRow{"Description", "string", "Description", &S::description, kField, true},
    QxSummaryRow{"AgentVersion", "string", "AgentVersion", nullptr, kAgentVersion, true},
    QxSummaryRow{"ClientVersion", "string", "ClientVersion", nullptr, kClientVersion, true},
};

}  // namespace

std::span<const QxSummaryRow> QxGetSummaryRows() { return kRows; }

const QxSummaryRow* QxFindSummaryRow(std::string_view name) {
  for (const QxSummaryRow& row : kRows) {
    if (row.by_name && EqualsNoCase(row.selector, name)) return &row;
  }
  return nullptr;
}

QxStr QxFormatSwapFile(const QxIssueSummary& summary) {
  if (summary.pageFileLocation.IsEmpty()) return {};
  return QxStr::Format(kSwapFileFormat, summary.pageFileLocation.c_str(),
                       summary.pageFileAvailable.c_str());
}
