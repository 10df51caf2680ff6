// The fields of a new issue's summary as the template publishes them: by name in expressions, and
// as the properties of a "SELECT" instance.
#pragma once

#include <span>
#include <string_view>

#include "collect/sysinfo/summary.h"

enum class QxSummaryValue { kField, kSwapFile, kAgentVersion, kClientVersion };

struct QxSummaryRow {
  std::string_view property;
  std::string_view type;
  // What a "SELECT" text must hold, the case counting, to add the row.
  std::string_view selector;
  QxStr QxIssueSummary::*field;
  QxSummaryValue value;
  // Whether an expression finds the field by its name.
  bool by_name;
};

// In the order of the "SELECT" instance's properties.
std::span<const QxSummaryRow> QxGetSummaryRows();

// The row that an expression names, the case ignored; null when none does.
const QxSummaryRow* QxFindSummaryRow(std::string_view name);

// "%s %s MB Free" of the page file's location and its free space; empty without a location.
QxStr QxFormatSwapFile(const QxIssueSummary& summary);
