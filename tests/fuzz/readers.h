// The readers of outside input that the fuzzing driver feeds: each with the samples its inputs are
// made from, and a call that reads one input as the product would.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "collect/sysinfo/summary.h"
#include "collect/sysinfo/sys_info_collection.h"
#include "tests/support/test_folder.h"

// What the readers share in one process: a folder for the input files, and the fixed facts and
// summary that templates run over.
struct FuzzScratch {
  FuzzScratch();

  TestFolder folder;
  std::unique_ptr<QxSysInfoCollection> tree;
  QxIssueSummary summary;
};

struct FuzzReader {
  std::string_view name;
  bool markup;  // whether the input is XML
  std::vector<std::string> (*samples)(const FuzzScratch& scratch);
  // Reads the input; a fault is a crash, a hang, a trap, or an exception that leaves it.
  void (*read)(const std::string& input, FuzzScratch& scratch);
};

// `open`, `levels` times, then `inside`, then `close` as often: nested input as deep as an attacker
// likes, for the readers of nested input to take as samples.
std::string FuzzNested(std::string_view open, int levels, std::string_view inside,
                       std::string_view close);
inline constexpr int kFuzzDeepLevels = 100'000;

// The readers of files, then those of texts.
std::vector<FuzzReader> FileReaders();
std::vector<FuzzReader> TextReaders();

std::span<const FuzzReader> FuzzReaders();
const FuzzReader* FindFuzzReader(std::string_view name);
