// The summary of a new issue: the flat record of its title, times and the machine it describes,
// filled from the client model and the collected facts, and the run of the template over it.
#pragma once

#include <optional>
#include <string_view>

#include "collect/sysinfo/sys_info_collection.h"
#include "cross/util/text/qx_str.h"

// The fields in their record order. The published name under which the template engine finds a
// field is in the table of summary_fields.h; the fields without one serve the control alone.
struct QxIssueSummary {
  QxStr reserved0;
  QxStr description;  // the title
  QxStr severity;
  QxStr dateTime;  // CIM datetime, UTC
  QxStr hostName;
  QxStr issueId;
  QxStr clockSpeed;
  QxStr osName;
  QxStr osProductName;
  QxStr osType;
  QxStr osMode;
  QxStr svcPack;
  QxStr osVersion;
  QxStr processor;
  QxStr totalPhysicalMemory;
  QxStr ieVersion;
  QxStr netscapeVersion;
  QxStr defaultBrowser;
  QxStr reserved18;
  QxStr pageFileLocation;
  QxStr pageFileAvailable;
  QxStr windowsDirectory;
  QxStr domain;
  QxStr tcpipAddress;
  QxStr userName;
  QxStr macId;
  QxStr dnsName;
  QxStr netBiosName;
  QxStr guid;
  QxStr owner;
  QxStr time;  // local date and time of day
  QxStr status;
  QxStr numberOfProcessors;
  QxStr processorArchitecture;
  QxStr processorType;
  QxStr processorLevel;
  QxStr processorRevision;
  QxStr memoryLoad;
  QxStr pageFileMaxSize;
  QxStr pageFileTotal;
  QxStr pageFileInitialSize;
  QxStr zrtTicket;
  QxStr postToQueue;
  QxStr issueEncoding;
  QxStr issueVersion;
  QxStr reserved45;
  QxStr klType;
};

inline constexpr char kSeverityNormal[] = "normal";
inline constexpr char kStatusOpen[] = "open";

// Fills every field that the machine can answer; what it can't leaves its field empty.
void QxFillIssueSummary(const QxStr& title, const QxStr& issue_id, QxSysInfoCollection& tree,
                        QxIssueSummary& summary);

// The steps of the filler, in its order.
void QxFillAgentSummary(const QxStr& issue_id, QxIssueSummary& summary);
void QxFillProcessorSummary(QxSysInfoCollection& tree, QxIssueSummary& summary);
void QxFillHostSummary(QxSysInfoCollection& tree, QxIssueSummary& summary);
void QxFillOsSummary(QxSysInfoCollection& tree, QxIssueSummary& summary);
void QxFillMemorySummary(QxSysInfoCollection& tree, QxIssueSummary& summary);
void QxFillBrowserSummary(QxIssueSummary& summary);

// The time fields of one moment: "%04d%02d%02d%02d%02d%02d.000000+000" of its UTC value, and the
// local short date and time of day.
void QxSetSummaryTime(const SYSTEMTIME& utc, QxIssueSummary& summary);

// "WindowsVersion" splits at its first comma into the name and the version, the version trimmed.
void QxSplitWindowsVersion(std::string_view text, QxIssueSummary& summary);

// The browser's name from the program id that the shell registers as the default for "http";
// none for a program id it doesn't know.
std::optional<QxStr> BrowserFromProgramId(std::string_view program_id);
// The browser's name from the command that opens "http" URLs; none when the command has no ".".
std::optional<QxStr> BrowserFromOpenCommand(std::string_view command);

// The program id that the shell holds as the current default for the URL protocol; none on a
// Windows without that registration, or without an answer.
std::optional<QxStr> QxGetDefaultBrowser(const QxStr& protocol);
